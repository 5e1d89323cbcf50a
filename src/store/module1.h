#pragma once
// What every window shares: the one open book.
#include <QString>
#include <QVariant>

#include "platform/database.h"

namespace Module1 {

// The open book: the local data.mdb, or a shared book in its place.
inline Database db;
// The working recordsets of the original design. Nothing uses them: each procedure keeps its
// recordset local, so a nested walk can never break an outer one.
inline Recordset rs;
inline Recordset rs2;
// The apostrophe record the editor builds while it registers an entry.
inline QString apinfo;

// A field with its apostrophes put back from the record (index 0 name, 1 address, 2 reading).
QString aprest(const QString& text, const QString& record, int index);

// A stored field as shown: a Null record means the entry never had one (an imported entry).
QString shown(const QVariant& field, const QVariant& record, int index);

}  // namespace Module1
