#pragma once
// Display servers the desktop tests start and stop themselves, in a private runtime folder: a
// Wayland compositor (weston, with XWayland) on a virtual X screen, or that X server (Xvfb) alone.
// Started before the test's QApplication, which then connects to them.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <vector>

// A program with its output in a file, ended with SIGTERM when this goes.
class Spawned {
 public:
  Spawned(const std::vector<std::string>& argv, const QString& output) {
    pid_ = fork();
    if (pid_ != 0) return;
    const int out = open(QFile::encodeName(output).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  ~Spawned() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Spawned(const Spawned&) = delete;
  Spawned& operator=(const Spawned&) = delete;

 private:
  pid_t pid_ = -1;
};

// The first match of pattern's group 1 in the file, waited for up to half a minute: what a server
// writes once it is ready.
inline std::optional<QString> awaitLine(const QString& file, const QRegularExpression& pattern) {
  for (int tries = 0; tries < 1500; ++tries) {
    QFile log(file);
    if (log.open(QIODevice::ReadOnly))
      if (const QRegularExpressionMatch found = pattern.match(QString::fromUtf8(log.readAll())); found.hasMatch())
        return found.captured(1);
    usleep(20000);
  }
  return std::nullopt;
}

class DisplayServer {
 public:
  enum class Kind { Wayland, XWayland, X11 };

  // Starts the server and a private session bus, and points the environment at them.
  explicit DisplayServer(Kind kind) {
    const QString runtime = runtime_.path();
    chmod(QFile::encodeName(runtime).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    bus_.emplace(std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--print-address=1"},
                 runtime + QStringLiteral("/bus.log"));
    const std::optional<QString> bus =
        awaitLine(runtime + QStringLiteral("/bus.log"), QRegularExpression("^(\\S+)\\n"));
    if (!bus) return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus->toUtf8());
    // An X server for every kind: the one the program uses on X11, and the screen and input
    // devices of the compositor otherwise (headless weston has no seat, and no seat means no
    // clipboard).
    xServer_.emplace(
        std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
        runtime + QStringLiteral("/x.log"));
    const std::optional<QString> screen = awaitLine(
        runtime + QStringLiteral("/x.log"), QRegularExpression("^(\\d+)$", QRegularExpression::MultilineOption));
    if (!screen) return;
    qputenv("DISPLAY", (u':' + *screen).toUtf8());
    if (kind == Kind::X11) {
      qunsetenv("WAYLAND_DISPLAY");
      qputenv("XDG_SESSION_TYPE", "x11");
      qputenv("QT_QPA_PLATFORM", "xcb");
      ready_ = true;
      return;
    }
    const QString log = runtime + QStringLiteral("/weston.log");
    compositor_.emplace(
        std::vector<std::string>{"weston", "--backend=x11-backend.so", "--use-pixman", "--socket=nubrelo-test",
                                 "--xwayland", "--idle-time=0", "--log=" + log.toStdString()},
        runtime + QStringLiteral("/weston.out"));
    // XWayland is the last thing weston sets up: it is listening once this is written.
    const std::optional<QString> display = awaitLine(log, QRegularExpression("xserver listening on display (:\\d+)"));
    if (!display) return;
    qputenv("WAYLAND_DISPLAY", "nubrelo-test");
    qputenv("XDG_SESSION_TYPE", "wayland");
    qputenv("DISPLAY", display->toUtf8());
    qputenv("QT_QPA_PLATFORM", kind == Kind::Wayland ? "wayland" : "xcb");
    ready_ = true;
  }

  bool ready() const { return ready_; }

 private:
  QTemporaryDir runtime_;
  std::optional<Spawned> bus_;
  std::optional<Spawned> xServer_;
  std::optional<Spawned> compositor_;
  bool ready_ = false;
};
