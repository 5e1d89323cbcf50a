#include "floors.h"

#include <QFile>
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
  int stored = 0;
  {
    BareStatement insert(bare.handle(),
                         QStringLiteral("INSERT INTO メール (名前, アドレス, ふりがな, キー) VALUES (?, ?, ?, ?)"));
    for (const QStringView line : QStringView(text).split(u"\r\n", Qt::SkipEmptyParts)) {
      const QList<QStringView> fields = line.split(u',');
      if (fields.size() < 13) continue;
      insert.run({fields[0].toString(), fields[1].toString(), fields[2].toString(), fields[12].toString()});
      ++stored;
    }
  }
  bare.execute(QStringLiteral("COMMIT"));
  return stored;
}

}  // namespace bench::floors
