#pragma once
// Deleting entries as the user does, from the editor or the address list's menu.
#include <QVariantList>

class Database;

namespace entries {

// Deletes the entries with those IDs in one transaction, as one step the user can undo; they
// leave the selection too. Their roster rows stay: one may hold a person's details for other
// entries as well.
void removeAsOneStep(Database& db, const QVariantList& ids);

}  // namespace entries
