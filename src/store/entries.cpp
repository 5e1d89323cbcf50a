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

QVariantList values(const Fields& fields) {
  return {fields.name, fields.address, fields.reading, fields.record, fields.key};
}

using ImportedRow = std::function<QVariantList(qsizetype)>;
// A server book takes many rows to a statement: one round trip instead of one per row.
constexpr qsizetype kServerRowsPerStatement = 100;

// One INSERT of several rows.
QString importStatement(qsizetype rows) {
  QString sql = QStringLiteral("INSERT INTO メール (名前,アドレス,ふりがな,キー,予備１) VALUES (?,?,?,?,?)");
  for (qsizetype i = 1; i < rows; ++i) sql += QStringLiteral(",(?,?,?,?,?)");
  return sql + QStringLiteral(" ;");
}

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
void insertOneByOne(Database& db, qsizetype count, const ImportedRow& row) {
  const qint64 firstId = nextId(db);
  std::vector<qsizetype> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  if (book::hasAddressIndexes(db)) {
    std::vector<QString> addresses;
    addresses.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) addresses.push_back(row(i)[1].toString());
    std::ranges::sort(order, [&](qsizetype a, qsizetype b) { return addresses[size_t(a)] < addresses[size_t(b)]; });
  }
  const QString sql =
      QStringLiteral("INSERT INTO メール (ID,名前,アドレス,ふりがな,キー,予備１) VALUES (?,?,?,?,?,?) ;");
  for (const qsizetype i : order) {
    QVariantList values{firstId + i};
    values += row(i);
    db.execute(sql, values);
  }
}

struct NewKey {
  QVariant id;
  QString key;
};

// Entries whose key holds text anywhere (compared as text, not as a pattern), with their keys.
std::vector<NewKey> keysHolding(Database& db, const QString& text) {
  std::vector<NewKey> keys;
  db.forEachRow(QStringLiteral("SELECT ID,キー FROM メール WHERE instr(キー, ?) > 0 ;"), {text},
                [&keys](const Row& row) {
                  keys.push_back({row.value(0), row.text(1)});
                  return true;
                });
  return keys;
}

// Gives each entry its new key, many to a statement: a rename of a large group on a server book
// waits for a few statements instead of one per entry.
void setKeys(Database& db, const std::vector<NewKey>& keys) {
  constexpr size_t kRowsPerStatement = 100;
  for (size_t from = 0; from < keys.size(); from += kRowsPerStatement) {
    const size_t to = std::min(keys.size(), from + kRowsPerStatement);
    QStringList rows;
    QVariantList values;
    for (size_t i = from; i < to; ++i) {
      rows << QStringLiteral("(CAST(? AS BIGINT),?)");
      values << keys[i].id << keys[i].key;
    }
    // Both engines name the columns of a VALUES list column1, column2, ….
    db.execute(QStringLiteral("UPDATE メール SET キー = v.column2 FROM (VALUES %1) AS v WHERE メール.ID = v.column1 ;")
                   .arg(rows.join(u',')),
               values);
  }
}

}  // namespace

qint64 insert(Database& db, const Fields& fields) {
  db.execute(QStringLiteral("INSERT INTO メール (名前,アドレス,ふりがな,予備２,キー) VALUES (?,?,?,?,?)"),
             values(fields));
  return db.lastInsertRowId();
}

void update(Database& db, const QVariant& id, const Fields& fields) {
  db.execute(QStringLiteral("UPDATE メール SET 名前 = ?,アドレス = ?,ふりがな = ?,予備２ = ?,キー = ? WHERE ID = ?"),
             values(fields) << id);
}

void remove(Database& db, const QVariant& id) { db.execute(QStringLiteral("DELETE FROM メール WHERE ID = ?"), {id}); }

Recordset byId(Database& db, const QVariant& id) {
  return db.openRecordset(
      QStringLiteral("SELECT ID,名前,アドレス,ふりがな,キー,予備１,予備２ FROM メール WHERE ID = ?"), {id});
}

void setRosterLink(Database& db, const QVariant& id, const QString& rosterId) {
  db.execute(QStringLiteral("UPDATE メール SET 予備１ = ? WHERE ID = ?"), {rosterId, id});
}

qint64 count(Database& db) {
  return db.openRecordset(QStringLiteral("SELECT count(*) FROM メール ;")).Fields(0).toLongLong();
}

Recordset keys(Database& db) { return db.openRecordset(QStringLiteral("SELECT キー FROM メール ;")); }

void renameInKeys(Database& db, const QString& oldName, const QString& newName) {
  if (!db.runsProgramFunctions()) {
    std::vector<NewKey> keys = keysHolding(db, oldName);
    std::erase_if(keys, [&](NewKey& held) {
      const QString rewritten = membership_key::rewrite(held.key, oldName, newName);
      if (rewritten == held.key) return true;
      held.key = rewritten;
      return false;
    });
    setKeys(db, keys);
    return;
  }
  // The engine rewrites each key as it reads it, in one statement.
  db.defineTextFunction("rewritten_key", 3,
                        [](const QStringList& key) { return membership_key::rewrite(key[0], key[1], key[2]); });
  db.execute(QStringLiteral("UPDATE メール SET キー = rewritten_key(キー, ?1, ?2) "
                            "WHERE instr(キー, ?1) > 0 AND rewritten_key(キー, ?1, ?2) <> キー ;"),
             {oldName, newName});
}

void insertImported(Database& db, qsizetype count, const ImportedRow& row) {
  if (!db.prefersManyRowsPerStatement()) {
    insertOneByOne(db, count, row);
    return;
  }
  for (qsizetype from = 0; from < count; from += kServerRowsPerStatement) {
    const qsizetype to = std::min(count, from + kServerRowsPerStatement);
    QVariantList values;
    for (qsizetype i = from; i < to; ++i) values += row(i);
    db.execute(importStatement(to - from), values);
  }
}

QSet<QString> addressNameKeys(Database& db) {
  QSet<QString> keys;
  db.forEachRow(QStringLiteral("SELECT アドレス,名前,予備２ FROM メール ;"), {}, [&keys](const Row& row) {
    const QString address = row.text(0);
    const QString name = row.text(1);
    keys.insert(addressNameKey(address, name));
    // An entry the editor registered has its apostrophes in the record: a file holds it as stored
    // (our CSV export) or as the lists show it (a vCard, other programs).
    if (const QVariant record = row.value(2); !record.isNull() && record.toString() != u" ")
      keys.insert(addressNameKey(apostrophe::aprest(address, record.toString(), 1),
                                 apostrophe::aprest(name, record.toString(), 0)));
    return true;
  });
  return keys;
}

namespace {

QString exportedMembers(const QString& group) {
  return group.isEmpty() ? QString() : QStringLiteral(" AND ") + address_query::memberOf(QStringLiteral("キー"));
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

bool forEachExported(Database& db, const QString& group, qint64 perPage, const std::function<bool(const Row&)>& visit) {
  return forEachById(db, QStringLiteral("名前,アドレス,ふりがな,キー,予備１,ID,予備２"), exportedMembers(group),
                     group.isEmpty() ? QVariantList() : QVariantList{group}, perPage, 5, visit);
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
