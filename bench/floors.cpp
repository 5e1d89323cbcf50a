#include "floors.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>
#include <QStringView>

#include "bare_sqlite.h"

namespace bench::floors {

int selectionRows(BareConnection& bare) {
  return bare.readAll(QStringLiteral(
      "SELECT メール.名前, メール.アドレス, クローン.ID2 FROM クローン JOIN メール ON メール.ID = クローン.ID2 "
      "ORDER BY クローン.ID"));
}

int renameGroup(BareConnection& bare, const QString& from, const QString& to) {
  bare.execute(QStringLiteral("BEGIN IMMEDIATE"));
  // The keys as they were, so that the rename can be undone.
  BareStatement keep(bare.handle(), QStringLiteral("INSERT INTO 取消行 (手順, 表, 行, 前) SELECT 0, 'キー', ID, キー "
                                                   "FROM メール WHERE instr('/' || キー, '/' || ?1 || '/') > 0"));
  keep.run({from});
  BareStatement update(
      bare.handle(),
      QStringLiteral("UPDATE メール SET キー = substr(replace('/' || キー, '/' || ?1 || '/', '/' || ?2 || '/'), 2) "
                     "WHERE instr('/' || キー, '/' || ?1 || '/') > 0"));
  update.run({from, to});
  const int changed = bare.changes();
  bare.execute(QStringLiteral("COMMIT"));
  return changed;
}

int importLines(BareConnection& bare, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  const QString text = QStringDecoder("CP932").decode(file.readAll());
  bare.execute(QStringLiteral("BEGIN IMMEDIATE"));
  // Many rows go in quicker without the address indexes, made again once after them.
  bare.execute(QStringLiteral("DROP INDEX IF EXISTS メール_アドレス"));
  bare.execute(QStringLiteral("DROP INDEX IF EXISTS メール_小文字アドレス"));
  // A line whose address (letter case aside) and name the book or an earlier line holds is left
  // out, as the import does by default.
  QSet<QString> known;
  const auto keyOf = [](QStringView address, QStringView name) {
    return address.toString().toLower() + QChar(0x1F) + name.toString();
  };
  {
    BareStatement select(bare.handle(), QStringLiteral("SELECT アドレス, 名前 FROM メール"));
    while (select.step()) known.insert(keyOf(select.text(0), select.text(1)));
  }
  int stored = 0;
  {
    BareStatement insert(bare.handle(),
                         QStringLiteral("INSERT INTO メール (名前, アドレス, ふりがな, キー) VALUES (?, ?, ?, ?)"));
    for (const QStringView line : QStringView(text).split(u"\r\n", Qt::SkipEmptyParts)) {
      const QList<QStringView> fields = line.split(u',');
      if (fields.size() < 13) continue;
      const qsizetype before = known.size();
      known.insert(keyOf(fields[1], fields[0]));
      if (known.size() == before) continue;
      // The first group column as a membership key, as the import maps it.
      const QString group = fields[12].toString();
      insert.run({fields[0].toString(), fields[1].toString(), fields[2].toString(),
                  group.isEmpty() ? QStringLiteral(" ") : group + QLatin1Char('/')});
      ++stored;
    }
  }
  bare.execute(QStringLiteral("CREATE INDEX メール_アドレス ON メール (アドレス)"));
  bare.execute(QStringLiteral("CREATE INDEX メール_小文字アドレス ON メール (lower(アドレス))"));
  bare.execute(QStringLiteral("COMMIT"));
  return stored;
}

QByteArray entriesDigest(BareConnection& bare) {
  QCryptographicHash digest(QCryptographicHash::Sha256);
  BareStatement select(bare.handle(), QStringLiteral("SELECT 名前, アドレス, ふりがな, キー FROM メール ORDER BY ID"));
  while (select.step())
    for (int column = 0; column < 4; ++column) digest.addData((select.text(column) + QChar(0x1F)).toUtf8());
  return digest.result();
}

}  // namespace bench::floors
