#include "formats/export_lines.h"

#include <algorithm>

#include "formats/csv_records.h"
#include "formats/vcard.h"

namespace export_lines {

QString csvPath(const QString& chosen) {
  return chosen.contains(QStringLiteral(".csv"), Qt::CaseSensitive) ? chosen : chosen + QStringLiteral(".csv");
}

QString csvLine(const QString& name, const QString& address, const QString& reading, const QStringList& details,
                const QString& key) {
  QString line;
  line.reserve(name.size() + address.size() + reading.size() + key.size() + 16);
  for (const QString* field : {&name, &address, &reading}) {
    csv_records::appendQuoted(line, *field);
    line += u',';
  }
  for (const QString& detail : details) {
    csv_records::appendQuoted(line, detail);
    line += u',';
  }
  // The key's last character is its last "/"; the one-space key of no group writes nothing.
  const QStringView groups = QStringView(key).chopped(std::min<qsizetype>(1, key.size()));
  bool first = true;
  for (const QStringView group : groups.tokenize(u'/')) {
    if (!first) line += u',';
    first = false;
    csv_records::appendQuoted(line, group);
  }
  return line;
}

QString vcardText(const QString& name, const QString& address, const QString& reading, const QStringList& groups,
                  const QStringList& details) {
  return vcard::write({0, name, {address}, reading, groups, details}).chopped(2);
}

}  // namespace export_lines
