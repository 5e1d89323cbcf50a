#include "csv_import/import_run.h"

#include <QHash>
#include <algorithm>

#include "formats/csv_text.h"
#include "formats/header_mapping.h"
#include "platform/database.h"
#include "store/book.h"
#include "store/entries.h"
#include "store/groups.h"
#include "store/membership_key.h"
#include "store/roster.h"
#include "store/undo_journal.h"

namespace import_run {

namespace {

const QString kBlank = QStringLiteral(" ");

QString mainField(const std::function<QString(int)>& cell, int column) {
  if (column < 0) return kBlank;
  const QString text = cell(column);
  return text.isEmpty() ? kBlank : text;
}

class Storer {
 public:
  Storer(Database& db, const std::vector<NewEntry>& entries) : db_(db), entries_(entries) {
    for (const QString& name : groups::list(db_)) known_.insert(name);
  }

  struct RangeFailure {
    qsizetype index;
    QString reason;
  };

  // Entries [from, to) in one transaction; on a failure none of them is stored, and the failure
  // names the first line of the insert that failed: lineByLine inserts each line on its own.
  std::optional<RangeFailure> storeRange(qsizetype from, qsizetype to, bool lineByLine) {
    const qsizetype step = lineByLine ? 1 : to - from;
    const QSet<QString> knownBefore = known_;
    const QHash<qsizetype, QString> rostersBefore = rosters_;
    qsizetype current = from;
    try {
      Database::Transaction transaction(db_);
      // The whole import is one undo step, which each batch's rows join.
      undo_journal::Recording journal(db_, QStringLiteral("インポート"));
      journal.watchNewRows(book::kGroups);
      journal.watchNewRows(book::kRoster);
      for (; current < to; current += step) storeRows(current, std::min(to, current + step), journal);
      const std::optional<qint64> undoStep = journal.save(undoStep_);
      current = from;  // a failed commit stores none of the range
      transaction.commit();
      undoStep_ = undoStep;
      return std::nullopt;
    } catch (const DbError& error) {
      known_ = knownBefore;
      rosters_ = rostersBefore;
      return RangeFailure{current, error.message()};
    }
  }

 private:
  void storeRows(qsizetype from, qsizetype to, undo_journal::Recording& journal) {
    std::vector<std::optional<QString>> links;
    links.reserve(size_t(to - from));
    for (qsizetype i = from; i < to; ++i) {
      const NewEntry& entry = entries_[size_t(i)];
      for (const QString& group : entry.groups) {
        if (known_.contains(group)) continue;
        groups::add(db_, group);
        known_.insert(group);
      }
      links.push_back(rosterLink(entry));
    }
    const auto stored = [&journal](const entries::Entry& entry) { journal.imported(entry); };
    entries::insertImported(db_, to - from, stored, [&](qsizetype i) {
      const NewEntry& entry = entries_[size_t(from + i)];
      entries::Entry imported;
      imported.name = entry.name;
      imported.address = entry.address;
      imported.reading = entry.reading;
      imported.key = entry.key;
      imported.rosterLink = links[size_t(i)];
      return imported;
    });
  }

  // The roster row of the entry's line, made by its first entry; none without details.
  std::optional<QString> rosterLink(const NewEntry& entry) {
    if (entry.details.isEmpty()) return std::nullopt;
    auto found = rosters_.constFind(entry.line);
    if (found != rosters_.cend()) return *found;
    // A person's blank details are stored as the editor stores them: one space.
    DetailRecord::Details details;
    for (size_t detail = 0; detail < details.size(); ++detail) {
      const QString text = entry.details.value(qsizetype(detail));
      details[detail] = text.isEmpty() ? kBlank : text;
    }
    return *rosters_.insert(entry.line, roster::insert(db_, details));
  }

  Database& db_;
  const std::vector<NewEntry>& entries_;
  QSet<QString> known_;
  QHash<qsizetype, QString> rosters_;  // by line
  std::optional<qint64> undoStep_;     // once the first batch is stored
};

}  // namespace

bool mapsMainField(const Mapping& mapping) { return mapping[0] >= 0 || mapping[1] >= 0 || mapping[2] >= 0; }

NewEntry entryFor(const std::function<QString(int)>& cell, const Mapping& mapping, const QSet<int>& listColumns) {
  NewEntry entry;
  entry.name = mainField(cell, mapping[0]);
  entry.address = mainField(cell, mapping[1]);
  entry.reading = mainField(cell, mapping[2]);
  for (size_t box = kFirstGroupBox; box < mapping.size(); ++box) {
    if (mapping[box] < 0) continue;
    const QString text = cell(mapping[box]);
    const QStringList groups =
        listColumns.contains(mapping[box]) ? header_mapping::listedGroups(text) : QStringList{text};
    for (const QString& group : groups)
      if (!group.isEmpty()) entry.groups << csv_text::srchk(group);
  }
  entry.key = membership_key::build(entry.groups);
  return entry;
}

namespace {

QString keyOf(const NewEntry& entry) { return entries::addressNameKey(entry.address, entry.name); }

}  // namespace

KnownKeys::KnownKeys(QSet<QString> book, std::function<NewEntry(qsizetype)> entryOfRow, Hash hash)
    : book_(std::move(book)), entryOfRow_(std::move(entryOfRow)), hash_(std::move(hash)) {
  if (!hash_) hash_ = [](const QString& key) { return quint64(qHash(key, size_t(0x9E3779B97F4A7C15ULL))); };
}

bool KnownKeys::knownOrAdd(const NewEntry& entry, qsizetype row) {
  const QString key = keyOf(entry);
  if (book_.contains(key)) return true;
  const quint64 hash = hash_(key);
  const auto first = rows_.constFind(hash);
  if (first == rows_.cend()) {
    rows_.insert(hash, row);
    return false;
  }
  if (keyOf(entryOfRow_(*first)) == key || sharedHash_.contains(key)) return true;
  sharedHash_.insert(key);
  return false;
}

qsizetype dropKnown(std::vector<NewEntry>& entries, KnownKeys& known, qsizetype firstRow) {
  qsizetype row = firstRow;
  return qsizetype(std::erase_if(entries, [&](const NewEntry& entry) {
    const qsizetype entryRow = row++;
    return entry.readable && known.knownOrAdd(entry, entryRow);
  }));
}

QString leftOut(qsizetype duplicates, const QStringList& withoutAddress) {
  constexpr qsizetype kNamed = 3;
  QString text = duplicates ? QStringLiteral("（重複 %1件を除きました）").arg(duplicates) : QString();
  if (withoutAddress.isEmpty()) return text;
  QString names = withoutAddress.mid(0, kNamed).join(u'、');
  if (withoutAddress.size() > kNamed) names += QStringLiteral(" ほか");
  return text +
         QStringLiteral("（メールアドレスのないカード %1件を除きました：%2）").arg(withoutAddress.size()).arg(names);
}

Outcome store(Database& db, const std::vector<NewEntry>& entries, qsizetype batchSize,
              const std::function<bool(qsizetype)>& progress) {
  Storer storer(db, entries);
  const auto unreadable = std::ranges::find(entries, false, &NewEntry::readable);
  const auto count = qsizetype(unreadable - entries.begin());
  for (qsizetype from = 0; from < count; from += batchSize) {
    const qsizetype to = std::min(count, from + batchSize);
    if (storer.storeRange(from, to, false)) {
      // Once more one line to a statement, to find the failing line; the lines before it are
      // stored again, which may itself fail earlier.
      auto failure = storer.storeRange(from, to, true);
      while (failure && failure->index > from) {
        auto again = storer.storeRange(from, failure->index, true);
        if (!again) break;
        failure = again;
      }
      if (failure) return {failure->index, Failure{entries[size_t(failure->index)].line, failure->reason}};
    }
    if (progress && !progress(to)) return {to, std::nullopt, to < qsizetype(entries.size())};
  }
  if (unreadable != entries.end()) return {count, Failure{unreadable->line, csv_text::kUnreadable}};
  return {count, std::nullopt};
}

AddressIndexesAside::AddressIndexesAside(Database& db, qsizetype lines) : db_(db) {
  // Below this many lines, keeping them costs next to nothing; the book is not even counted.
  constexpr qsizetype kLeastLines = 1000;
  if (!db_.canSetIndexesAside() || lines < kLeastLines) return;
  try {
    if (lines < entries::count(db_)) return;
    Database::Transaction transaction(db_);
    book::dropAddressIndexes(db_);
    transaction.commit();
    dropped_ = true;
  } catch (const DbError& error) {
    // The import keeps them up to date instead; a book it cannot write to stops its first batch.
    qInfo("the address indexes stay during the import: %s", qPrintable(error.message()));
  }
}

AddressIndexesAside::~AddressIndexesAside() {
  if (!dropped_) return;
  QString left;
  try {
    left = book::addMissingIndexes(db_);
  } catch (const DbError& error) {
    left = error.message();
  }
  if (!left.isEmpty()) qInfo("the address indexes are left for a later start: %s", qPrintable(left));
}

}  // namespace import_run
