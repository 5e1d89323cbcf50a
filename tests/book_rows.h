#pragma once
// A book's content as text, to compare two files that hold the same book in different bytes.
#include <QStringList>

#include "platform/database.h"

inline QStringList bookRows(const QString& path) {
  Database db;
  if (db.open(path, bookFilePassword()) != Database::OpenError::None) return {QStringLiteral("(not a book)")};
  QStringList rows;
  for (const char* table : {"メール", "クローン", "パラメータ", "コード", "名簿"}) {
    Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QString::fromUtf8(table)));
    for (; !rs.Eof(); rs.MoveNext()) {
      QStringList cells{QString::fromUtf8(table)};
      for (int i = 0; i < rs.FieldCount(); ++i) cells << rs.text(i);
      rows << cells.join(QLatin1Char('|'));
    }
  }
  return rows;
}
