#include <QCheckBox>
#include <QComboBox>
#include <QTabBar>
#include <QtTest>
#include <functional>
#include <stdexcept>

#include "platform/controls.h"
#include "platform/database.h"
#include "platform/ui_seams.h"

namespace {

// What a row of a table does: fail in some way, or open a dialog through the windows' seams.
using Action = std::function<void()>;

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
};

QTEST_MAIN(TestUiSeams)
#include "tst_ui_seams.moc"
