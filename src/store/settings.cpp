#include "store/settings.h"

#include "platform/database.h"

namespace settings {

std::optional<QString> read(Database& db, const QString& code) {
  Recordset rs = db.openRecordset(QStringLiteral("SELECT 値 FROM パラメータ WHERE コード = ? ;"), {code});
  if (rs.Eof()) return std::nullopt;
  return rs.text(0);
}

void insert(Database& db, const QString& code, const QString& value) {
  db.execute(QStringLiteral("INSERT INTO パラメータ (コード,値) VALUES(?,?) ;"), {code, value});
}

void update(Database& db, const QString& code, const QString& value) {
  db.execute(QStringLiteral("UPDATE パラメータ SET 値 = ? WHERE コード = ? ;"), {value, code});
}

void replace(Database& db, const QString& code, const QString& value) {
  Database::Transaction transaction(db);
  db.execute(QStringLiteral("DELETE FROM パラメータ WHERE コード = ? ;"), {code});
  if (!value.isEmpty()) insert(db, code, value);
  transaction.commit();
}

}  // namespace settings
