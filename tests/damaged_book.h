#pragma once
// Books in the states a failing disk or another tool leaves them in.
#include <QFile>
#include <sqlite3.h>

#include "platform/database.h"

// Adds count entries in one transaction.
inline void addEntries(const QString& path, int count) {
  Database db;
  if (db.open(path, bookFilePassword()) != Database::OpenError::None) return;
  Database::Transaction transaction(db);
  for (int i = 0; i < count; ++i)
    db.execute(
        QStringLiteral("INSERT INTO メール (名前,アドレス,ふりがな,キー) VALUES (?,?,?,' ')"),
        {QStringLiteral("名前%1").arg(i), QStringLiteral("a%1@example.jp").arg(i), QStringLiteral("なまえ%1").arg(i)});
  transaction.commit();
}

// Zeroes three pages in the middle of the file, as a failing disk would.
inline void zeroMiddlePages(const QString& path) {
  constexpr qint64 kPage = 4096;
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) return;
  const qint64 pages = file.size() / kPage;
  file.seek(pages / 2 * kPage);
  file.write(QByteArray(3 * kPage, '\0'));
}

// Stores an entry through a connection whose lower() is not the engine's, as a tool with text
// functions of its own would: the index on lower(アドレス) then disagrees with its table, while
// every page still reads and the quick check passes.
inline void damageAddressIndex(const QString& path) {
  sqlite3* handle = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_create_function(
        handle, "lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
        [](sqlite3_context* context, int, sqlite3_value** values) { sqlite3_result_value(context, values[0]); },
        nullptr, nullptr);
    sqlite3_exec(handle,
                 "INSERT INTO メール (名前,アドレス,ふりがな,キー) VALUES ('別名','Upper@Example.JP','べつめい',' ')",
                 nullptr, nullptr, nullptr);
  }
  sqlite3_close(handle);
}
