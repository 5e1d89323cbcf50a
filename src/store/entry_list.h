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
  QVariant name;  // Null as stored
  QVariant address;
  QVariant reading;
  QVariant record;  // apostrophe record (予備２)
};

class EntryList {
 public:
  // The entries address_query::build picks for group and search, in its order: reading order
  // without the selection's, or the duplicate check's. The pointers stay valid until the next
  // call. The entries a filter picks are kept too, so that a change of the selection alone
  // costs no search.
  std::vector<const ListedEntry*> listed(Database& db, const QString& group, const QString& search);

 private:
  struct Filter {
    QString group;
    QString search;
    bool operator==(const Filter&) const = default;
  };

  void reload(Database& db);
  bool followChanges(const Recordset& all);
  void sortAll(Recordset& all);
  void indexIds();
  const ListedEntry* byId(qint64 id) const;
  bool pick(Database& db, const Filter& filter);

  std::optional<Database::ChangeMark> loaded_;
  std::vector<ListedEntry> rows_;            // reading order
  std::vector<qint64> ids_;                  // ascending
  std::vector<qsizetype> positions_;         // of ids_[k] in rows_
  std::optional<Filter> matched_;            // the filter matches_ holds
  std::vector<const ListedEntry*> matches_;  // in the order shown, the selection not yet left out
  bool listing_ = true;
};

}  // namespace entries
