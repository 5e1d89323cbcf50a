#include "store/entries.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "platform/database.h"
#include "store/address_query.h"
#include "store/apostrophe.h"
#include "store/book.h"
#include "store/membership_key.h"

namespace entries {

namespace {

using Columns = std::vector<int>;

// A member of an entry as bound to a statement, and as set from a column read.
QVariant bound(qint64 number) { return number; }
QVariant bound(const QString& text) { return text; }
QVariant bound(const std::optional<QString>& text) { return text ? QVariant(*text) : QVariant(); }
void assign(qint64& number, const QVariant& value) { number = value.toLongLong(); }
void assign(QString& text, const QVariant& value) { text = value.toString(); }
void assign(std::optional<QString>& text, const QVariant& value) {
  text = value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

// Calls visit with the entry's member that holds the column: the one place the two meet.
template <typename AnEntry, typename Visit>
auto visitMember(AnEntry& entry, int column, const Visit& visit) {
  switch (column) {
    case Entry::kId:
      return visit(entry.id);
    case Entry::kName:
      return visit(entry.name);
    case Entry::kAddress:
      return visit(entry.address);
    case Entry::kReading:
      return visit(entry.reading);
    case Entry::kKey:
      return visit(entry.key);
    case Entry::kRosterLink:
      return visit(entry.rosterLink);
  }
  return visit(entry.record);  // Entry::kRecord
}

QVariantList valuesOf(const Entry& entry, const Columns& columns) {
  QVariantList values;
  for (const int column : columns)
    values << visitMember(entry, column, [](const auto& member) { return bound(member); });
  return values;
}

// A row read from the columns, in their order.
Entry entryFrom(const Row& row, const Columns& columns) {
  Entry entry;
  for (size_t i = 0; i < columns.size(); ++i)
    visitMember(entry, columns[i], [&](auto& member) { assign(member, row.value(int(i))); });
  return entry;
}

const Columns& allColumns() {
  static const Columns kAll = [] {
    Columns all(Entry::kColumns);
    std::iota(all.begin(), all.end(), 0);
    return all;
  }();
  return kAll;
}

QString names(const Columns& columns) { return book::columnNames(book::kEntries, columns); }

// What the editor writes, and what an import does.
const Columns kEdited = {Entry::kName, Entry::kAddress, Entry::kReading, Entry::kRecord, Entry::kKey};
const Columns kImported = {Entry::kName, Entry::kAddress, Entry::kReading, Entry::kKey, Entry::kRosterLink};

// One INSERT of rows rows of the columns.
QString insertStatement(const Columns& columns, qsizetype rows) {
  const QString row = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(u',') + QLatin1Char(')');
  return QStringLiteral("INSERT INTO メール (%1) VALUES %2 ;").arg(names(columns), QStringList(rows, row).join(u','));
}

using ImportedEntry = std::function<Entry(qsizetype)>;
using StoredEntry = std::function<void(const Entry&)>;
// A server book takes many rows to a statement: one round trip instead of one per row.
constexpr qsizetype kServerRowsPerStatement = 100;

// The ID the engine numbers the next entry with: past every entry there is and ever was.
qint64 nextId(Database& db) {
  return db
      .openRecordset(QStringLiteral("SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = ?), 0), "
                                    "coalesce((SELECT max(ID) FROM メール), 0)) + 1 ;"),
                     {QStringLiteral("メール")})
      .Fields(0)
      .toLongLong();
}

// A book file takes one row to a statement: for a statement of several rows the engine keeps an
// undo copy of every page it touches, which costs more than the statements it saves. The rows get
// the IDs the engine would give them in turn. While the book has its address indexes they go in
// in address order, so that the indexes grow page by page instead of all over (at a million
// entries a fifth to a third quicker); without them, in line order, each row after the last.
void insertOneByOne(Database& db, qsizetype count, const StoredEntry& stored, const ImportedEntry& entry) {
  const qint64 firstId = nextId(db);
  std::vector<qsizetype> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  if (book::hasAddressIndexes(db)) {
    std::vector<QString> addresses;
    addresses.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) addresses.push_back(entry(i).address);
    std::ranges::sort(order, [&](qsizetype a, qsizetype b) { return addresses[size_t(a)] < addresses[size_t(b)]; });
  }
  Columns numbered{Entry::kId};
  numbered.insert(numbered.end(), kImported.begin(), kImported.end());
  const QString sql = insertStatement(numbered, 1);
  for (const qsizetype i : order) {
    Entry numberedEntry = entry(i);
    numberedEntry.id = firstId + i;
    db.execute(sql, valuesOf(numberedEntry, numbered));
    stored(numberedEntry);
  }
}

// Entries whose key holds text anywhere (compared as text, not as a pattern), with their keys
// (as before, not yet rewritten).
std::vector<RewrittenKey> keysHolding(Database& db, const QString& text) {
  std::vector<RewrittenKey> keys;
  const Columns columns{Entry::kId, Entry::kKey};
  db.forEachRow(QStringLiteral("SELECT %1 FROM メール WHERE instr(%2, ?) > 0 ;")
                    .arg(names(columns), book::columnName(book::kEntries, Entry::kKey)),
                {text}, [&](const Row& row) {
                  Entry entry = entryFrom(row, columns);
                  keys.push_back({entry.id, std::move(entry.key), QString()});
                  return true;
                });
  return keys;
}

// Gives each entry its new key, many to a statement: a rename of a large group on a server book
// waits for a few statements instead of one per entry.
void setKeys(Database& db, const std::vector<RewrittenKey>& keys) {
  constexpr size_t kRowsPerStatement = 100;
  for (size_t from = 0; from < keys.size(); from += kRowsPerStatement) {
    const size_t to = std::min(keys.size(), from + kRowsPerStatement);
    QStringList rows;
    QVariantList values;
    for (size_t i = from; i < to; ++i) {
      rows << QStringLiteral("(CAST(? AS BIGINT),?)");
      values << keys[i].id << keys[i].after;
    }
    // Both engines name the columns of a VALUES list column1, column2, ….
    db.execute(QStringLiteral("UPDATE メール SET キー = v.column2 FROM (VALUES %1) AS v WHERE メール.ID = v.column1 ;")
                   .arg(rows.join(u',')),
               values);
  }
}

}  // namespace

QVariantList values(const Entry& entry) { return valuesOf(entry, allColumns()); }

qint64 insert(Database& db, const Entry& entry) {
  db.execute(insertStatement(kEdited, 1), valuesOf(entry, kEdited));
  return db.lastInsertRowId();
}

void update(Database& db, const QVariant& id, const Entry& entry) {
  QStringList sets;
  for (const int column : kEdited) sets << book::columnName(book::kEntries, column) + QStringLiteral(" = ?");
  db.execute(QStringLiteral("UPDATE メール SET %1 WHERE ID = ?").arg(sets.join(u',')), valuesOf(entry, kEdited) << id);
}

void remove(Database& db, const QVariant& id) { db.execute(QStringLiteral("DELETE FROM メール WHERE ID = ?"), {id}); }

std::optional<Entry> byId(Database& db, const QVariant& id) {
  std::optional<Entry> found;
  db.forEachRow(QStringLiteral("SELECT %1 FROM メール WHERE ID = ?").arg(names(allColumns())), {id},
                [&found](const Row& row) {
                  found = entryFrom(row, allColumns());
                  return false;
                });
  return found;
}

void setRosterLink(Database& db, const QVariant& id, const QString& rosterId) {
  db.execute(QStringLiteral("UPDATE メール SET %1 = ? WHERE ID = ?").arg(names({Entry::kRosterLink})), {rosterId, id});
}

qint64 count(Database& db) {
  return db.openRecordset(QStringLiteral("SELECT count(*) FROM メール ;")).Fields(0).toLongLong();
}

QStringList keys(Database& db) {
  QStringList keys;
  db.forEachRow(QStringLiteral("SELECT %1 FROM メール ;").arg(names({Entry::kKey})), {}, [&keys](const Row& row) {
    keys << row.text(0);
    return true;
  });
  return keys;
}

std::vector<RewrittenKey> renameInKeys(Database& db, const QString& oldName, const QString& newName) {
  // Read and rewritten here rather than by the engine, so that the caller learns each key as it
  // was and became (the undo journal keeps both) without reading them again.
  std::vector<RewrittenKey> keys = keysHolding(db, oldName);
  std::erase_if(keys, [&](RewrittenKey& held) {
    held.after = membership_key::rewrite(held.before, oldName, newName);
    return held.after == held.before;
  });
  setKeys(db, keys);
  return keys;
}

void insertImported(Database& db, qsizetype count, const StoredEntry& stored, const ImportedEntry& entry) {
  if (!db.prefersManyRowsPerStatement()) {
    insertOneByOne(db, count, stored, entry);
    return;
  }
  // The server numbers the rows: they come back with their IDs.
  const QString returning = QStringLiteral(" RETURNING %1 ;").arg(names(allColumns()));
  for (qsizetype from = 0; from < count; from += kServerRowsPerStatement) {
    const qsizetype to = std::min(count, from + kServerRowsPerStatement);
    QVariantList values;
    for (qsizetype i = from; i < to; ++i) values += valuesOf(entry(i), kImported);
    db.forEachRow(insertStatement(kImported, to - from).chopped(2) + returning, values, [&](const Row& row) {
      stored(entryFrom(row, allColumns()));
      return true;
    });
  }
}

QSet<QString> addressNameKeys(Database& db) {
  QSet<QString> keys;
  const Columns columns{Entry::kAddress, Entry::kName, Entry::kRecord};
  db.forEachRow(QStringLiteral("SELECT %1 FROM メール ;").arg(names(columns)), {}, [&](const Row& row) {
    const Entry entry = entryFrom(row, columns);
    keys.insert(addressNameKey(entry.address, entry.name));
    // An entry the editor registered has its apostrophes in the record: a file holds it as stored
    // (our CSV export) or as the lists show it (a vCard, other programs).
    if (entry.record && *entry.record != u" ")
      keys.insert(addressNameKey(apostrophe::putBack(entry.address, *entry.record, 1),
                                 apostrophe::putBack(entry.name, *entry.record, 0)));
    return true;
  });
  return keys;
}

namespace {

QString exportedMembers(const QString& group) {
  return group.isEmpty()
             ? QString()
             : QStringLiteral(" AND ") + address_query::memberOf(book::columnName(book::kEntries, Entry::kKey));
}

}  // namespace

bool forEachById(Database& db, const QString& columns, const QString& condition, const QVariantList& values,
                 qint64 perPage, int idColumn, const std::function<bool(const Row&)>& visit) {
  const QString sql =
      QStringLiteral("SELECT %1 FROM メール WHERE ID > ?%2 ORDER BY ID LIMIT ? ;").arg(columns, condition);
  for (qint64 after = std::numeric_limits<qint64>::min();;) {
    qint64 read = 0;
    const bool whole = db.forEachRow(sql, QVariantList{after} + values + QVariantList{perPage}, [&](const Row& row) {
      ++read;
      after = row.value(idColumn).toLongLong();
      return visit(row);
    });
    if (!whole) return false;
    if (read < perPage) return true;
  }
}

bool forEachExported(Database& db, const QString& group, qint64 perPage,
                     const std::function<bool(const Entry&)>& visit) {
  return forEachById(db, names(allColumns()), exportedMembers(group),
                     group.isEmpty() ? QVariantList() : QVariantList{group}, perPage, Entry::kId,
                     [&visit](const Row& row) { return visit(entryFrom(row, allColumns())); });
}

qint64 countForExport(Database& db, const QString& group) {
  QVariantList values{std::numeric_limits<qint64>::min()};
  if (!group.isEmpty()) values << group;
  return db
      .openRecordset(QStringLiteral("SELECT count(*) FROM メール WHERE ID > ?%1 ;").arg(exportedMembers(group)), values)
      .Fields(0)
      .toLongLong();
}

}  // namespace entries
