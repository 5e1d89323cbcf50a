#pragma once
// What every window shares: the one open book and the working recordsets.
#include <QString>
#include <QVariant>

#include "platform/database.h"

namespace Module1 {

// The open book: the local data.mdb, or a shared book in its place.
inline Database db;
// The working recordset: each query of a window procedure replaces what it held.
inline Recordset rs;
// Only for the inner walk of the settings window's key rewrite, while rs walks the renames.
inline Recordset rs2;
// The apostrophe record the editor builds while it registers an entry.
inline QString apinfo;

// A field with its apostrophes put back from the record (index 0 name, 1 address, 2 reading).
QString aprest(const QString& text, const QString& record, int index);

// A stored field as shown: a Null record means the entry never had one (an imported entry).
QString shown(const QVariant& field, const QVariant& record, int index);

}  // namespace Module1
