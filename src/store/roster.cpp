#include "store/roster.h"

#include <algorithm>
#include <functional>
#include <numeric>

#include "platform/database.h"
#include "platform/jet_like.h"
#include "store/book.h"

namespace roster {

namespace {

using Column = DetailRecord::Column;

const QString kBlank = QStringLiteral(" ");

QString columnName(Column column) { return book::columnName(book::kRoster, column); }

QString detailColumnNames() {
  const auto& columns = DetailRecord::kDetailColumns;
  return book::columnNames(book::kRoster, std::vector<int>(columns.begin(), columns.end()));
}

// Every column, in the order of DetailRecord::Column.
QString selectAll() {
  std::vector<int> all(DetailRecord::kColumns);
  std::iota(all.begin(), all.end(), 0);
  return QStringLiteral("SELECT %1 FROM 名簿 ").arg(book::columnNames(book::kRoster, all));
}

// A row read by selectAll; cell(column) gives its columns.
DetailRecord recordFrom(const std::function<QVariant(int)>& cell) {
  DetailRecord record;
  record.id = cell(DetailRecord::kId).toLongLong();
  for (size_t detail = 0; detail < record.details.size(); ++detail)
    record.details[detail] = cell(DetailRecord::kDetailColumns[detail]).toString();
  record.spouse = cell(DetailRecord::kSpouse).toBool();
  record.mail = cell(DetailRecord::kMail).toString();
  record.mobileMail = cell(DetailRecord::kMobileMail).toString();
  record.reading = cell(DetailRecord::kReading).toString();
  return record;
}

std::optional<DetailRecord> firstRecord(Database& db, const QString& condition, const QVariantList& values) {
  std::optional<DetailRecord> found;
  db.forEachRow(selectAll() + condition, values, [&found](const Row& row) {
    found = recordFrom([&row](int column) { return row.value(column); });
    return false;
  });
  return found;
}

QVariantList valuesOf(const DetailRecord::Details& details) {
  QVariantList values;
  for (const QString& detail : details) values << detail;
  return values;
}

// The entry a roster link names: its text equals an ID written in decimal digits, so Null, a cut
// link (" ") and anything with a sign, a space or a leading zero name none.
std::optional<qint64> entryNumber(const QString& link) {
  if (link.isEmpty() || link.size() > 18 || link.front() == u'0') return std::nullopt;
  for (const QChar c : link)
    if (c < u'0' || c > u'9') return std::nullopt;
  return link.toLongLong();
}

}  // namespace

std::optional<DetailRecord> byId(Database& db, const QVariant& id) {
  return firstRecord(db, QStringLiteral("WHERE ID = ?"), {id});
}

std::optional<DetailRecord> linkedTo(Database& db, const QVariant& entryId) {
  return firstRecord(db,
                     QStringLiteral("WHERE %1 = ? or %2 = ?")
                         .arg(columnName(DetailRecord::kMail), columnName(DetailRecord::kMobileMail)),
                     {entryId, entryId});
}

QString insert(Database& db, const DetailRecord::Details& details) {
  const QString marks = QStringList(qsizetype(details.size()), QStringLiteral("?")).join(u',');
  db.execute(QStringLiteral("INSERT INTO 名簿 (%1) VALUES (%2)").arg(detailColumnNames(), marks), valuesOf(details));
  return QString::number(db.lastInsertRowId());
}

void update(Database& db, const QVariant& id, const DetailRecord::Details& details) {
  QStringList sets;
  for (const Column column : DetailRecord::kDetailColumns) sets << columnName(column) + QStringLiteral(" = ?");
  db.execute(QStringLiteral("UPDATE 名簿 SET %1 WHERE ID = ?").arg(sets.join(u',')), valuesOf(details) << id);
}

void unlinkEntry(Database& db, const QVariant& id, const QString& entryId) {
  const std::optional<DetailRecord> record = byId(db, id);
  const Column through = record && record->mail == entryId ? DetailRecord::kMail : DetailRecord::kMobileMail;
  db.execute(QStringLiteral("UPDATE 名簿 SET %1 = ' ' WHERE ID = ?").arg(columnName(through)), {id});
}

// Matched and ordered here rather than by the engine, so that a book file and a server book
// answer alike.
std::vector<DetailRecord> search(Database& db, const QString& text) {
  Recordset rows = db.openRecordset(selectAll() + QStringLiteral("ORDER BY ID"));
  const jet::Pattern pattern(QLatin1Char('*') + text + QLatin1Char('*'));
  rows.keepRows([&pattern](const Recordset& all, qsizetype row) {
    return std::ranges::any_of(DetailRecord::kDetailColumns, [&](Column column) {
      const QVariant cell = all.at(row, column);
      return !cell.isNull() && pattern.matches(cell.toString());
    });
  });
  rows.sortByReading({DetailRecord::kReading});
  std::vector<DetailRecord> found;
  found.reserve(size_t(rows.RecordCount()));
  for (qsizetype row = 0; row < rows.RecordCount(); ++row)
    found.push_back(recordFrom([&](int column) { return rows.at(row, column); }));
  return found;
}

DetailsIndex::DetailsIndex(Database& db) {
  db.forEachRow(selectAll() + QStringLiteral("ORDER BY ID ;"), {}, [this](const Row& row) {
    const DetailRecord record = recordFrom([&row](int column) { return row.value(column); });
    QStringList details;
    details.reserve(qsizetype(record.details.size()));
    for (const QString& value : record.details) details << (value == kBlank ? QString() : value);
    people_.push_back({record.id, std::move(details)});
    for (const QString& link : {record.mail, record.mobileMail})
      if (const std::optional<qint64> entry = entryNumber(link)) byEntry_.emplace_back(*entry, record.id);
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

std::optional<QStringList> DetailsIndex::detailsFor(const entries::Entry& entry) const {
  if (entry.rosterLink && *entry.rosterLink != kBlank) {
    bool ok = false;
    const qint64 id = entry.rosterLink->toLongLong(&ok);
    return ok ? detailsOf(id) : std::nullopt;
  }
  const auto found = std::ranges::lower_bound(byEntry_, entry.id, {}, &std::pair<qint64, qint64>::first);
  return found != byEntry_.end() && found->first == entry.id ? detailsOf(found->second) : std::nullopt;
}

}  // namespace roster
