#pragma once
// A desktop's remote-desktop portal as the tests play it on a private bus: it answers the
// portal's calls as a desktop would and records what it was asked to type.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QStringList>
#include <utility>

class FakePortal : public QDBusVirtualObject {
 public:
  static inline const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
  static inline const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

  enum class Answer { Grant, Refuse, Never };
  Answer startAnswer = Answer::Grant;
  QList<std::pair<int, uint>> keys;  // keysym, pressed
  QStringList restoreTokens;         // as each SelectDevices passed it
  int closedSessions = 0;

  // Takes the portal's name and path on the bus.
  bool serveOn(QDBusConnection bus) {
    return bus.registerVirtualObject(kPath, this, QDBusConnection::SubPath) && bus.registerService(kService);
  }
  static void leave(QDBusConnection bus) {
    bus.unregisterService(kService);
    bus.unregisterObject(kPath, QDBusConnection::UnregisterTree);
  }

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
    const QString request =
        kPath + QStringLiteral("/request/") + caller + u'/' + options.value("handle_token").toString();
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
    QDBusMessage response = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"),
                                                       QStringLiteral("Response"));
    response << code << results;
    return connection.send(response);
  }
};

// The keys of one Ctrl+V, as the portal is asked to type them.
inline const QList<std::pair<int, uint>> kCtrlV{{0xffe3, 1}, {0x76, 1}, {0x76, 0}, {0xffe3, 0}};
