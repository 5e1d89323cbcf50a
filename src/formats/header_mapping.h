#pragma once
// What a file's first record says about its columns: which give the name, the address, the
// reading and the groups, from the titles that address books and mail programs write.
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "formats/csv_records.h"

namespace header_mapping {

// What each mapping box maps: 0 name, 1 address, 2 reading, 3 to 12 the groups in order; the
// value is the preview column, -1 when the box is unset.
using Mapping = std::array<int, 13>;
constexpr int kFirstGroupBox = 3;

// A column to append, joined from a family name and a given name column; where a full name
// column is given and not empty in a row, that row takes it instead.
struct Joined {
  int family;
  int given;
  int full = -1;
};

struct Suggestion {
  bool header = false;         // the first record holds titles, not an entry
  Mapping mapping;             // -1 where no column fits; may name the joined columns
  QSet<int> listColumns;       // group columns whose cells list several groups
  std::vector<Joined> joined;  // numbered from the file's column count on
};

// The suggestion for records whose widest has columns fields. A first record is taken for
// titles when one of its fields is a known title and none holds "@". A full name column left
// empty in some rows is joined with the family and given names where there are such columns. A
// reading comes from a nickname column only when every nickname of the file is kana.
Suggestion suggest(const csv_records::Records& records, int columns);

// A name in Japanese order: family name, one half-width space, given name; either alone when
// the other is empty.
QString joinedName(const QString& family, const QString& given);

// Pads a record's fields to columns and appends the joined columns.
void appendJoined(QStringList& fields, int columns, const std::vector<Joined>& joined);

// The groups of a cell that lists several: the parts between " ::: " or ";", trimmed; empty
// parts and the "* myContacts" marker of every contact dropped.
QStringList listedGroups(const QString& cell);

// The settings code under which the last mapping for files of these titles is kept.
QString rememberedCode(const QStringList& titles);
QString rememberedValue(const Mapping& mapping);
// The kept mapping, when it fits a preview of columns columns.
std::optional<Mapping> remembered(const QString& value, int columns);

}  // namespace header_mapping
