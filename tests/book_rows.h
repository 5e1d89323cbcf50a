#pragma once
// A book's content as text, to compare two files that hold the same book in different bytes or a
// book with what a test expects, and entries to put in one.
#include <QStringList>
#include <QVariant>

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

// Each row's first fields of the book, joined by "|".
inline QStringList query(Database& book, const QString& sql, int fields = 1) {
  QStringList rows;
  for (Recordset rs = book.openRecordset(sql); !rs.Eof(); rs.MoveNext()) {
    QStringList texts;
    for (int i = 0; i < fields; ++i) texts << rs.text(i);
    rows << texts.join(u'|');
  }
  return rows;
}

// Name, address, reading and key of each entry of the book, in ID order.
inline QStringList storedEntries(Database& book) {
  return query(book, QStringLiteral("SELECT 名前,アドレス,ふりがな,キー FROM メール ORDER BY ID"), 4);
}

// The group list of the book, in its order.
inline QStringList storedGroups(Database& book) {
  return query(book, QStringLiteral("SELECT キー FROM コード WHERE 区分 = 'メール' ORDER BY ID"));
}

// An entry as a test writes it into a book; nullptr stands for Null.
struct Entry {
  const char* name;
  const char* address;
  const char* reading;
  const char* key;
  const char* record = nullptr;  // 予備２; Null for an imported entry
  const char* link = nullptr;    // 予備１, the roster row
};

inline void insertEntry(Database& db, const Entry& e) {
  const auto text = [](const char* value) { return value ? QVariant(QString::fromUtf8(value)) : QVariant(); };
  db.execute(QStringLiteral("INSERT INTO メール (名前,アドレス,ふりがな,キー,予備１,予備２) VALUES (?,?,?,?,?,?)"),
             {text(e.name), text(e.address), text(e.reading), text(e.key), text(e.link), text(e.record)});
}
