#include "store/book.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <vector>

#include "platform/database.h"
#include "store/settings.h"

namespace book {

// Column names are the ones every window's statements use; counters never reuse a number.
const std::vector<Table>& tables() {
  static const std::vector<Table> kTables = {
      {kEntries,
       {"ID INTEGER PRIMARY KEY AUTOINCREMENT", "名前 TEXT", "アドレス TEXT", "ふりがな TEXT", "キー TEXT",
        "予備１ TEXT", "予備２ TEXT"}},
      {"クローン", {"ID INTEGER", "ID2 INTEGER", "名前 TEXT", "アドレス TEXT"}},
      {"パラメータ", {"コード TEXT UNIQUE", "値 TEXT"}},
      {"コード", {"ID INTEGER PRIMARY KEY AUTOINCREMENT", "区分 TEXT", "キー TEXT", "予備１ TEXT", "予備２ TEXT"}},
      {kRoster,
       {"ID INTEGER PRIMARY KEY AUTOINCREMENT", "姓 TEXT", "名 TEXT", "携帯電話 TEXT", "サークルネーム TEXT",
        "郵便番号 TEXT", "ＴＥＬ TEXT", "ＦＡＸ TEXT", "住所１ TEXT", "住所２ TEXT", "配偶者フラグ BOOLEAN DEFAULT 0",
        "メール TEXT", "携帯メール TEXT", "ふりがな TEXT"}},
      // Who made each step (an installation's ID), what it was, and whether it is undone now.
      {kUndoSteps, {"ID INTEGER PRIMARY KEY AUTOINCREMENT", "作成者 TEXT", "内容 TEXT", "取消済 INTEGER"}, false},
      // A row of 表 as it was before the step and after it (row images, Null where it was not), or
      // the entries 行 to 終 an import added, known by their digest.
      {kUndoRows, {"手順 INTEGER", "表 TEXT", "行 INTEGER", "終 INTEGER", "前 TEXT", "後 TEXT"}, false},
  };
  return kTables;
}

QString columnName(const char* definition) { return QString::fromUtf8(definition).section(QLatin1Char(' '), 0, 0); }

namespace {

const Table& table(const char* name) {
  return *std::ranges::find_if(tables(), [name](const Table& table) { return qstrcmp(table.name, name) == 0; });
}

}  // namespace

QString columnName(const char* table, int index) { return columnName(book::table(table).columns.at(size_t(index))); }

QString columnNames(const char* table, const std::vector<int>& indexes) {
  QStringList names;
  for (const int index : indexes) names << columnName(table, index);
  return names.join(u',');
}

// The list leaves out selected entries and the duplicate check groups by address without case.
const std::vector<const char*>& indexes() {
  static const std::vector<const char*> kIndexes = {
      "CREATE INDEX IF NOT EXISTS クローン_ID2 ON クローン (ID2)",
      "CREATE INDEX IF NOT EXISTS メール_アドレス ON メール (アドレス)",
      "CREATE INDEX IF NOT EXISTS メール_小文字アドレス ON メール (lower(アドレス))",
      "CREATE INDEX IF NOT EXISTS コード_区分 ON コード (区分)",
      "CREATE INDEX IF NOT EXISTS 取消行_手順 ON 取消行 (手順)",
  };
  return kIndexes;
}

namespace {

// CREATE INDEX IF NOT EXISTS <name> ON <table> …
QString indexName(const QString& statement) { return statement.section(u' ', 5, 5); }
QString indexedTable(const QString& statement) { return statement.section(u' ', 7, 7); }

bool indexExists(Database& db, const QString& statement) { return db.hasIndex(indexName(statement)); }

// A book of an earlier version may lack the table of an index: an upgrade step makes it later.
bool tableExists(Database& db, const QString& statement) { return !db.columns(indexedTable(statement)).isEmpty(); }

// The statements of the indexes on the entries.
std::vector<QString> addressIndexes() {
  std::vector<QString> statements;
  for (const char* sql : indexes())
    if (const QString statement = QString::fromUtf8(sql); indexedTable(statement) == u"メール")
      statements.push_back(statement);
  return statements;
}

void createIndexes(Database& db) {
  for (const char* sql : indexes())
    if (const QString statement = QString::fromUtf8(sql); tableExists(db, statement)) db.execute(statement);
}

QString createStatement(const Table& table) {
  QStringList columns;
  for (const char* column : table.columns) columns << QString::fromUtf8(column);
  return QStringLiteral("CREATE TABLE %1 (%2)").arg(QString::fromUtf8(table.name), columns.join(QStringLiteral(", ")));
}

int versionOf(Database& db) { return db.schemaVersion().value_or(kFirstServerVersion); }

void stampVersion(Database& db) { db.setSchemaVersion(kVersion); }

// A book marked older than its tables (its version set back by hand) keeps those it has.
void createJournal(Database& db) {
  for (const Table& table : tables())
    if (!table.essential && db.columns(QString::fromUtf8(table.name)).isEmpty()) db.execute(createStatement(table));
  createIndexes(db);
}

// Step n brings a book of version n to version n + 1.
using Step = void (*)(Database& db);
const std::array<Step, kVersion>& steps() {
  static const std::array<Step, kVersion> kSteps = {
      // The first release made no index of the addresses in lower case.
      createIndexes,
      createJournal,
  };
  return kSteps;
}

void createTables(Database& db) {
  Database::Transaction transaction(db);
  for (const Table& table : tables()) db.execute(createStatement(table));
  createIndexes(db);
  stampVersion(db);
  settings::insert(db, settings::kTopX, QString::number(kFirstLeft));
  settings::insert(db, settings::kTopY, QString::number(kFirstTop));
  transaction.commit();
}

}  // namespace

void create(const QString& path, const QString& filePassword) {
  if (QFileInfo::exists(path)) throw DbError(QStringLiteral("file exists: ") + path);
  const QString building = path + QStringLiteral(".new");
  QFile::remove(building);
  try {
    Database::createFile(building, filePassword);
    Database db;
    if (db.open(building, filePassword) != Database::OpenError::None)
      throw DbError(QStringLiteral("cannot open the new book ") + building);
    createTables(db);
    db.close();
  } catch (...) {
    QFile::remove(building);
    throw;
  }
  if (!QFile::rename(building, path)) {
    QFile::remove(building);
    throw DbError(QStringLiteral("cannot rename the new book to ") + path);
  }
}

QString newerVersion(int version) {
  if (version <= kVersion) return QString();
  return QStringLiteral(
             "このアドレス帳は、新しい版の Nubrelo で作られたか更新されたため、この版では開けません"
             "（形式 %1、この版は %2 まで）。新しい版の Nubrelo で開いてください。")
      .arg(version)
      .arg(kVersion);
}

QString newerVersion(Database& db) { return newerVersion(versionOf(db)); }

bool isOlder(Database& db) { return versionOf(db) < kVersion; }

QString upgrade(Database& db) {
  try {
    const int from = versionOf(db);
    if (from >= kVersion) return QString();
    const Database::LargeSorts largeSorts(db);
    Database::Transaction transaction(db);
    for (int version = std::max(from, 0); version < kVersion; ++version) steps()[size_t(version)](db);
    stampVersion(db);
    transaction.commit();
    return QString();
  } catch (const DbError& error) {
    return error.message();
  }
}

QString addMissingIndexes(Database& db) {
  // Read first: a book that has them all (the usual start) takes no write lock, so a start never
  // waits for another program writing to it.
  std::vector<QString> missing;
  for (const char* sql : indexes()) {
    if (const QString statement = QString::fromUtf8(sql); !indexExists(db, statement) && tableExists(db, statement))
      missing.push_back(statement);
  }
  if (missing.empty()) return QString();
  try {
    const Database::LargeSorts largeSorts(db);
    Database::Transaction transaction(db);
    for (const QString& statement : missing) db.execute(statement);
    transaction.commit();
    return QString();
  } catch (const DbError& error) {
    return error.message();
  }
}

void dropAddressIndexes(Database& db) {
  for (const QString& statement : addressIndexes())
    db.execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(indexName(statement)));
}

bool hasAddressIndexes(Database& db) {
  return std::ranges::any_of(addressIndexes(), [&db](const QString& statement) { return indexExists(db, statement); });
}

QString missingPart(Database& db) {
  for (const Table& table : tables()) {
    if (!table.essential) continue;
    const QString name = QString::fromUtf8(table.name);
    const QStringList present = db.columns(name);
    if (present.isEmpty()) return QStringLiteral("表「%1」がありません。").arg(name);
    for (const char* column : table.columns)
      if (!present.contains(columnName(column), Qt::CaseInsensitive))
        return QStringLiteral("表「%1」に列「%2」がありません。").arg(name, columnName(column));
  }
  return QString();
}

QString problem(Database& db, Check depth) {
  if (const QString damage = db.damage(depth); !damage.isEmpty())
    return QStringLiteral("ファイルが壊れています（%1）。").arg(damage);
  return missingPart(db);
}

bool repairIndexes(Database& db) {
  if (problem(db, Check::Thorough).isEmpty() || !problem(db, Check::Quick).isEmpty()) return false;
  {
    const Database::LargeSorts largeSorts(db);
    Database::Transaction transaction(db);
    db.execute(QStringLiteral("REINDEX"));
    transaction.commit();
  }
  return problem(db, Check::Thorough).isEmpty();
}

}  // namespace book
