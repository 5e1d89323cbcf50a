#pragma once
// The roster (名簿): a person's details, linked to entries by the entry's 予備１ or by the
// row's メール / 携帯メール naming an entry.
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

#include "store/detail_record.h"
#include "store/entry.h"

class Database;

namespace roster {

// The row with that ID; none when there is none.
std::optional<DetailRecord> byId(Database& db, const QVariant& id);
// The first row whose メール or 携帯メール names the entry; none when none does.
std::optional<DetailRecord> linkedTo(Database& db, const QVariant& entryId);
// A new row with the record's details; its ID as text, numbered by the engine.
QString insert(Database& db, const DetailRecord::Details& details);
void update(Database& db, const QVariant& id, const DetailRecord::Details& details);
// The row stops naming the entry: through メール when that names it, else through 携帯メール.
void unlinkEntry(Database& db, const QVariant& id, const QString& entryId);
// Rows with text anywhere in a detail, in reading order.
std::vector<DetailRecord> search(Database& db, const QString& text);

// Every row's nine details, 姓 to 住所２ (blanks empty), for the export. Held sorted rather than
// hashed: the export asks in entry order, which then reads them in order too.
class DetailsIndex {
 public:
  explicit DetailsIndex(Database& db);
  // The entry's own link (予備１) wins; without one, a row that names the entry; else none.
  std::optional<QStringList> detailsFor(const entries::Entry& entry) const;

 private:
  struct Person {
    qint64 id;
    QStringList details;
  };
  std::optional<QStringList> detailsOf(qint64 id) const;

  std::vector<Person> people_;                      // by ID
  std::vector<std::pair<qint64, qint64>> byEntry_;  // entry ID and the first row naming it, by entry ID
};

}  // namespace roster
