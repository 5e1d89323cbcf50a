#include <QCheckBox>
#include <QComboBox>
#include <QProgressDialog>
#include <QTabBar>
#include <QtTest>
#include <functional>
#include <stdexcept>

#include "platform/controls.h"
#include "platform/database.h"
#include "platform/ui_seams.h"
#include "platform/wait_notice.h"
#include "test_home.h"

namespace {

// What a row of a table does: fail in some way, or open a dialog through the windows' seams.
using Action = std::function<void()>;

QWidget* findTopLevel(const QString& name) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == name) return widget;
  return nullptr;
}

}  // namespace

Q_DECLARE_METATYPE(Action)

class TestUiSeams : public QObject {
  Q_OBJECT

 private slots:
  void everyFailureIsShownNotFatal_data() {
    QTest::addColumn<Action>("failure");
    QTest::addColumn<QString>("shown");
    QTest::newRow("refused statement") << Action([] { throw DbError(QStringLiteral("disk I/O error")); })
                                       << QStringLiteral("アドレス帳の読み書きに失敗しました。\ndisk I/O error");
    QTest::newRow("library failure") << Action([] { throw std::runtime_error("libsodium could not start"); })
                                     << QStringLiteral("処理を完了できませんでした。\nlibsodium could not start");
    QTest::newRow("anything else") << Action([] { throw 42; })
                                   << QStringLiteral("予期しないエラーのため、処理を完了できませんでした。");
  }
  void everyFailureIsShownNotFatal() {
    QFETCH(Action, failure);
    QFETCH(QString, shown);
    seams::TestSeams ui;
    QVERIFY(!seams::guarded(nullptr, failure));
    QCOMPARE(ui.told, QStringList{shown});
  }

  void handlersWaitWhileADialogIsOpen_data() {
    QTest::addColumn<Action>("openDialog");
    QTest::newRow("message") << Action([] { seams::messages().tell(nullptr, QStringLiteral("m")); });
    QTest::newRow("question") << Action([] { seams::messages().ask(nullptr, QStringLiteral("q")); });
    QTest::newRow("open file") << Action([] { seams::fileDialogs().openFile(nullptr, QString()); });
    QTest::newRow("save file") << Action([] { seams::fileDialogs().saveFile(nullptr, QString()); });
  }
  void handlersWaitWhileADialogIsOpen() {
    QFETCH(Action, openDialog);
    seams::TestSeams ui;
    int runs = 0;
    const auto handler = [&runs] { ++runs; };
    bool ran = true;
    ui.whileOpen = [&] { ran = seams::guarded(nullptr, handler); };
    openDialog();
    QVERIFY(!ran);
    QCOMPARE(runs, 0);
    QVERIFY(seams::guarded(nullptr, handler));
    QCOMPARE(runs, 1);
  }

  // A handler may run other guarded code (the settings window's OK loads the main window again).
  void guardedCodeRunsInsideAHandler() {
    seams::TestSeams ui;
    bool inner = false;
    QVERIFY(seams::guarded(nullptr, [&] { inner = seams::guarded(nullptr, [] {}); }));
    QVERIFY(inner);
  }

  // What a window shows never differs from what it did: a change made while a dialog is open
  // is undone.
  void controlsUndoChangesTheWindowDidNotFollow() {
    seams::TestSeams ui;
    QWidget window;
    auto* box = new QCheckBox(&window);
    auto* tabs = new QTabBar(&window);
    auto* choice = new QComboBox(&window);
    int followed = 0;
    controls::onToggle(box, &window, [&] { ++followed; });
    controls::onIndexChange(tabs, &window, [&] { ++followed; });
    controls::onIndexChange(choice, &window, [&] { ++followed; });
    tabs->addTab(QStringLiteral("0"));
    tabs->addTab(QStringLiteral("1"));
    choice->addItems({QStringLiteral("0"), QStringLiteral("1")});
    QCOMPARE(followed, 2);
    ui.whileOpen = [&] {
      box->click();
      tabs->setCurrentIndex(1);
      choice->setCurrentIndex(1);
    };
    seams::messages().tell(&window, QStringLiteral("m"));
    QCOMPARE(followed, 2);
    QVERIFY(!box->isChecked());
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(choice->currentIndex(), 0);
    box->click();
    tabs->setCurrentIndex(1);
    choice->setCurrentIndex(1);
    QCOMPARE(followed, 5);
    QVERIFY(box->isChecked());
  }

  // A statement that waits for another program's write shows the notice, and ends with a
  // message that says why once the wait runs out; the notice then goes.
  void waitForAnotherProgramIsShownAndEnds() {
    TestHome home;
    const QString path = home.file(QStringLiteral("book.mdb"));
    Database::createFile(path, bookFilePassword());
    Database writer;
    Database waiting;
    QCOMPARE(writer.open(path, bookFilePassword()), Database::OpenError::None);
    QCOMPARE(waiting.open(path, bookFilePassword()), Database::OpenError::None);
    writer.execute(QStringLiteral("CREATE TABLE t (x)"));
    Database::Transaction held(writer);
    writer.execute(QStringLiteral("INSERT INTO t VALUES (1)"));

    wait_notice::install();
    QString failure;
    try {
      waiting.execute(QStringLiteral("INSERT INTO t VALUES (2)"));
    } catch (const DbError& error) {
      failure = error.message();
    }
    QVERIFY2(failure.startsWith(QStringLiteral("ほかのプログラムがアドレス帳に書き込んでいるため、10 秒待っても")),
             qPrintable(failure));
    auto* notice = qobject_cast<QProgressDialog*>(findTopLevel(QStringLiteral("waitNotice")));
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(notice->labelText(), wait_notice::text());
    QTRY_VERIFY(!findTopLevel(QStringLiteral("waitNotice")));
    Database::setWaitObserver(nullptr);
  }
};

QTEST_MAIN(TestUiSeams)
#include "tst_ui_seams.moc"
