#include "store/entry_list.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "platform/jet_like.h"
#include "store/address_query.h"
#include "store/entries.h"
#include "store/selection.h"

namespace entries {

template <class Unit>
typename Blocks<Unit>::Place Blocks<Unit>::add(qsizetype count) {
  if (blocks_.empty() || used_ + count > size_) {
    size_ = std::max(kBlockUnits, count);
    blocks_.push_back(std::make_unique_for_overwrite<Unit[]>(size_t(size_)));
    used_ = 0;
  }
  const Place place{quint32(blocks_.size() - 1), quint32(used_)};
  used_ += count;
  return place;
}

namespace {

const QString kTable = QStringLiteral("メール");
// Read a slice at a time, so that no result of the whole book is held beside the kept entries.
constexpr int kRowsPerRead = 20000;
constexpr Field kFields[] = {Field::Name, Field::Address, Field::Reading, Field::Record, Field::Key};
constexpr Field kSortFields[] = {Field::Reading, Field::Name, Field::Address};
constexpr Field kSearchFields[] = {Field::Name, Field::Address, Field::Reading};

// The search as matched: folded, its spaces left out.
QString matchedForm(QStringView search) {
  QString folded = jet::fold(search);
  folded.remove(QLatin1Char(' '));
  return folded;
}

// Whether every text the typed search finds is found by the shown one too: the typed search holds
// the shown one. Pattern characters may change what came before them, so they never narrow.
bool narrows(const QString& shown, const QString& typed) {
  const auto hasPatternCharacter = [](QStringView text) {
    return std::ranges::any_of(text, [](QChar c) { return QStringView(u"*?#[]").contains(c); });
  };
  if (shown.isEmpty() || hasPatternCharacter(shown) || hasPatternCharacter(typed)) return false;
  return matchedForm(typed).contains(matchedForm(shown));
}

bool isNull(const ListedEntry& entry, Field field) { return entry.lengths[size_t(field)] == ListedEntry::kNull; }

QStringView textOf(const Blocks<char16_t>& texts, const ListedEntry& entry, Field field) {
  const char16_t* at = texts.at({entry.block, entry.offset});
  for (const Field before : kFields) {
    if (before == field) break;
    if (!isNull(entry, before)) at += entry.lengths[size_t(before)];
  }
  return isNull(entry, field) ? QStringView() : QStringView(at, entry.lengths[size_t(field)]);
}

bool sameField(const Blocks<char16_t>& a, const ListedEntry& x, const Blocks<char16_t>& b, const ListedEntry& y,
               Field field) {
  return x.lengths[size_t(field)] == y.lengths[size_t(field)] && textOf(a, x, field) == textOf(b, y, field);
}

// The order of the READING collation over reading, name and address, a Null first; the ID decides last.
bool inReadingOrder(const Blocks<char16_t>& texts, const ListedEntry& a, const ListedEntry& b) {
  for (const Field field : kSortFields) {
    if (isNull(a, field) || isNull(b, field)) {
      if (isNull(a, field) != isNull(b, field)) return isNull(a, field);
      continue;
    }
    if (const int order = jet::compareFolded(textOf(texts, a, field), textOf(texts, b, field))) return order < 0;
  }
  return a.id < b.id;
}

void appendUnit(std::string& key, char32_t value) {
  if (value < 0x80) {
    key += char(value);
  } else if (value < 0x800) {
    key += char(0xC0 | value >> 6);
    key += char(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    key += char(0xE0 | value >> 12);
    key += char(0x80 | (value >> 6 & 0x3F));
    key += char(0x80 | (value & 0x3F));
  } else {
    key += char(0xF0 | value >> 18);
    key += char(0x80 | (value >> 12 & 0x3F));
    key += char(0x80 | (value >> 6 & 0x3F));
    key += char(0x80 | (value & 0x3F));
  }
}

// The fields as bytes that compare as their folded texts do (for kSortFields, as inReadingOrder
// compares them, short of the ID): a Null is 0; a text is 1, each folded unit u written as UTF-8
// of u + 1 (which keeps their order and has no 0 byte), then 0.
void sortKey(const Blocks<char16_t>& texts, const ListedEntry& entry, std::span<const Field> fields, std::string& key) {
  key.clear();
  for (const Field field : fields) {
    if (isNull(entry, field)) {
      key += '\0';
      continue;
    }
    key += '\1';
    const QStringView text = textOf(texts, entry, field);
    for (qsizetype pos = 0; pos < text.size();) appendUnit(key, char32_t(jet::nextFolded(text, pos)) + 1);
    key += '\0';
  }
}

// The key's first 16 bytes as two numbers that order as the bytes do, short keys padded with 0.
std::pair<quint64, quint64> headOf(const std::string& key) {
  const auto eight = [&key](size_t from) {
    quint64 part = 0;
    for (size_t i = from; i < from + 8; ++i) part = part << 8 | (i < key.size() ? quint8(key[i]) : 0);
    return part;
  };
  return {eight(0), eight(8)};
}

// The engine's lower(): ASCII letters only.
char16_t lowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c; }

// A book keeps its texts in UTF-16LE (Database::createFile), which the engine compares byte by
// byte: each unit by its low byte first.
char16_t inStoredOrder(char16_t c) { return char16_t(c << 8 | c >> 8); }

// lower(a) against lower(b), as the engine orders them.
int compareLowered(QStringView a, QStringView b) {
  const qsizetype common = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < common; ++i) {
    const char16_t x = inStoredOrder(lowerAscii(a[i].unicode()));
    const char16_t y = inStoredOrder(lowerAscii(b[i].unicode()));
    if (x != y) return x < y ? -1 : 1;
  }
  return int(a.size() > b.size()) - int(a.size() < b.size());
}

// FNV-1a over lower(text).
quint64 loweredHash(QStringView text) {
  quint64 hash = 14695981039346656037ull;
  for (const QChar c : text) hash = (hash ^ lowerAscii(c.unicode())) * 1099511628211ull;
  return hash;
}

// The columns a kept row is read from; on a server also the row's version.
QString rowColumns(const Database& db) {
  const QString columns = QStringLiteral("ID, 名前, アドレス, ふりがな, 予備２, キー");
  return db.keepsRowVersions() ? columns + QStringLiteral(", ") + db.rowVersion() : columns;
}

}  // namespace

QVariant EntryList::value(const ListedEntry& entry, Field field) const {
  if (isNull(entry, field)) return QVariant(QMetaType::fromType<QString>());
  return textOf(kept_.texts, entry, field).toString();
}

void EntryList::reload(Database& db) {
  loaded_ = db.changeMark(kTable);
  matched_.reset();
  Kept fresh;
  if (!db.keepsRowVersions() || !readChanged(db, fresh)) readAll(db, fresh);
  if (!followChanges(fresh)) fresh.order = sortedRows(fresh, kSortFields);
  fresh.readingRanks.resize(fresh.order.size());
  for (quint32 place = 0; place < fresh.order.size(); ++place) fresh.readingRanks[fresh.order[place]] = place;
  kept_ = std::move(fresh);
}

void EntryList::append(Kept& kept, qint64 id, const std::array<QStringView, kFieldCount>& texts,
                       const std::array<bool, kFieldCount>& nulls) {
  ListedEntry entry{id, 0, 0, {}};
  qsizetype units = 0;
  for (size_t field = 0; field < texts.size(); ++field) {
    entry.lengths[field] = nulls[field] ? ListedEntry::kNull : quint32(texts[field].size());
    units += texts[field].size();
  }
  const auto place = kept.texts.add(units);
  entry.block = place.block;
  entry.offset = place.offset;
  char16_t* at = kept.texts.at(place);
  for (const QStringView text : texts) at = std::copy_n(text.utf16(), text.size(), at);
  kept.rows.push_back(entry);
}

// Row of a statement that reads rowColumns(): ID, the texts by Field, on a server its version.
void EntryList::appendRead(Kept& kept, const Row& row, bool versions) {
  std::array<QString, kFieldCount> texts;
  std::array<QStringView, kFieldCount> views;
  std::array<bool, kFieldCount> nulls;
  for (size_t field = 0; field < texts.size(); ++field) {
    const QVariant cell = row.value(int(field) + 1);
    texts[field] = cell.toString();
    views[field] = texts[field];
    nulls[field] = cell.isNull();
  }
  append(kept, row.value(0).toLongLong(), views, nulls);
  if (versions) kept.versions.push_back(row.value(int(kFieldCount) + 1).toUInt());
}

void EntryList::readAll(Database& db, Kept& fresh) {
  const bool versions = db.keepsRowVersions();
  entries::forEachById(db, rowColumns(db), QString(), {}, kRowsPerRead, 0, [&](const Row& row) {
    appendRead(fresh, row, versions);
    return true;
  });
}

// A server keeps with each row the transaction that wrote it last (xmin), so after another
// program's change only the IDs and versions are read, and whole rows only where they differ;
// false when too much changed to be worth it.
bool EntryList::readChanged(Database& db, Kept& fresh) const {
  constexpr size_t kMostRead = 64;
  constexpr quint32 kRead = 0xFFFFFFFF;
  const std::vector<ListedEntry>& old = kept_.rows;
  if (old.empty() || kept_.versions.size() != old.size()) return false;
  const Recordset current =
      db.openRecordset(QStringLiteral("SELECT ID, %1 FROM メール ORDER BY ID ;").arg(db.rowVersion()));
  std::vector<quint32> keptAs(size_t(current.RecordCount()), kRead);  // by current row: the kept index
  QVariantList changedIds;
  size_t before = 0;
  for (qsizetype row = 0; row < current.RecordCount(); ++row) {
    const qint64 id = current.at(row, 0).toLongLong();
    while (before < old.size() && old[before].id < id) ++before;
    if (before < old.size() && old[before].id == id && kept_.versions[before] == current.at(row, 1).toUInt()) {
      keptAs[size_t(row)] = quint32(before);
      continue;
    }
    changedIds << id;
    if (size_t(changedIds.size()) > kMostRead) return false;
  }
  Kept changed;
  if (!changedIds.isEmpty()) {
    const QStringList marks(changedIds.size(), QStringLiteral("?"));
    db.forEachRow(
        QStringLiteral("SELECT %1 FROM メール WHERE ID IN (%2) ORDER BY ID ;").arg(rowColumns(db), marks.join(u',')),
        changedIds, [&changed](const Row& row) {
          appendRead(changed, row, true);
          return true;
        });
  }
  // In ID order again: the rows that stayed as kept, the changed ones as read now; one deleted
  // between the two reads is left out.
  size_t next = 0;
  for (qsizetype row = 0; row < current.RecordCount(); ++row) {
    if (keptAs[size_t(row)] != kRead) {
      copyRow(fresh, kept_, keptAs[size_t(row)]);
      continue;
    }
    const qint64 id = current.at(row, 0).toLongLong();
    while (next < changed.rows.size() && changed.rows[next].id < id) ++next;
    if (next < changed.rows.size() && changed.rows[next].id == id) copyRow(fresh, changed, next);
  }
  return true;
}

void EntryList::copyRow(Kept& to, const Kept& from, size_t row) {
  const ListedEntry& entry = from.rows[row];
  std::array<QStringView, kFieldCount> texts;
  std::array<bool, kFieldCount> nulls;
  for (const Field field : kFields) {
    texts[size_t(field)] = textOf(from.texts, entry, field);
    nulls[size_t(field)] = isNull(entry, field);
  }
  append(to, entry.id, texts, nulls);
  to.versions.push_back(from.versions[row]);
}

std::vector<quint32> EntryList::sortedRows(const Kept& kept, std::span<const Field> fields,
                                           std::vector<quint32>* ranks) {
  // Sorted first by the keys' heads, held side by side, so that a large book's sort seldom
  // reaches into its texts; rows whose heads are alike are then sorted by their whole keys.
  struct Headed {
    std::pair<quint64, quint64> head;
    quint32 row;
  };
  std::vector<Headed> headed;
  headed.reserve(kept.rows.size());
  std::string key;
  for (quint32 row = 0; row < kept.rows.size(); ++row) {
    sortKey(kept.texts, kept.rows[row], fields, key);
    headed.push_back({headOf(key), row});
  }
  std::sort(headed.begin(), headed.end(), [](const Headed& a, const Headed& b) { return a.head < b.head; });
  std::vector<quint32> order(kept.rows.size());
  std::ranges::transform(headed, order.begin(), &Headed::row);
  std::vector<bool> likePrevious(ranks ? order.size() : 0, false);  // by place: same key as the one before
  struct Keyed {
    size_t offset;
    size_t size;
    quint32 row;
  };
  // Rows whose heads are alike are keyed again in whole, a slice of about 65,536 at a time; each
  // slice is keyed in row order, the order its texts lie in, rather than all over the book.
  constexpr size_t kRowsPerSlice = 1 << 16;
  std::string keys;
  std::vector<Keyed> keyed;                       // the slice's groups one after another
  std::vector<std::pair<size_t, size_t>> groups;  // their ranges in headed
  std::vector<std::pair<quint32, size_t>> byRow;  // row and place in keyed
  const auto keyOf = [&keys](const Keyed& k) { return std::string_view(keys).substr(k.offset, k.size); };
  for (size_t first = 0; first < headed.size();) {
    groups.clear();
    size_t rows = 0;
    while (first < headed.size() && rows < kRowsPerSlice) {
      size_t end = first + 1;
      while (end < headed.size() && headed[end].head == headed[first].head) ++end;
      if (end - first > 1) {
        groups.emplace_back(first, end);
        rows += end - first;
      }
      first = end;
    }
    byRow.clear();
    for (const auto& [from, to] : groups)
      for (size_t k = from; k < to; ++k) byRow.emplace_back(headed[k].row, byRow.size());
    std::ranges::sort(byRow);
    keys.clear();
    keyed.resize(byRow.size());
    for (const auto& [row, place] : byRow) {
      sortKey(kept.texts, kept.rows[row], fields, key);
      keyed[place] = {keys.size(), key.size(), row};
      keys += key;
    }
    auto group = keyed.begin();
    for (const auto& [from, to] : groups) {
      const auto groupEnd = group + qsizetype(to - from);
      // Rows are by ID, so the index decides last as the ID does.
      std::sort(group, groupEnd, [&](const Keyed& a, const Keyed& b) {
        const int order = keyOf(a).compare(keyOf(b));
        return order ? order < 0 : a.row < b.row;
      });
      std::transform(group, groupEnd, order.begin() + qsizetype(from), [](const Keyed& k) { return k.row; });
      if (ranks)
        for (auto k = group + 1; k < groupEnd; ++k) likePrevious[from + size_t(k - group)] = keyOf(k[-1]) == keyOf(*k);
      group = groupEnd;
    }
  }
  if (ranks) {
    ranks->resize(order.size());
    quint32 rank = 0;
    for (size_t place = 0; place < order.size(); ++place) {
      if (place > 0 && !likePrevious[place]) ++rank;
      (*ranks)[order[place]] = rank;
    }
  }
  return order;
}

// Keeps the order of the entries whose reading, name and address stayed, and puts the few new
// or changed ones in their places; false when too much changed to be worth it.
bool EntryList::followChanges(Kept& fresh) const {
  constexpr size_t kMostMoved = 64;
  constexpr quint32 kGone = 0xFFFFFFFF;
  const std::vector<ListedEntry>& old = kept_.rows;
  if (old.empty()) return false;
  std::vector<quint32> stayedAs(old.size(), kGone);  // by old index: the fresh index
  std::vector<quint32> moved;
  size_t before = 0;
  for (size_t row = 0; row < fresh.rows.size(); ++row) {
    const ListedEntry& entry = fresh.rows[row];
    while (before < old.size() && old[before].id < entry.id) ++before;
    const bool stayed =
        before < old.size() && old[before].id == entry.id && std::ranges::all_of(kSortFields, [&](Field field) {
          return sameField(kept_.texts, old[before], fresh.texts, entry, field);
        });
    if (stayed) {
      stayedAs[before] = quint32(row);
      continue;
    }
    moved.push_back(quint32(row));
    if (moved.size() > kMostMoved) return false;
  }
  fresh.order.clear();
  fresh.order.reserve(fresh.rows.size());
  for (const quint32 row : kept_.order)
    if (stayedAs[row] != kGone) fresh.order.push_back(stayedAs[row]);
  const auto earlier = [&fresh](quint32 a, quint32 b) {
    return inReadingOrder(fresh.texts, fresh.rows[a], fresh.rows[b]);
  };
  for (const quint32 row : moved)
    fresh.order.insert(std::upper_bound(fresh.order.begin(), fresh.order.end(), row, earlier), row);
  return true;
}

const std::vector<quint32>& EntryList::addressRanks() const {
  std::vector<quint32>& ranks = kept_.addressRanks;
  if (ranks.size() == kept_.rows.size()) return ranks;
  static constexpr Field kAddress[] = {Field::Address};
  sortedRows(kept_, kAddress, &ranks);
  return ranks;
}

void EntryList::sort(std::vector<const ListedEntry*>& entries, SortKey key, bool descending) const {
  const std::vector<quint32>* addresses = key == SortKey::Address ? &addressRanks() : nullptr;
  // One number per entry that orders as the key with reading order after it, so the sort
  // compares numbers only.
  const auto sortNumber = [&](const ListedEntry* entry) -> quint64 {
    const size_t row = size_t(entry - kept_.rows.data());
    const quint32 reading = kept_.readingRanks[row];
    switch (key) {
      case SortKey::Reading:
        return descending ? ~quint64(reading) : reading;
      case SortKey::Address:
        return quint64(descending ? ~(*addresses)[row] : (*addresses)[row]) << 32 | reading;
      case SortKey::Id:
        return descending ? ~quint64(entry->id) : quint64(entry->id);
    }
    return reading;
  };
  std::vector<std::pair<quint64, const ListedEntry*>> numbered;
  numbered.reserve(entries.size());
  for (const ListedEntry* entry : entries) numbered.emplace_back(sortNumber(entry), entry);
  std::sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::ranges::transform(numbered, entries.begin(), [](const auto& pair) { return pair.second; });
}

const ListedEntry* EntryList::find(qint64 id) const {
  const auto found = std::ranges::lower_bound(kept_.rows, id, {}, &ListedEntry::id);
  return found == kept_.rows.end() || found->id != id ? nullptr : &*found;
}

// The entries whose address occurs more than once, by that address and then by ID. Mail
// addresses are compared without letter case in practice: as the engine's lower() groups and
// orders them, ASCII letters only. A Null address is no address. Only entries whose addresses
// hash alike are compared.
std::vector<const ListedEntry*> EntryList::duplicates() const {
  const auto address = [this](quint32 row) { return textOf(kept_.texts, kept_.rows[row], Field::Address); };
  std::vector<std::pair<quint64, quint32>> hashed;
  hashed.reserve(kept_.rows.size());
  for (quint32 row = 0; row < kept_.rows.size(); ++row)
    if (!isNull(kept_.rows[row], Field::Address)) hashed.push_back({loweredHash(address(row)), row});
  std::sort(hashed.begin(), hashed.end());
  std::vector<quint32> alike;
  for (size_t first = 0, end; first < hashed.size(); first = end) {
    for (end = first + 1; end < hashed.size() && hashed[end].first == hashed[first].first;) ++end;
    if (end - first > 1)
      for (size_t k = first; k < end; ++k) alike.push_back(hashed[k].second);
  }
  std::sort(alike.begin(), alike.end(), [&](quint32 a, quint32 b) {
    const int order = compareLowered(address(a), address(b));
    return order ? order < 0 : a < b;
  });
  std::vector<const ListedEntry*> found;
  for (size_t first = 0, end; first < alike.size(); first = end) {
    for (end = first + 1; end < alike.size() && compareLowered(address(alike[first]), address(alike[end])) == 0;) ++end;
    if (end - first > 1)
      for (size_t k = first; k < end; ++k) found.push_back(&kept_.rows[alike[k]]);
  }
  return found;
}

// The entries whose name, address or reading holds the search text, pattern characters keeping
// their meaning and spaces ignored (a name is typed with or without one), in reading order.
// Matched here rather than by the engine, so that a book file and a server book answer alike; a
// Null matches nothing.
std::vector<const ListedEntry*> EntryList::searched(const QString& search) const {
  const jet::Pattern pattern(QLatin1Char('*') + search + QLatin1Char('*'), jet::Spaces::Ignored);
  const auto matches = [&](const ListedEntry& entry) {
    return std::ranges::any_of(kSearchFields, [&](Field field) {
      return !isNull(entry, field) && pattern.matches(textOf(kept_.texts, entry, field));
    });
  };
  // A search typed on from the one shown can only find fewer: only its matches are looked at.
  if (matched_ && matched_->group != address_query::kDuplicates && narrows(matched_->search, search)) {
    std::vector<const ListedEntry*> found;
    for (const ListedEntry* entry : matches_)
      if (matches(*entry)) found.push_back(entry);
    return found;
  }
  // Walked by ID, the order the texts lie in memory: a large book's scan then reads ahead.
  std::vector<bool> picked(kept_.rows.size(), false);
  for (size_t row = 0; row < kept_.rows.size(); ++row) picked[row] = matches(kept_.rows[row]);
  return pickedInOrder(picked);
}

std::vector<const ListedEntry*> EntryList::pickedInOrder(const std::vector<bool>& picked) const {
  std::vector<const ListedEntry*> found;
  for (const quint32 row : kept_.order)
    if (picked[row]) found.push_back(&kept_.rows[row]);
  return found;
}

// The members of the group in reading order, picked from the kept keys: a group by its whole
// name, as address_query::memberOf picks them for the export; kNoGroup by a key of spaces only,
// empty or Null.
std::vector<const ListedEntry*> EntryList::inGroup(const QString& group) const {
  const bool noGroup = group == address_query::kNoGroup;
  const QString leading = group + QLatin1Char('/');
  const QString inside = QLatin1Char('/') + leading;
  const auto belongs = [&](QStringView key) {
    if (noGroup) return std::ranges::all_of(key, [](QChar c) { return c == QLatin1Char(' '); });
    return key.startsWith(leading) || key.contains(inside);
  };
  // Walked by ID, the order the keys lie in memory, as the search walks.
  std::vector<bool> picked(kept_.rows.size(), false);
  for (size_t row = 0; row < kept_.rows.size(); ++row)
    picked[row] = belongs(textOf(kept_.texts, kept_.rows[row], Field::Key));
  return pickedInOrder(picked);
}

void EntryList::pick(const Filter& filter) {
  listing_ = filter.group != address_query::kDuplicates;
  if (listing_ && !filter.search.isEmpty()) {
    matches_ = searched(filter.search);
  } else if (!listing_) {
    matches_ = duplicates();
  } else if (!filter.group.isEmpty()) {
    matches_ = inGroup(filter.group);
  } else {
    matches_.clear();
    matches_.reserve(kept_.order.size());
    for (const quint32 row : kept_.order) matches_.push_back(&kept_.rows[row]);
  }
  matched_ = filter;
}

bool EntryList::current(Database& db) const { return loaded_ && *loaded_ == db.changeMark(kTable); }

std::vector<const ListedEntry*> EntryList::listed(Database& db, const QString& group, const QString& search) {
  if (!current(db)) reload(db);
  const Filter filter{group, search};
  if (!matched_ || !(*matched_ == filter)) pick(filter);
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
