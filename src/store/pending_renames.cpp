#include "store/pending_renames.h"

#include <QUuid>

#include "platform/database.h"

namespace pending_renames {

namespace {

QString tag(const QString& window, qint64 leaseEnd) { return window + QLatin1Char(' ') + QString::number(leaseEnd); }

}  // namespace

Owner::Owner() : window_(QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

void Owner::record(Database& db, const QString& oldName, const QString& newName, qint64 now) {
  Database::Transaction transaction(db);
  renew(db, now);
  db.execute(QStringLiteral("INSERT INTO コード (予備１,予備２,区分,キー) VALUES(?,?,'変換',?) ;"),
             {oldName, newName, tag_});
  transaction.commit();
  ++recorded_;
}

void Owner::renew(Database& db, qint64 now) {
  const QString renewed = tag(window_, now + kLeaseSeconds);
  if (recorded_ > 0)
    db.execute(QStringLiteral("UPDATE コード SET キー = ? WHERE 区分 = '変換' AND キー = ? ;"), {renewed, tag_});
  tag_ = renewed;
}

std::optional<std::vector<Rename>> Owner::renames(Database& db) const {
  if (recorded_ == 0) return std::vector<Rename>();
  Recordset rs = db.openRecordset(
      QStringLiteral("SELECT 予備１,予備２ FROM コード WHERE 区分 = '変換' AND キー = ? ORDER BY ID;"), {tag_});
  if (rs.RecordCount() != recorded_) return std::nullopt;
  std::vector<Rename> result;
  for (; !rs.Eof(); rs.MoveNext()) result.push_back({rs.text(0), rs.text(1)});
  return result;
}

void Owner::removeAll(Database& db) {
  if (recorded_ == 0) return;
  db.execute(QStringLiteral("DELETE FROM コード WHERE 区分 = '変換' AND キー = ? ;"), {tag_});
  recorded_ = 0;
}

void removeAbandoned(Database& db, qint64 now) {
  db.execute(QStringLiteral("DELETE FROM コード WHERE 区分 = '変換' AND (キー IS NULL OR (instr(キー, ' ') > 0 AND "
                            "CAST(substr(キー, instr(キー, ' ') + 1) AS BIGINT) < ?)) ;"),
             {now});
}

}  // namespace pending_renames
