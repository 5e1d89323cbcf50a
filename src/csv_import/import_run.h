#pragma once
// The import run without its window: the new entries that the preview and the mapping give,
// and storing them with the groups they bring.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "formats/header_mapping.h"

class Database;

namespace import_run {

// The import takes the boxes as the header mapping suggests them.
using header_mapping::kFirstGroupBox;
using header_mapping::Mapping;

// One of name, address and reading is mapped; the group boxes do not count.
bool mapsMainField(const Mapping& mapping);

struct NewEntry {
  qsizetype line = 0;  // line of the file, from 1, for messages
  QString name;        // " " when unmapped or empty, like address and reading
  QString address;
  QString reading;
  QStringList groups;    // non-empty group cells in box order, "/" made "／"
  QString key;           // the membership key of groups
  bool readable = true;  // false when the line's text did not decode; such a line is never stored
  // The nine roster details (姓 … 住所２), blanks empty, or none. Entries of one line with details
  // (the addresses of one vCard) share one roster row, each linked to it by its 予備１.
  QStringList details;
};

// The entry for one line; cell(column) gives the preview's text in that column. A group cell in
// one of listColumns lists several groups (header_mapping::listedGroups).
NewEntry entryFor(const std::function<QString(int)>& cell, const Mapping& mapping, const QSet<int>& listColumns = {});

// The address and name keys (entries::addressNameKey) an import has met: the book's, and those
// of the rows checked before. A row's key is held as a hash and the row's number only; when a
// hash is met again, entryOfRow makes that row's entry again to compare, so the keys of a large
// file are never all held as texts and two keys alike in their hash are never taken for one.
class KnownKeys {
 public:
  using Hash = std::function<quint64(const QString&)>;
  KnownKeys(QSet<QString> book, std::function<NewEntry(qsizetype row)> entryOfRow, Hash hash = {});
  // True when the entry's key is known; else it becomes known as that of row.
  bool knownOrAdd(const NewEntry& entry, qsizetype row);

 private:
  QSet<QString> book_;
  std::function<NewEntry(qsizetype)> entryOfRow_;
  Hash hash_;
  QHash<quint64, qsizetype> rows_;  // the first row of each hash
  QSet<QString> sharedHash_;        // keys whose hash an earlier, other key has
};

// Drops the entries whose key known holds, or an earlier entry of the list has, and adds the
// others to known; entry i is row firstRow + i. Returns how many were dropped. Entries whose line
// did not decode stay, to stop the run.
qsizetype dropKnown(std::vector<NewEntry>& entries, KnownKeys& known, qsizetype firstRow);

// What the final message adds about lines left out: the duplicates dropped, and the cards without
// an address, the first three named. Empty when nothing was left out.
QString leftOut(qsizetype duplicates, const QStringList& withoutAddress);

struct Failure {
  qsizetype line;
  QString reason;
};

struct Outcome {
  qsizetype stored = 0;  // entries stored, from the first
  std::optional<Failure> failure;
  bool cancelled = false;
};

// Adds the entries to the book, batchSize to a transaction; a group not yet in the list is added
// once, after all the others, when the first line that carries it is stored, and so is a line's
// roster row. progress(stored) is
// called after each batch; when it returns false the run stops there, whole batches stored. On a
// failure the lines before the failing one stay stored; the first line that is not readable
// fails that way without reaching the book.
Outcome store(Database& db, const std::vector<NewEntry>& entries, qsizetype batchSize = 5000,
              const std::function<bool(qsizetype)>& progress = {});

// Drops a book file's address indexes for an import of at least as many lines as the book has
// entries (making them again then costs less than keeping them up to date), and makes them again
// when it goes out of scope. When they cannot be made then (another program
// writing, say), the book works without them, only slower, and the next start makes them.
class AddressIndexesAside {
 public:
  AddressIndexesAside(Database& db, qsizetype lines);
  ~AddressIndexesAside();
  AddressIndexesAside(const AddressIndexesAside&) = delete;
  AddressIndexesAside& operator=(const AddressIndexesAside&) = delete;

 private:
  Database& db_;
  bool dropped_ = false;
};

}  // namespace import_run
