// The paste on a Wayland desktop: which desktop the program is on, and Ctrl+V through the
// remote-desktop portal, played here by a fake portal on a private session bus.
#include <QDBusConnection>
#include <QtTest>

#include "platform/desktop_session.h"
#include "platform/paste_portal.h"
#include "fake_portal.h"
#include "private_bus.h"
#include "test_home.h"

class TestPastePortal : public QObject {
  Q_OBJECT

  TestHome home;
  PrivateBus bus;
  std::unique_ptr<FakePortal> portal;
  QString tokenFile;

  QDBusConnection caller() { return QDBusConnection::connectToBus(bus.address(), QStringLiteral("caller")); }
  QDBusConnection desktop() { return QDBusConnection::connectToBus(bus.address(), QStringLiteral("desktop")); }

 private slots:
  void initTestCase() { QVERIFY2(!bus.address().isEmpty(), "dbus-daemon did not start"); }

  void init() {
    cleanup();
    portal = std::make_unique<FakePortal>();
    tokenFile = home.file(QStringLiteral("remote-desktop-token"));
    QFile::remove(tokenFile);
    QDBusConnection side = desktop();
    QVERIFY(portal->serveOn(side));
  }

  void cleanup() {
    QDBusConnection side = desktop();
    FakePortal::leave(side);
  }

  void sessionKinds_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("sessionType");
    QTest::addColumn<int>("kind");
    using desktop_session::Kind;
    QTest::newRow("X11") << "xcb"
                         << ""
                         << "x11" << int(Kind::X11);
    QTest::newRow("X11 without a session type") << "xcb"
                                                << ""
                                                << "" << int(Kind::X11);
    QTest::newRow("XWayland by the display") << "xcb"
                                             << "wayland-0"
                                             << "" << int(Kind::XWayland);
    QTest::newRow("XWayland by the session type") << "xcb"
                                                  << ""
                                                  << "wayland" << int(Kind::XWayland);
    QTest::newRow("native Wayland") << "wayland"
                                    << "wayland-0"
                                    << "wayland" << int(Kind::Wayland);
    QTest::newRow("native Wayland, EGL") << "wayland-egl"
                                         << "wayland-0"
                                         << "" << int(Kind::Wayland);
    QTest::newRow("no display") << "offscreen"
                                << "wayland-0"
                                << "wayland" << int(Kind::None);
  }
  void sessionKinds() {
    QFETCH(QString, platform);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, sessionType);
    QFETCH(int, kind);
    QCOMPARE(int(desktop_session::kindOf(platform, waylandDisplay, sessionType)), kind);
  }

  // The user allows it once; the next paste restores the session with the token given then.
  void grantedOnceThenRestored() {
    QVERIFY(paste_portal::sendCtrlV(caller(), tokenFile));
    QCOMPARE(portal->keys, kCtrlV);
    QCOMPARE(portal->restoreTokens, QStringList{QString()});
    QCOMPARE(fileBytes(tokenFile), QByteArray("token-1"));
    QCOMPARE(QFile::permissions(tokenFile) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QVERIFY(paste_portal::sendCtrlV(caller(), tokenFile));
    QCOMPARE(portal->restoreTokens, (QStringList{QString(), QStringLiteral("token-1")}));
    QCOMPARE(fileBytes(tokenFile), QByteArray("token-2"));
    QCOMPARE(portal->keys, kCtrlV + kCtrlV);
    QTRY_COMPARE(portal->closedSessions, 2);
  }

  // Refused, or never answered: nothing is typed and the caller is told so.
  void notSentWithoutPermission_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("refused") << int(FakePortal::Answer::Refuse);
    QTest::newRow("never answered") << int(FakePortal::Answer::Never);
  }
  void notSentWithoutPermission() {
    QFETCH(int, answer);
    portal->startAnswer = FakePortal::Answer(answer);
    QVERIFY(!paste_portal::sendCtrlV(caller(), tokenFile, 300));
    QVERIFY(portal->keys.isEmpty());
    QVERIFY(!QFile::exists(tokenFile));
    QTRY_COMPARE(portal->closedSessions, 1);
  }

  void notSentWithoutAPortal() {
    cleanup();
    QVERIFY(!paste_portal::sendCtrlV(caller(), tokenFile));
    QVERIFY(!paste_portal::sendCtrlV(QDBusConnection(QStringLiteral("no bus")), tokenFile));
  }
};

QTEST_GUILESS_MAIN(TestPastePortal)
#include "tst_paste_portal.moc"
