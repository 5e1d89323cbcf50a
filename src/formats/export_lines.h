#pragma once
// The lines of the address export, made from an entry's texts: CSV lines (the file has no header)
// or vCards. The import reads either back field for field.
#include <QString>
#include <QStringList>

namespace export_lines {

// The chosen path, with ".csv" appended unless it holds ".csv" anywhere (case-sensitive).
QString csvPath(const QString& chosen);

// One line without its line end: name, address, reading, the details (the nine values 姓 …
// 住所２, or none), then the groups of the key. A field holding a comma, a quote or a line end is
// quoted, every other field written as it is.
QString csvLine(const QString& name, const QString& address, const QString& reading, const QStringList& details,
                const QString& key);

// One vCard (vcard::write) without its last line end.
QString vcardText(const QString& name, const QString& address, const QString& reading, const QStringList& groups,
                  const QStringList& details);

}  // namespace export_lines
