#include "store/book.h"

#include <QFile>
#include <QFileInfo>

#include "platform/database.h"
#include "store/settings.h"

namespace book {

namespace {

// Column names are the ones every window's statements use; counters never reuse a number.
const char* const kSchema[] = {
    "CREATE TABLE メール (ID INTEGER PRIMARY KEY AUTOINCREMENT, 名前 TEXT, アドレス TEXT, "
    "ふりがな TEXT, キー TEXT, 予備１ TEXT, 予備２ TEXT)",
    "CREATE TABLE クローン (ID INTEGER, ID2 INTEGER, 名前 TEXT, アドレス TEXT)",
    "CREATE TABLE パラメータ (コード TEXT UNIQUE, 値 TEXT)",
    "CREATE TABLE コード (ID INTEGER PRIMARY KEY AUTOINCREMENT, 区分 TEXT, キー TEXT, 予備１ TEXT, "
    "予備２ TEXT)",
    "CREATE TABLE 名簿 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 姓 TEXT, 名 TEXT, 携帯電話 TEXT, "
    "サークルネーム TEXT, 郵便番号 TEXT, ＴＥＬ TEXT, ＦＡＸ TEXT, 住所１ TEXT, 住所２ TEXT, "
    "配偶者フラグ BOOLEAN DEFAULT 0, メール TEXT, 携帯メール TEXT, ふりがな TEXT)",
    // The list leaves out selected entries and the duplicate check groups by address.
    "CREATE INDEX クローン_ID2 ON クローン (ID2)",
    "CREATE INDEX メール_アドレス ON メール (アドレス)",
    "CREATE INDEX コード_区分 ON コード (区分)",
};

void createTables(Database& db) {
  Database::Transaction transaction(db);
  for (const char* sql : kSchema) db.execute(QString::fromUtf8(sql));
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

}  // namespace book
