#include "store/roster.h"

#include <algorithm>

#include "platform/database.h"
#include "platform/jet_like.h"

namespace roster {

namespace {

const QString kRow = QStringLiteral(
    "SELECT 姓,名,携帯電話,サークルネーム,郵便番号,ＴＥＬ,ＦＡＸ,住所１,住所２,配偶者フラグ,ID FROM 名簿 ");

// The nine searched columns first, then the ID and the reading the rows are put in order by.
const QString kSearch = QStringLiteral(
    "SELECT 姓,名,携帯電話,郵便番号,住所１,住所２,ＴＥＬ,ＦＡＸ,サークルネーム,ID,ふりがな FROM 名簿 ORDER BY ID");
constexpr int kSearchedColumns = 9;
constexpr int kSearchReading = 10;

const QString kBlank = QStringLiteral(" ");

// The entry a roster link names: its text equals an ID written in decimal digits, so Null, a cut
// link (" ") and anything with a sign, a space or a leading zero name none.
std::optional<qint64> entryNumber(const QString& link) {
  if (link.isEmpty() || link.size() > 18 || link.front() == u'0') return std::nullopt;
  for (const QChar c : link)
    if (c < u'0' || c > u'9') return std::nullopt;
  return link.toLongLong();
}

}  // namespace

Recordset byId(Database& db, const QVariant& id) {
  return db.openRecordset(kRow + QStringLiteral("WHERE ID = ?"), {id});
}

Recordset linkedTo(Database& db, const QVariant& entryId) {
  return db.openRecordset(kRow + QStringLiteral("WHERE メール = ? or 携帯メール = ?"), {entryId, entryId});
}

QString insert(Database& db, const Details& details) {
  db.execute(QStringLiteral("INSERT INTO 名簿 (姓,名,携帯電話,サークルネーム,郵便番号,ＴＥＬ,ＦＡＸ,住所１,住所２) "
                            "VALUES (?,?,?,?,?,?,?,?,?)"),
             details);
  return QString::number(db.lastInsertRowId());
}

void update(Database& db, const QVariant& id, const Details& details) {
  db.execute(QStringLiteral("UPDATE 名簿 SET 姓 = ?,名 = ?,携帯電話 = ?,サークルネーム = ?,郵便番号 = ?,"
                            "ＴＥＬ = ?,ＦＡＸ = ?,住所１ = ?,住所２ = ? WHERE ID = ?"),
             Details(details) << id);
}

void unlinkEntry(Database& db, const QVariant& id, const QString& entryId) {
  const Recordset links = db.openRecordset(QStringLiteral("SELECT メール,携帯メール FROM 名簿 WHERE ID = ?"), {id});
  const bool throughMail = !links.Eof() && links.text(0) == entryId;
  db.execute(throughMail ? QStringLiteral("UPDATE 名簿 SET メール = ' ' WHERE ID = ?")
                         : QStringLiteral("UPDATE 名簿 SET 携帯メール = ' ' WHERE ID = ?"),
             {id});
}

// Matched and ordered here rather than by the engine, so that a book file and a server book
// answer alike.
Recordset search(Database& db, const QString& text) {
  Recordset rows = db.openRecordset(kSearch);
  const jet::Pattern pattern(QLatin1Char('*') + text + QLatin1Char('*'));
  rows.keepRows([&pattern](const Recordset& all, qsizetype row) {
    for (int column = 0; column < kSearchedColumns; ++column) {
      const QVariant cell = all.at(row, column);
      if (!cell.isNull() && pattern.matches(cell.toString())) return true;
    }
    return false;
  });
  rows.sortByReading({kSearchReading});
  return rows;
}

DetailsIndex::DetailsIndex(Database& db) {
  db.forEachRow(QStringLiteral("SELECT ID,姓,名,携帯電話,サークルネーム,郵便番号,ＴＥＬ,ＦＡＸ,住所１,住所２,"
                               "メール,携帯メール FROM 名簿 ORDER BY ID ;"),
                {}, [this](const Row& row) {
                  const qint64 id = row.value(0).toLongLong();
                  QStringList details;
                  details.reserve(9);
                  for (int field = 1; field <= 9; ++field) {
                    const QString value = row.text(field);
                    details << (value == kBlank ? QString() : value);
                  }
                  people_.push_back({id, std::move(details)});
                  for (int link : {10, 11})
                    if (const std::optional<qint64> entry = entryNumber(row.text(link)))
                      byEntry_.emplace_back(*entry, id);
                  return true;
                });
  // The first row to name an entry stays its row.
  std::ranges::stable_sort(byEntry_, {}, &std::pair<qint64, qint64>::first);
  byEntry_.erase(
      std::unique(byEntry_.begin(), byEntry_.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
      byEntry_.end());
}

std::optional<QStringList> DetailsIndex::detailsOf(qint64 id) const {
  const auto found = std::ranges::lower_bound(people_, id, {}, &Person::id);
  return found != people_.end() && found->id == id ? std::optional<QStringList>(found->details) : std::nullopt;
}

std::optional<QStringList> DetailsIndex::detailsFor(const QVariant& link, qint64 entryId) const {
  const QString linked = link.toString();
  if (!link.isNull() && linked != kBlank) {
    bool ok = false;
    const qint64 id = linked.toLongLong(&ok);
    return ok ? detailsOf(id) : std::nullopt;
  }
  const auto found = std::ranges::lower_bound(byEntry_, entryId, {}, &std::pair<qint64, qint64>::first);
  return found != byEntry_.end() && found->first == entryId ? detailsOf(found->second) : std::nullopt;
}

}  // namespace roster
