#pragma once
// Books in the states a failing disk or another tool leaves them in.
#include <QFile>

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
