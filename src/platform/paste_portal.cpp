#include "platform/paste_portal.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QUuid>
#include <optional>

#include "platform/program_folder.h"
#include "platform/safe_file.h"

namespace paste_portal {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
constexpr uint kKeyboard = 1;
constexpr uint kPersistUntilRevoked = 2;
constexpr int kControlL = 0xffe3;
constexpr int kLetterV = 0x0076;
constexpr uint kReleased = 0;
constexpr uint kPressed = 1;
// Every answer but the user's comes at once.
constexpr int kQuickMs = 5000;

// One request's Response signal, caught from before the call that makes it.
class Answer : public QObject {
  Q_OBJECT
 public:
  std::optional<uint> code;
  QVariantMap results;

 public slots:
  void response(uint responseCode, const QVariantMap& responseResults) {
    code = responseCode;
    results = responseResults;
    emit arrived();
  }

 signals:
  void arrived();
};

class Portal {
 public:
  explicit Portal(const QDBusConnection& bus) : bus_(bus) {}

  // Calls method with the arguments (its options last, a handle_token added) and waits up to
  // waitMs for the request's answer; its results, or none when refused or not answered.
  std::optional<QVariantMap> request(const QString& method, QVariantList arguments, int waitMs) {
    const QString token = newToken();
    QVariantMap options = arguments.takeLast().toMap();
    options.insert(QStringLiteral("handle_token"), token);
    arguments << options;
    // The portal names the request after the caller and the token; its answer may come before
    // the call returns, so it is listened for first.
    QString sender = bus_.baseService().mid(1);
    sender.replace(u'.', u'_');
    Answer answer;
    const QString path = kPath + QStringLiteral("/request/") + sender + u'/' + token;
    if (!listen(path, answer)) return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kRemoteDesktop, method);
    call.setArguments(arguments);
    const QDBusMessage reply = waitForReply(call, kQuickMs);
    std::optional<QVariantMap> results;
    if (reply.type() == QDBusMessage::ReplyMessage) {
      waitFor(answer, waitMs);
      if (answer.code == 0u) results = answer.results;
    }
    bus_.disconnect(kService, path, kRequest, QStringLiteral("Response"), &answer, SLOT(response(uint, QVariantMap)));
    return results;
  }

  bool typeKey(const QDBusObjectPath& session, int keysym, uint state) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kRemoteDesktop, QStringLiteral("NotifyKeyboardKeysym"));
    call.setArguments({QVariant::fromValue(session), QVariantMap(), keysym, state});
    return waitForReply(call, kQuickMs).type() == QDBusMessage::ReplyMessage;
  }

  // The desktop needs a moment to give the focus back to the mail program once the main window
  // is hidden (and, the first time, once its question is answered).
  static void waitForFocus() {
    QEventLoop loop;
    QTimer::singleShot(150, &loop, &QEventLoop::quit);
    loop.exec();
  }

  void close(const QDBusObjectPath& session) {
    bus_.asyncCall(QDBusMessage::createMethodCall(
        kService, session.path(), QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")));
  }

 private:
  static QString newToken() { return QStringLiteral("nubrelo") + QUuid::createUuid().toString(QUuid::Id128); }

  bool listen(const QString& path, Answer& answer) {
    return bus_.connect(kService, path, kRequest, QStringLiteral("Response"), &answer,
                        SLOT(response(uint, QVariantMap)));
  }

  // Waits in an event loop of its own, so that the window stays drawn meanwhile.
  QDBusMessage waitForReply(const QDBusMessage& call, int waitMs) {
    QDBusPendingCallWatcher watcher(bus_.asyncCall(call, waitMs));
    if (!watcher.isFinished()) {
      QEventLoop loop;
      QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
      loop.exec();
    }
    return watcher.reply();
  }

  static void waitFor(Answer& answer, int waitMs) {
    if (answer.code) return;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&answer, &Answer::arrived, &loop, &QEventLoop::quit);
    limit.start(waitMs);
    loop.exec();
  }

  QDBusConnection bus_;
};

QString readToken(const QString& file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(in.read(4096)).trimmed();
}

}  // namespace

bool sendCtrlV(const QDBusConnection& bus, const QString& tokenFile, int answerMs) {
  if (!bus.isConnected()) return false;
  Portal portal(bus);
  const std::optional<QVariantMap> created =
      portal.request(QStringLiteral("CreateSession"),
                     {QVariantMap{{QStringLiteral("session_handle_token"), QStringLiteral("nubrelo")}}}, kQuickMs);
  if (!created) return false;
  const QDBusObjectPath session(created->value(QStringLiteral("session_handle")).toString());
  if (session.path().isEmpty()) return false;
  QVariantMap devices{{QStringLiteral("types"), kKeyboard}, {QStringLiteral("persist_mode"), kPersistUntilRevoked}};
  if (const QString token = readToken(tokenFile); !token.isEmpty())
    devices.insert(QStringLiteral("restore_token"), token);
  bool sent = false;
  if (portal.request(QStringLiteral("SelectDevices"), {QVariant::fromValue(session), devices}, kQuickMs)) {
    const std::optional<QVariantMap> started =
        portal.request(QStringLiteral("Start"), {QVariant::fromValue(session), QString(), QVariantMap()}, answerMs);
    if (started && (started->value(QStringLiteral("devices")).toUInt() & kKeyboard)) {
      // A token serves once: the next hand-off restores the session with the new one.
      if (const QString token = started->value(QStringLiteral("restore_token")).toString(); !token.isEmpty())
        safe_file::replace(tokenFile, token.toUtf8(), false);
      portal.waitForFocus();
      sent = portal.typeKey(session, kControlL, kPressed) && portal.typeKey(session, kLetterV, kPressed) &&
             portal.typeKey(session, kLetterV, kReleased) && portal.typeKey(session, kControlL, kReleased);
    }
  }
  portal.close(session);
  return sent;
}

QString tokenFile() { return program_folder::path() + QStringLiteral("/remote-desktop-token"); }

}  // namespace paste_portal

#include "paste_portal.moc"
