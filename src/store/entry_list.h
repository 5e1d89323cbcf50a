#pragma once
// The address list's entries, kept in memory between refills: a refill asks the engine only which
// entries to show, and a book whose entries did not change is neither read nor sorted again. The
// texts share a few large blocks, so that a book of a million entries stays small.
#include <QString>
#include <QStringView>
#include <QVariant>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/database.h"

namespace entries {

// Record: the apostrophe record (予備２); Key: the membership key (キー).
enum class Field { Name, Address, Reading, Record, Key };
inline constexpr size_t kFieldCount = 5;

// One kept entry; its texts are read through the list that gave it.
struct ListedEntry {
  static constexpr quint32 kNull = 0xFFFFFFFF;
  qint64 id;
  quint32 block;
  quint32 offset;                            // of its texts in the block, one after another in field order
  std::array<quint32, kFieldCount> lengths;  // by Field; kNull for a Null
};

// Units side by side in large blocks: no allocation per text, and no copy when more are added.
template <class Unit>
class Blocks {
 public:
  struct Place {
    quint32 block;
    quint32 offset;
  };
  // Room for count units, all in one block.
  Place add(qsizetype count);
  Unit* at(Place place) { return blocks_[place.block].get() + place.offset; }
  const Unit* at(Place place) const { return blocks_[place.block].get() + place.offset; }

 private:
  static constexpr qsizetype kBlockUnits = qsizetype(1) << 20;
  std::vector<std::unique_ptr<Unit[]>> blocks_;
  qsizetype used_ = 0;  // of the last block
  qsizetype size_ = 0;  // of the last block
};

// What a list of kept entries is sorted by.
enum class SortKey { Reading, Address, Id };

class EntryList {
 public:
  // The entries of the search text when there is one (name, address or reading holding it,
  // pattern characters keeping their meaning), else of the group choice (a group's members, or
  // address_query::kNoGroup's entries, picked from the kept keys as the engine would pick them),
  // in reading order without the selection's; for address_query::kDuplicates every entry whose address occurs more than
  // once, by address. The pointers stay valid until the next call. The entries a filter picks are kept too, so that a
  // change of the selection alone costs no search.
  std::vector<const ListedEntry*> listed(Database& db, const QString& group, const QString& search);

  // The field as stored: a null QVariant for a Null.
  QVariant value(const ListedEntry& entry, Field field) const;

  // Whether the kept entries are the book's as it is now: nothing changed them since they were read.
  bool current(Database& db) const;
  // The kept entry with that ID; none when there is none.
  const ListedEntry* find(qint64 id) const;

  // Puts entries that listed gave in the key's order, reversed when descending: readings as the
  // list is ordered, addresses folded as the list compares texts, IDs as numbers. Entries whose
  // keys are alike stay in reading order either way. By ranks the list keeps, so that a large
  // list sorts by numbers without reading a text.
  void sort(std::vector<const ListedEntry*>& entries, SortKey key, bool descending) const;

 private:
  struct Filter {
    QString group;
    QString search;
    bool operator==(const Filter&) const = default;
  };
  struct Kept {
    Blocks<char16_t> texts;
    std::vector<ListedEntry> rows;      // by ID
    std::vector<quint32> order;         // reading order, as indices into rows
    std::vector<quint32> versions;      // on a server book: each row's version, as rows
    std::vector<quint32> readingRanks;  // by row: its place in order
    // By row: the place of its folded address among the distinct ones, a Null first; made when
    // the list is first sorted by address after a reload.
    mutable std::vector<quint32> addressRanks;
  };

  void reload(Database& db);
  static void readAll(Database& db, Kept& fresh);
  bool readChanged(Database& db, Kept& fresh) const;
  static void append(Kept& kept, qint64 id, const std::array<QStringView, kFieldCount>& texts,
                     const std::array<bool, kFieldCount>& nulls);
  static void appendRead(Kept& kept, const Row& row, bool versions);
  static void copyRow(Kept& to, const Kept& from, size_t row);
  bool followChanges(Kept& fresh) const;
  // The rows in the order of the fields' folded texts, alike ones by ID; with ranks, also each
  // row's place among the distinct texts, by row.
  static std::vector<quint32> sortedRows(const Kept& kept, std::span<const Field> fields,
                                         std::vector<quint32>* ranks = nullptr);
  const std::vector<quint32>& addressRanks() const;
  std::vector<const ListedEntry*> duplicates() const;
  std::vector<const ListedEntry*> searched(const QString& search) const;
  // The rows marked (by index into rows), in reading order.
  std::vector<const ListedEntry*> pickedInOrder(const std::vector<bool>& picked) const;
  std::vector<const ListedEntry*> inGroup(const QString& group) const;
  void pick(const Filter& filter);

  std::optional<Database::ChangeMark> loaded_;
  Kept kept_;
  std::optional<Filter> matched_;            // the filter matches_ holds
  std::vector<const ListedEntry*> matches_;  // in the order shown, the selection not yet left out
  bool listing_ = true;
};

}  // namespace entries
