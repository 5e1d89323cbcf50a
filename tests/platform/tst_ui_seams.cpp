#include <QCheckBox>
#include <QComboBox>
#include <QTabBar>
#include <QtTest>
#include <functional>

#include "platform/controls.h"
#include "platform/ui_seams.h"

namespace {

// Opens one kind of dialog through the seams the windows use.
using OpenDialog = std::function<void()>;

}  // namespace

Q_DECLARE_METATYPE(OpenDialog)

class TestUiSeams : public QObject {
  Q_OBJECT

 private slots:
  void handlersWaitWhileADialogIsOpen_data() {
    QTest::addColumn<OpenDialog>("openDialog");
    QTest::newRow("message") << OpenDialog([] { seams::messages().tell(nullptr, QStringLiteral("m")); });
    QTest::newRow("question") << OpenDialog([] { seams::messages().ask(nullptr, QStringLiteral("q")); });
    QTest::newRow("open file") << OpenDialog([] { seams::fileDialogs().openFile(nullptr, QString()); });
    QTest::newRow("save file") << OpenDialog([] { seams::fileDialogs().saveFile(nullptr, QString()); });
  }
  void handlersWaitWhileADialogIsOpen() {
    QFETCH(OpenDialog, openDialog);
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
