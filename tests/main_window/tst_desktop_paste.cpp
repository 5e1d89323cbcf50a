// 既設メッセージ on each kind of desktop, on a display server and session bus the test starts
// itself: the paste is typed where the desktop allows it, and never claimed where it is not.
// Run with "wayland" (the default), "xwayland" or "x11".
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDBusConnection>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <cstdio>
#include <cstring>

#include "display_server.h"
#include "fake_portal.h"
#include "list_cells.h"
#include "main_window/clipboard_notice.h"
#include "platform/desktop_session.h"
#include "platform/row_list.h"
#include "shown_window.h"
#include "window_fixture.h"

namespace {

DisplayServer::Kind desktop = DisplayServer::Kind::Wayland;

}  // namespace

class TestDesktopPaste : public QObject, WindowFixture {
  Q_OBJECT

  MainWindow* form = nullptr;

  void handOffToOpenMessage() {
    form->handOffMode->setCurrentIndex(1);
    list_cells::select(form->addressList, 0, 0);
    form->addSelectedButton->click();
    form->handOffButton->click();
  }

 private slots:
  // The session bus is looked up once, before each test's home clears its address.
  void initTestCase() { QVERIFY(QDBusConnection::sessionBus().isConnected()); }

  void init() {
    makeBook();
    {
      Database db;
      QCOMPARE(db.open(program_folder::dataFile(), bookFilePassword()), Database::OpenError::None);
      db.execute(
          QStringLiteral("INSERT INTO メール (名前,アドレス,ふりがな,キー) VALUES ('阿部','abe@x.jp','あべ',' ')"));
    }
    QVERIFY(loadMainWindow());
    form = main.get();
    // The desktop's own way to paste is what is tried here.
    seams::install(static_cast<seams::Keystroke*>(nullptr));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
  }

  void cleanup() {
    FakePortal::leave(QDBusConnection::sessionBus());
    while (ClipboardNotice* notice = shown<ClipboardNotice>()) delete notice;
    // What the clipboard holds is the desktop's to free, and a compositor that ends first never does.
    QApplication::clipboard()->clear();
    tearDown();
  }

  void sessionIsKnown() {
    using Kind = desktop_session::Kind;
    const Kind expected = desktop == DisplayServer::Kind::Wayland    ? Kind::Wayland
                          : desktop == DisplayServer::Kind::XWayland ? Kind::XWayland
                                                                     : Kind::X11;
    QCOMPARE(desktop_session::current(), expected);
  }

  // Neither a portal nor an X11 window with the focus: the addresses wait on the clipboard and the
  // notice tells the user to paste them; nothing claims a paste.
  void withoutAWayTheUserPastes() {
    if (desktop == DisplayServer::Kind::X11) QSKIP("an X11 desktop takes XTest");
    handOffToOpenMessage();
    QVERIFY(ui->told.isEmpty());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("abe@x.jp"));
    QVERIFY(shown<ClipboardNotice>());
    QVERIFY(shown<ClipboardNotice>()->findChild<QLabel*>()->text().contains(QStringLiteral("Ctrl+V")));
  }

  void thePortalTypesThePaste() {
    if (desktop == DisplayServer::Kind::X11) QSKIP("an X11 desktop takes XTest");
    FakePortal portal;
    QVERIFY(portal.serveOn(QDBusConnection::sessionBus()));
    handOffToOpenMessage();
    QCOMPARE(portal.keys, kCtrlV);
    QVERIFY(ui->told.isEmpty());
    QVERIFY(!shown<ClipboardNotice>());
  }

  // An X11 window with the focus gets the paste through XTest: on X11 as always, and on XWayland.
  void anX11WindowGetsThePaste() {
    if (desktop == DisplayServer::Kind::Wayland) QSKIP("a native Wayland program has no X11 window to type into");
    QLineEdit target;
    target.show();
    target.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&target));
    handOffToOpenMessage();
    QTRY_COMPARE(target.text(), QStringLiteral("abe@x.jp"));
    QVERIFY(ui->told.isEmpty());
    QVERIFY(!shown<ClipboardNotice>());
  }
};

int main(int argc, char** argv) {
  int testArgs = 1;
  if (argc > 1 && std::strcmp(argv[1], "xwayland") == 0) desktop = DisplayServer::Kind::XWayland;
  if (argc > 1 && std::strcmp(argv[1], "x11") == 0) desktop = DisplayServer::Kind::X11;
  if (argc > 1 && argv[1][0] != '-') testArgs = 2;
  const DisplayServer server(desktop);
  if (!server.ready()) {
    std::fprintf(stderr, "the display server or the session bus did not start\n");
    return 1;
  }
  QApplication app(argc, argv);
  TestDesktopPaste test;
  QStringList args{QString::fromLocal8Bit(argv[0])};
  for (int i = testArgs; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  return QTest::qExec(&test, args);
}

#include "tst_desktop_paste.moc"
