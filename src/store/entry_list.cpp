#include "store/entry_list.h"

#include <algorithm>
#include <numeric>

#include "store/address_query.h"
#include "store/selection.h"

namespace entries {

namespace {

const QString kTable = QStringLiteral("メール");
enum Field { kId, kName, kAddress, kReading, kRecord };

}  // namespace

void EntryList::reload(Database& db) {
  loaded_ = db.changeMark(kTable);
  matched_.reset();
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

// False when the engine names an entry the kept rows lack.
bool EntryList::pick(Database& db, const Filter& filter) {
  const address_query::Query query = address_query::build(filter.group, filter.search);
  const Recordset ids = db.openRecordset(query.sql, query.values);
  matches_.clear();
  matches_.reserve(size_t(ids.RecordCount()));
  for (qsizetype row = 0; row < ids.RecordCount(); ++row)
    if (const ListedEntry* entry = byId(ids.at(row, 0).toLongLong())) matches_.push_back(entry);
  if (query.listing) std::sort(matches_.begin(), matches_.end());  // rows_ is in reading order
  listing_ = query.listing;
  matched_ = filter;
  return matches_.size() == size_t(ids.RecordCount());
}

std::vector<const ListedEntry*> EntryList::listed(Database& db, const QString& group, const QString& search) {
  if (!loaded_ || !(*loaded_ == db.changeMark(kTable))) reload(db);
  const Filter filter{group, search};
  // An entry the kept rows lack means the book changed in a way the mark missed: read it again.
  if ((!matched_ || !(*matched_ == filter)) && !pick(db, filter)) {
    reload(db);
    pick(db, filter);
  }
  if (!listing_) return matches_;
  const std::vector<qint64> selected = selection::entryIds(db);
  if (selected.empty()) return matches_;
  std::vector<const ListedEntry*> shown;
  shown.reserve(matches_.size());
  for (const ListedEntry* entry : matches_)
    if (!std::binary_search(selected.begin(), selected.end(), entry->id)) shown.push_back(entry);
  return shown;
}

}  // namespace entries
