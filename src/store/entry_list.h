#pragma once
// The address list's entries, kept in memory in reading order between refills: a refill asks
// the engine only which entries to show, and a book whose entries did not change is neither
// read nor sorted again.
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

#include "platform/database.h"

namespace entries {

struct ListedEntry {
  qint64 id;
  QVariant name;     // Null as stored
  QVariant address;
  QVariant record;   // apostrophe record (予備２)
};

class EntryList {
 public:
  // The entries address_query::build picks for group and search, in its order: reading order,
  // or the duplicate check's. The pointers stay valid until the next call.
  std::vector<const ListedEntry*> listed(Database& db, const QString& group, const QString& search);

 private:
  void reload(Database& db);
  const ListedEntry* byId(qint64 id) const;
  std::vector<const ListedEntry*> pick(const Recordset& ids, bool inReadingOrder) const;

  std::optional<Database::ChangeMark> loaded_;
  std::vector<ListedEntry> rows_;      // reading order
  std::vector<qint64> ids_;            // ascending
  std::vector<qsizetype> positions_;   // of ids_[k] in rows_
};

}  // namespace entries
