#include "store/entry_removal.h"

#include "platform/database.h"
#include "store/book.h"
#include "store/entries.h"
#include "store/selection.h"
#include "store/undo_journal.h"

namespace entries {

void removeAsOneStep(Database& db, const QVariantList& ids) {
  Database::Transaction change(db);
  undo_journal::Recording journal(db, QStringLiteral("削除"));
  for (const QVariant& id : ids) {
    journal.watchRow(book::kEntries, id);
    remove(db, id);
    selection::remove(db, id.toLongLong());
  }
  journal.save();
  change.commit();
}

}  // namespace entries
