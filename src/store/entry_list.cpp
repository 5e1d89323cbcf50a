#include "store/entry_list.h"

#include <algorithm>
#include <numeric>

#include "platform/jet_like.h"
#include "store/address_query.h"
#include "store/selection.h"

namespace entries {

namespace {

const QString kTable = QStringLiteral("メール");
enum Field { kId, kName, kAddress, kReading, kRecord };

// The order sortByReading gives: each field folded, a Null first; the ID decides last.
int compareField(const QVariant& a, const QVariant& b) {
  if (a.isNull() || b.isNull()) return int(b.isNull()) - int(a.isNull());
  return jet::compareFolded(a.toString(), b.toString());
}

bool inReadingOrder(const ListedEntry& a, const ListedEntry& b) {
  for (const auto field : {&ListedEntry::reading, &ListedEntry::name, &ListedEntry::address})
    if (const int order = compareField(a.*field, b.*field)) return order < 0;
  return a.id < b.id;
}

}  // namespace

void EntryList::reload(Database& db) {
  loaded_ = db.changeMark(kTable);
  matched_.reset();
  Recordset all =
      db.openRecordset(QStringLiteral("SELECT ID, 名前, アドレス, ふりがな, 予備２ FROM メール ORDER BY ID ;"));
  if (!followChanges(all)) sortAll(all);
  indexIds();
}

void EntryList::sortAll(Recordset& sorted) {
  // Rows the same in all three keep the order of their IDs, as the engine scans them.
  sorted.sortByReading({kReading, kName, kAddress});
  rows_.clear();
  rows_.reserve(size_t(sorted.RecordCount()));
  for (qsizetype row = 0; row < sorted.RecordCount(); ++row)
    rows_.push_back({sorted.at(row, kId).toLongLong(), sorted.at(row, kName), sorted.at(row, kAddress),
                     sorted.at(row, kReading), sorted.at(row, kRecord)});
}

// Keeps the order of the rows whose reading, name and address stayed, and puts the few
// new or changed ones in their places; false when too much changed to be worth it.
bool EntryList::followChanges(const Recordset& all) {
  constexpr size_t kMostMoved = 64;
  std::vector<bool> gone(rows_.size(), false);
  std::vector<ListedEntry> moved;
  size_t kept = 0;
  for (qsizetype row = 0; row < all.RecordCount(); ++row) {
    const qint64 id = all.at(row, kId).toLongLong();
    ListedEntry entry{id, all.at(row, kName), all.at(row, kAddress), all.at(row, kReading), all.at(row, kRecord)};
    for (; kept < ids_.size() && ids_[kept] < id; ++kept) gone[size_t(positions_[kept])] = true;
    if (kept < ids_.size() && ids_[kept] == id) {
      ListedEntry& old = rows_[size_t(positions_[kept++])];
      if (old.name == entry.name && old.address == entry.address && old.reading == entry.reading) {
        old.record = entry.record;
        continue;
      }
      gone[size_t(&old - rows_.data())] = true;
    }
    moved.push_back(std::move(entry));
    if (moved.size() > kMostMoved) return false;
  }
  for (; kept < ids_.size(); ++kept) gone[size_t(positions_[kept])] = true;
  std::vector<ListedEntry> staying;
  staying.reserve(rows_.size());
  for (size_t row = 0; row < rows_.size(); ++row)
    if (!gone[row]) staying.push_back(std::move(rows_[row]));
  rows_ = std::move(staying);
  for (ListedEntry& entry : moved)
    rows_.insert(std::upper_bound(rows_.begin(), rows_.end(), entry, inReadingOrder), std::move(entry));
  return true;
}

void EntryList::indexIds() {
  std::vector<qsizetype> order(rows_.size());
  std::iota(order.begin(), order.end(), qsizetype(0));
  std::sort(order.begin(), order.end(),
            [this](qsizetype a, qsizetype b) { return rows_[size_t(a)].id < rows_[size_t(b)].id; });
  ids_.clear();
  ids_.reserve(order.size());
  for (const qsizetype position : order) ids_.push_back(rows_[size_t(position)].id);
  positions_ = std::move(order);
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
