#include "store/pending_renames.h"

#include <QUuid>
#include <QVariant>

#include "platform/database.h"

namespace pending_renames {

namespace {

QString tag(const QString& window, qint64 leaseEnd) { return window + QLatin1Char(' ') + QString::number(leaseEnd); }

// The number a tag's lease starts with, read the way the book's first program read it: digits
// after an optional sign, anything else ending it, none at all being 0.
qint64 leadingNumber(QStringView text) {
  text = text.trimmed();
  qsizetype end = (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) ? 1 : 0;
  while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') ++end;
  return text.left(end).toLongLong();
}

bool abandoned(const QVariant& key, qint64 now) {
  if (key.isNull()) return true;
  const QString tagText = key.toString();
  const qsizetype space = tagText.indexOf(QLatin1Char(' '));
  return space >= 0 && leadingNumber(QStringView(tagText).mid(space + 1)) < now;
}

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
  Database::Transaction transaction(db);
  Recordset rs = db.openRecordset(QStringLiteral("SELECT ID,キー FROM コード WHERE 区分 = '変換' ;"));
  for (; !rs.Eof(); rs.MoveNext()) {
    if (!abandoned(rs.Fields(1), now)) continue;
    if (rs.Fields(1).isNull())
      db.execute(QStringLiteral("DELETE FROM コード WHERE ID = ? AND キー IS NULL ;"), {rs.Fields(0)});
    else  // a window that renewed its lease meanwhile keeps its row
      db.execute(QStringLiteral("DELETE FROM コード WHERE ID = ? AND キー = ? ;"), {rs.Fields(0), rs.Fields(1)});
  }
  transaction.commit();
}

}  // namespace pending_renames
