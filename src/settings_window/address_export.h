#pragma once
// The address export: the entries, all or one group's, to a CSV file, each optionally with the
// detail information of its roster row. The file has no header; only fields that hold a comma, a
// quote or a line end are quoted. The import reads it back column for column.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class Database;
class QWidget;

namespace address_export {

// The chosen path, with ".csv" appended unless it holds ".csv" anywhere (case-sensitive).
QString csvPath(const QString& chosen);

// One line without its line end: name, address, reading, the details (the nine values 姓 …
// 住所２, or none), then the groups of the key. A field holding a comma, a quote or a line end is
// quoted, every other field written as it is.
QString exportLine(const QString& name, const QString& address, const QString& reading, const QStringList& details,
                   const QString& key);

struct Line {
  QString text;
  QString name;
  QString address;
};

// A CSV line for each entry, or a vCard (name, address and reading as shown, groups, and the
// details as TEL, ADR and NOTE).
enum class Format { Csv, VCard };

// The lines of the entries in ID order: every entry when group is empty, else the group's
// members. progress(done, total) is called for every entry; when it returns false the reading
// stops and there are no lines. A vCard's text is its lines without the last line end.
std::optional<std::vector<Line>> lines(Database& db, const QString& group, bool withDetails,
                                       const std::function<bool(qsizetype, qsizetype)>& progress = {},
                                       Format format = Format::Csv);

}  // namespace address_export

// The export of the settings window: asks for the file, writes it, tells the user. A chosen name
// ending in ".vcf" gets vCards in UTF-8, any other name CSV lines. True when
// the file was written (the settings window then closes); false when the user cancelled or the
// file could not be written (the user has been told).
bool exportAddresses(QWidget* parent, const QString& group, bool withDetails);
