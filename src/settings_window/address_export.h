#pragma once
// The address export: the entries, all or one group's, to a CSV file, each optionally with the
// detail information of its roster row, in the lines of export_lines.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class Database;
class QWidget;

namespace address_export {

struct Line {
  QString text;
  QString name;
  QString address;
};

// A CSV line for each entry, or a vCard (name, address and reading as shown, groups, and the
// details as TEL, ADR and NOTE).
enum class Format { Csv, VCard };

// Makes the line of each entry in ID order, every entry when group is empty, else the group's
// members, reading the book a page at a time. take(line, done, total) is given each; when it
// returns false the making stops and forEachLine returns false. A vCard's text is its lines
// without the last line end.
bool forEachLine(Database& db, const QString& group, bool withDetails, Format format,
                 const std::function<bool(const Line&, qsizetype done, qsizetype total)>& take);

}  // namespace address_export

// The export of the settings window: asks for the file, writes it, tells the user. A chosen name
// ending in ".vcf" gets vCards in UTF-8, any other name CSV lines. True when
// the file was written (the settings window then closes); false when the user cancelled or the
// file could not be written (the user has been told).
bool exportAddresses(Database& book, QWidget* parent, const QString& group, bool withDetails);
