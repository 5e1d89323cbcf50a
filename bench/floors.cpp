#include "floors.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <numeric>
#include <vector>

#include "bare_sqlite.h"
#include "platform/jet_like.h"

namespace bench::floors {

namespace {

const QString kNotSelected = QStringLiteral(
    "SELECT ID, 名前, アドレス, ふりがな, キー, 予備２ FROM メール WHERE ID NOT IN (SELECT ID2 FROM クローン)");

struct Row {
  QString name, address, reading;  // folded sort keys
  QString shownName, shownAddress;
  qint64 id;
};

}  // namespace

Filter everyEntry() { return {}; }
Filter group(const QString& name) { return {QStringLiteral("instr('/' || キー, '/' || ?1 || '/') > 0"), name}; }
Filter noGroup() { return {QStringLiteral("(キー IS NULL OR trim(キー) = '')"), QString()}; }
Filter search(const QString& text) {
  return {QStringLiteral("(jet_like('*' || ?1 || '*', 名前) OR jet_like('*' || ?1 || '*', アドレス) OR "
                         "jet_like('*' || ?1 || '*', ふりがな))"),
          text};
}

int sortedList(BareConnection& bare, const Filter& filter) {
  QString sql = kNotSelected;
  if (!filter.condition.isEmpty()) sql += QStringLiteral(" AND ") + filter.condition;
  BareStatement select(bare.handle(), sql);
  if (!filter.value.isEmpty()) select.bind({filter.value});
  std::vector<Row> rows;
  while (select.step()) {
    const QString name = select.text(1), address = select.text(2);
    rows.push_back(
        {jet::fold(name), jet::fold(address), jet::fold(select.text(3)), name, address, select.text(0).toLongLong()});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    if (const int c = QStringView(a.reading).compare(QStringView(b.reading))) return c < 0;
    if (const int c = QStringView(a.name).compare(QStringView(b.name))) return c < 0;
    return QStringView(a.address).compare(QStringView(b.address)) < 0;
  });
  return int(rows.size());
}

int duplicates(BareConnection& bare) {
  return bare.readAll(
      QStringLiteral("SELECT ID, 名前, アドレス, ふりがな, キー, 予備２ FROM メール WHERE lower(アドレス) IN "
                     "(SELECT lower(アドレス) FROM メール GROUP BY lower(アドレス) HAVING count(*) > 1) ORDER BY "
                     "lower(アドレス), ID"));
}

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
