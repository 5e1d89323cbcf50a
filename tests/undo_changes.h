#pragma once
// The changes the windows journal, made the way they make them (editor, settings window, import),
// on a small book, for the undo tests of either engine.
#include <QStringList>
#include <QtTest>
#include <functional>

#include "csv_import/import_run.h"
#include "platform/database.h"
#include "store/book.h"
#include "store/entries.h"
#include "store/groups.h"
#include "store/membership_key.h"
#include "store/roster.h"
#include "store/undo_journal.h"

namespace undo_changes {
using Change = void (*)(Database&);
}
Q_DECLARE_METATYPE(undo_changes::Change)

namespace undo_changes {

// Three entries, the first with a roster row, in the groups 友人 and 仕事.
inline void fill(Database& db) {
  Database::Transaction transaction(db);
  const QString rosterId = roster::insert(db, {QStringLiteral("山田"), QStringLiteral("太郎"), QStringLiteral(" "),
                                               QStringLiteral("備考"), QStringLiteral(" "), QStringLiteral("03-1"),
                                               QStringLiteral(" "), QStringLiteral("東京都"), QStringLiteral(" ")});
  const qint64 first =
      entries::insert(db, entries::edited(QStringLiteral("山田 太郎"), QStringLiteral("taro@example.jp"),
                                          QStringLiteral("やまだ"), QStringLiteral("友人/"), QStringLiteral(" ")));
  entries::setRosterLink(db, first, rosterId);
  entries::insert(db, entries::edited(QStringLiteral("O"), QStringLiteral("o@example.jp"), QStringLiteral("おー"),
                                      QStringLiteral("仕事/友人/"), QStringLiteral("0")));
  entries::insert(db, entries::edited(QStringLiteral("鈴木"), QStringLiteral("suzuki@example.jp"),
                                      QStringLiteral("すずき"), QStringLiteral("仕事/"), QStringLiteral(" ")));
  groups::replaceAll(db, {QStringLiteral("友人"), QStringLiteral("仕事")});
  transaction.commit();
}

inline qint64 firstEntry(Database& db) {
  return db.openRecordset(QStringLiteral("SELECT min(ID) FROM メール")).Fields(0).toLongLong();
}

inline DetailRecord::Details details(const QString& family) {
  DetailRecord::Details details;
  details.fill(QStringLiteral(" "));
  details[DetailRecord::kFamily] = family;
  return details;
}

// One change in its transaction, journaled as its window journals it.
inline void change(Database& db, const QString& what, const std::function<void(undo_journal::Recording&)>& make) {
  Database::Transaction transaction(db);
  undo_journal::Recording journal(db, what);
  make(journal);
  journal.save();
  transaction.commit();
}

inline void registerEntry(Database& db) {
  change(db, QStringLiteral("登録"), [&](undo_journal::Recording& journal) {
    journal.watchNewRows(book::kEntries);
    journal.watchNewRows(book::kRoster);
    const qint64 id =
        entries::insert(db, entries::edited(QStringLiteral("新人"), QStringLiteral("new@example.jp"),
                                            QStringLiteral("しんじん"), QStringLiteral("友人/"), QStringLiteral(" ")));
    entries::setRosterLink(db, id, roster::insert(db, details(QStringLiteral("新"))));
  });
}

inline void editEntry(Database& db, const QString& name = QStringLiteral("山田 次郎")) {
  const qint64 id = firstEntry(db);
  const QString rosterId = entries::byId(db, id)->rosterLink.value();
  change(db, QStringLiteral("編集"), [&](undo_journal::Recording& journal) {
    journal.watchRow(book::kEntries, id);
    journal.watchRow(book::kRoster, rosterId);
    journal.watchNewRows(book::kEntries);
    journal.watchNewRows(book::kRoster);
    entries::update(db, id,
                    entries::edited(name, QStringLiteral("jiro@example.jp"), QStringLiteral("やまだ"),
                                    QStringLiteral("仕事/"), QStringLiteral(" ")));
    roster::update(db, rosterId, details(QStringLiteral("山田家")));
  });
}

inline void deleteEntry(Database& db) {
  const qint64 id = firstEntry(db);
  change(db, QStringLiteral("削除"), [&](undo_journal::Recording& journal) {
    journal.watchRow(book::kEntries, id);
    entries::remove(db, id);
  });
}

// The settings window's "Ｏ Ｋ": the keys rewritten, then the list written anew.
inline void editGroups(Database& db, const QString& oldName, const QString& newName, const QStringList& list) {
  change(db, QStringLiteral("グループの変更"), [&](undo_journal::Recording& journal) {
    journal.watchGroups();
    if (!oldName.isEmpty()) {
      journal.keysRewritten(entries::renameInKeys(db, oldName, newName));
    }
    groups::replaceAll(db, list);
  });
}

inline void renameGroup(Database& db) {
  editGroups(db, QStringLiteral("友人"), QStringLiteral("親友"), {QStringLiteral("親友"), QStringLiteral("仕事")});
}
inline void deleteGroup(Database& db) { editGroups(db, QStringLiteral("仕事"), QString(), {QStringLiteral("友人")}); }
inline void addGroup(Database& db) {
  editGroups(db, QString(), QString(), {QStringLiteral("友人"), QStringLiteral("仕事"), QStringLiteral("家族")});
}

// Five lines in batches of two: a new group, and a line with details.
inline void importEntries(Database& db) {
  std::vector<import_run::NewEntry> lines;
  for (int i = 0; i < 5; ++i) {
    import_run::NewEntry line;
    line.line = i + 1;
    line.name = QStringLiteral("取込%1").arg(i);
    line.address = QStringLiteral("import%1@example.jp").arg(i);
    line.reading = QStringLiteral(" ");
    line.groups = {i % 2 ? QStringLiteral("取引先") : QStringLiteral("友人")};
    line.key = membership_key::build(line.groups);
    if (i == 3) line.details = {QStringLiteral("取込")};
    lines.push_back(line);
  }
  import_run::store(db, lines, 2);
}

// The rows a step may change, in a fixed order.
inline QStringList bookRows(Database& db) {
  QStringList rows;
  for (const char* table : {book::kEntries, book::kRoster, book::kGroups}) {
    for (Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(QString::fromUtf8(table)));
         !rs.Eof(); rs.MoveNext()) {
      QStringList cells{QString::fromUtf8(table)};
      for (int i = 0; i < rs.FieldCount(); ++i) cells << (rs.Fields(i).isNull() ? QStringLiteral("NULL") : rs.text(i));
      rows << cells.join(u'|');
    }
  }
  return rows;
}

// Every kind of change, by the name its step shows.
inline void addKinds() {
  QTest::addColumn<Change>("change");
  QTest::addColumn<QString>("what");
  QTest::newRow("register") << Change(registerEntry) << "登録";
  QTest::newRow("edit") << Change([](Database& db) { editEntry(db); }) << "編集";
  QTest::newRow("delete") << Change(deleteEntry) << "削除";
  QTest::newRow("group add") << Change(addGroup) << "グループの変更";
  QTest::newRow("group rename") << Change(renameGroup) << "グループの変更";
  QTest::newRow("group delete") << Change(deleteGroup) << "グループの変更";
  QTest::newRow("import") << Change(importEntries) << "インポート";
}

// Undo puts back every row the change touched exactly, redo makes it again, and so on; the book
// ends as it began.
inline void undoAndRedoRestore(Database& db, Change change, const QString& what) {
  const QStringList before = bookRows(db);
  change(db);
  const QStringList after = bookRows(db);
  QVERIFY(after != before);
  QCOMPARE(undo_journal::undo(db).done, what);
  QCOMPARE(bookRows(db), before);
  QCOMPARE(undo_journal::redo(db).done, what);
  QCOMPARE(bookRows(db), after);
  QCOMPARE(undo_journal::undo(db).done, what);
  QCOMPARE(bookRows(db), before);
  // The step was the only one left to take back.
  QCOMPARE(undo_journal::undo(db).done, QString());
  QCOMPARE(bookRows(db), before);
}

}  // namespace undo_changes
