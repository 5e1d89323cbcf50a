#pragma once
// The roster (名簿): a person's details, linked to entries by the entry's 予備１ or by the
// row's メール / 携帯メール naming an entry.
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>
#include <QVariant>

class Database;
class Recordset;

namespace roster {

// The nine detail values in the editor's box order: 姓, 名, 携帯電話, サークルネーム, 郵便番号,
// ＴＥＬ, ＦＡＸ, 住所１, 住所２.
using Details = QVariantList;

// Fields: the nine details in box order, 9 配偶者フラグ, 10 ID.
Recordset byId(Database& db, const QVariant& id);
// Rows whose メール or 携帯メール names the entry, same fields.
Recordset linkedTo(Database& db, const QVariant& entryId);
// A new row; its ID as text, numbered by the engine.
QString insert(Database& db, const Details& details);
void update(Database& db, const QVariant& id, const Details& details);
// The row stops naming the entry: through メール when that names it, else through 携帯メール.
void unlinkEntry(Database& db, const QVariant& id, const QString& entryId);
// Rows with text anywhere in a detail column, in reading order. Fields: 姓, 名, 携帯電話, 郵便番号,
// 住所１, 住所２, ＴＥＬ, ＦＡＸ, サークルネーム, ID.
Recordset search(Database& db, const QString& text);

// Every row's nine details, 姓 to 住所２ (blanks empty), for the export. Held sorted rather than
// hashed: the export asks in entry order, which then reads them in order too.
class DetailsIndex {
 public:
  explicit DetailsIndex(Database& db);
  // The entry's own link (予備１) wins; without one, a row that names the entry; else none.
  std::optional<QStringList> detailsFor(const QVariant& link, qint64 entryId) const;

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
