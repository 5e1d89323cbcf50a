#include "store/selection.h"

#include <QStringList>
#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/database.h"
#include "store/entry_list.h"

namespace selection {

namespace {

// Every row of the statement, each made into one value by make(rows, row).
template <class Make>
auto rowsOf(Database& db, const QString& statement, Make make) {
  const Recordset rows = db.openRecordset(statement);
  std::vector<decltype(make(rows, qsizetype()))> made;
  made.reserve(size_t(rows.RecordCount()));
  for (qsizetype row = 0; row < rows.RecordCount(); ++row) made.push_back(make(rows, row));
  return made;
}

// While the kept entries are the book's current ones, the selected entries in position order, each
// made by make(entry, position) from the kept one; none otherwise.
template <class Make, class Made = std::invoke_result_t<Make, const entries::ListedEntry&, qint64>>
std::optional<std::vector<Made>> fromKept(Database& db, const entries::EntryList& kept, Make make) {
  if (!kept.current(db)) return std::nullopt;
  std::vector<Made> made;
  const Recordset rows = db.openRecordset(QStringLiteral("SELECT ID2, ID FROM クローン ORDER BY ID ;"));
  made.reserve(size_t(rows.RecordCount()));
  for (qsizetype row = 0; row < rows.RecordCount(); ++row)
    if (const entries::ListedEntry* entry = kept.find(rows.at(row, 0).toLongLong()))
      made.push_back(make(*entry, rows.at(row, 1).toLongLong()));
  return made;
}

}  // namespace

// Many to a statement: adding all of a long list waits for a few statements, not one per entry.
void add(Database& db, qint64 firstPosition, const std::vector<qint64>& entryIds) {
  constexpr size_t kPerStatement = 100;
  for (size_t from = 0; from < entryIds.size(); from += kPerStatement) {
    const size_t to = std::min(entryIds.size(), from + kPerStatement);
    QVariantList values;
    for (size_t i = from; i < to; ++i) values << firstPosition + qint64(i) << entryIds[i];
    db.execute(QStringLiteral("INSERT INTO クローン (ID,ID2,名前,アドレス) VALUES %1 ;")
                   .arg(QStringList(qsizetype(to - from), QStringLiteral("(?,?,' ',' ')")).join(u',')),
               values);
  }
}

void remove(Database& db, qint64 entryId) {
  db.execute(QStringLiteral("DELETE FROM クローン WHERE ID2 = ? ;"), {entryId});
}

void clear(Database& db) { db.execute(QStringLiteral("DELETE FROM クローン ;")); }

std::vector<Listed> listed(Database& db, const entries::EntryList& kept) {
  using entries::Field;
  if (auto named = fromKept(db, kept, [&kept](const entries::ListedEntry& entry, qint64 position) {
        return Listed{kept.value(entry, Field::Name), entry.id, position, kept.value(entry, Field::Record)};
      }))
    return std::move(*named);
  return rowsOf(
      db,
      QStringLiteral("SELECT メール.名前, クローン.ID2, クローン.ID, メール.予備２ FROM クローン "
                     "INNER JOIN メール ON クローン.ID2 = メール.ID ORDER BY クローン.ID ;"),
      [](const Recordset& rows, qsizetype row) {
        return Listed{rows.at(row, 0), rows.at(row, 1).toLongLong(), rows.at(row, 2).toLongLong(), rows.at(row, 3)};
      });
}

std::vector<qint64> entryIds(Database& db) {
  return rowsOf(db, QStringLiteral("SELECT ID2 FROM クローン WHERE ID2 IS NOT NULL ORDER BY ID2 ;"),
                [](const Recordset& rows, qsizetype row) { return rows.at(row, 0).toLongLong(); });
}

std::vector<Recipient> recipients(Database& db, const entries::EntryList& kept) {
  using entries::Field;
  if (auto addressed = fromKept(db, kept, [&kept](const entries::ListedEntry& entry, qint64 position) {
        return Recipient{kept.value(entry, Field::Name), kept.value(entry, Field::Address),
                         kept.value(entry, Field::Record), position};
      }))
    return std::move(*addressed);
  return rowsOf(db,
                QStringLiteral("SELECT メール.名前, メール.アドレス, メール.予備２, クローン.ID FROM クローン "
                               "INNER JOIN メール ON クローン.ID2 = メール.ID ORDER BY クローン.ID ;"),
                [](const Recordset& rows, qsizetype row) {
                  return Recipient{rows.at(row, 0), rows.at(row, 1), rows.at(row, 2), rows.at(row, 3).toLongLong()};
                });
}

}  // namespace selection
