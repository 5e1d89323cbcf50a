// The paste on a Wayland desktop: which desktop the program is on, and Ctrl+V through the
// remote-desktop portal, played here by a fake portal on a private session bus.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QtTest>

#include "platform/desktop_session.h"
#include "platform/paste_portal.h"
#include "private_bus.h"
#include "test_home.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

// Answers the portal's calls as a desktop would and records what it was asked to type.
class FakePortal : public QDBusVirtualObject {
 public:
  enum class Answer { Grant, Refuse, Never };
  Answer startAnswer = Answer::Grant;
  QList<std::pair<int, uint>> keys;  // keysym, pressed
  QStringList restoreTokens;         // as each SelectDevices passed it
  int closedSessions = 0;

  QString introspect(const QString&) const override { return QString(); }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QString member = message.member();
    if (member == QLatin1String("NotifyKeyboardKeysym")) {
      keys.append({message.arguments().at(2).toInt(), message.arguments().at(3).toUInt()});
      return connection.send(message.createReply());
    }
    if (member == QLatin1String("Close")) {
      ++closedSessions;
      return connection.send(message.createReply());
    }
    const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().constLast());
    QString caller = message.service().mid(1);
    caller.replace(u'.', u'_');
    const QString request = kPath + QStringLiteral("/request/") + caller + u'/' + options.value("handle_token").toString();
    connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
    uint code = 0;
    QVariantMap results;
    if (member == QLatin1String("CreateSession")) {
      results.insert(QStringLiteral("session_handle"), kPath + QStringLiteral("/session/") + caller + u'/' +
                                                           options.value("session_handle_token").toString());
    } else if (member == QLatin1String("SelectDevices")) {
      restoreTokens << options.value(QStringLiteral("restore_token")).toString();
    } else if (member == QLatin1String("Start")) {
      if (startAnswer == Answer::Never) return true;
      code = startAnswer == Answer::Refuse ? 1 : 0;
      if (code == 0) {
        results.insert(QStringLiteral("devices"), 1u);
        results.insert(QStringLiteral("restore_token"), QStringLiteral("token-%1").arg(restoreTokens.size()));
      }
    }
    QDBusMessage response =
        QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
    response << code << results;
    return connection.send(response);
  }
};

const QList<std::pair<int, uint>> kCtrlV{{0xffe3, 1}, {0x76, 1}, {0x76, 0}, {0xffe3, 0}};

}  // namespace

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
    QVERIFY(side.registerVirtualObject(kPath, portal.get(), QDBusConnection::SubPath));
    QVERIFY(side.registerService(kService));
  }

  void cleanup() {
    QDBusConnection side = desktop();
    side.unregisterService(kService);
    side.unregisterObject(kPath, QDBusConnection::UnregisterTree);
  }

  void sessionKinds_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("sessionType");
    QTest::addColumn<int>("kind");
    using desktop_session::Kind;
    QTest::newRow("X11") << "xcb" << "" << "x11" << int(Kind::X11);
    QTest::newRow("X11 without a session type") << "xcb" << "" << "" << int(Kind::X11);
    QTest::newRow("XWayland by the display") << "xcb" << "wayland-0" << "" << int(Kind::XWayland);
    QTest::newRow("XWayland by the session type") << "xcb" << "" << "wayland" << int(Kind::XWayland);
    QTest::newRow("native Wayland") << "wayland" << "wayland-0" << "wayland" << int(Kind::Wayland);
    QTest::newRow("native Wayland, EGL") << "wayland-egl" << "wayland-0" << "" << int(Kind::Wayland);
    QTest::newRow("no display") << "offscreen" << "wayland-0" << "wayland" << int(Kind::None);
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
