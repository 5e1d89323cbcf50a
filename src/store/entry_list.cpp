#include "store/entry_list.h"

#include <algorithm>
#include <numeric>

#include "store/address_query.h"

namespace entries {

namespace {

const QString kTable = QStringLiteral("メール");
enum Field { kId, kName, kAddress, kReading, kRecord };

}  // namespace

void EntryList::reload(Database& db) {
  loaded_ = db.changeMark(kTable);
  Recordset all = db.openRecordset(QStringLiteral("SELECT ID, 名前, アドレス, ふりがな, 予備２ FROM メール ORDER BY ID ;"));
  // Rows the same in all three keep the order of their IDs, as the engine scans them.
  all.sortByReading({kReading, kName, kAddress});
  rows_.clear();
  rows_.reserve(size_t(all.RecordCount()));
  for (qsizetype row = 0; row < all.RecordCount(); ++row)
    rows_.push_back({all.at(row, kId).toLongLong(), all.at(row, kName), all.at(row, kAddress), all.at(row, kRecord)});
  std::vector<qsizetype> order(rows_.size());
  std::iota(order.begin(), order.end(), qsizetype(0));
  std::sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) { return rows_[size_t(a)].id < rows_[size_t(b)].id; });
  ids_.clear();
  positions_ = std::move(order);
  for (const qsizetype position : positions_) ids_.push_back(rows_[size_t(position)].id);
}

const ListedEntry* EntryList::byId(qint64 id) const {
  const auto found = std::lower_bound(ids_.begin(), ids_.end(), id);
  if (found == ids_.end() || *found != id) return nullptr;
  return &rows_[size_t(positions_[size_t(found - ids_.begin())])];
}

std::vector<const ListedEntry*> EntryList::pick(const Recordset& ids, bool inReadingOrder) const {
  std::vector<const ListedEntry*> picked;
  picked.reserve(size_t(ids.RecordCount()));
  for (qsizetype row = 0; row < ids.RecordCount(); ++row) {
    if (const ListedEntry* entry = byId(ids.at(row, 0).toLongLong())) picked.push_back(entry);
  }
  if (inReadingOrder) std::sort(picked.begin(), picked.end());  // rows_ is in reading order
  return picked;
}

std::vector<const ListedEntry*> EntryList::listed(Database& db, const QString& group, const QString& search) {
  if (!loaded_ || !(*loaded_ == db.changeMark(kTable))) reload(db);
  const address_query::Query query = address_query::build(group, search);
  const Recordset ids = db.openRecordset(query.sql, query.values);
  std::vector<const ListedEntry*> picked = pick(ids, query.inReadingOrder);
  if (picked.size() == size_t(ids.RecordCount())) return picked;
  // An entry the kept rows lack: the book changed in a way the mark missed.
  reload(db);
  return pick(ids, query.inReadingOrder);
}

}  // namespace entries
