// Kills the program with SIGKILL in the middle of its longest writes and checks that the book
// survives each time: an import, a group rename confirmed with "Ｏ Ｋ", a register with details
// and the backup at shut-down. The child stops at a chosen point inside the operation and waits
// there to be killed, so every kill lands inside it however busy the machine is. On a book file
// the points are the engine's writes to its files, on a server book the statements sent inside a
// transaction; one run to the end counts them first. Seeded, so a failing run can be repeated.
//
//   nubrelo_crash_harness [--server] [kills per operation (20)] [seed (1)]
//   nubrelo_crash_harness --child <operation> <folder>   (run by the harness itself)
//
// With --server each run works on a server book made from the run's book (the backup, which is
// of the book file, is left out), on the PostgreSQL server that PGHOST, PGPORT, PGUSER and
// PGPASSWORD name for its administrator (as tests/server/with_server.sh sets them).
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "csv_import/import_preview.h"
#include "editor/entry_editor.h"
#include "main_window/main_window.h"
#include "platform/database.h"
#include "platform/flex_grid.h"
#include "platform/pg_connection.h"
#include "platform/program_folder.h"
#include "platform/text_codec.h"
#include "platform/ui_seams.h"
#include "settings_window/settings_window.h"
#include "store/book.h"
#include "store/presented_passwords.h"
#include "store/server_book.h"
#include "store/settings.h"
#include "book_rows.h"
#include "shown_window.h"
#include "store/backup.h"
#include "throwaway_cluster.h"

namespace {

constexpr int kImportLines = 20000;
constexpr int kRenamedEntries = 20000;
constexpr int kRegisterBase = 10;
const QString kUpdatePassword = QStringLiteral("update-pw");

bool onServer = false;

// A run's server book is named after its folder.
QString serverBookOf(const QString& folder) {
  return QStringLiteral("crash_") + QFileInfo(folder).fileName().replace(QLatin1Char('-'), QLatin1Char('_'));
}

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void inBook(const QString& path, const std::function<void(Database&)>& work) {
  Database db;
  if (db.open(path, bookFilePassword()) != Database::OpenError::None)
    throw DbError(QStringLiteral("cannot open ") + path);
  work(db);
}

void addEntries(Database& db, int count, const QString& key) {
  Database::Transaction transaction(db);
  for (int i = 0; i < count; ++i)
    db.execute(
        QStringLiteral("INSERT INTO メール (名前,アドレス,ふりがな,キー,予備２) VALUES (?,?,?,?,' ')"),
        {QStringLiteral("名前%1").arg(i), QStringLiteral("%1@x.jp").arg(i), QStringLiteral("なまえ%1").arg(i), key});
  transaction.commit();
}

void addGroups(Database& db, const QStringList& names) {
  for (const QString& name : names)
    db.execute(QStringLiteral("INSERT INTO コード (キー,区分) VALUES (?,'メール')"), {name});
}

// ---- where the child stops ----------------------------------------------------------------

// On a book file every write, truncation and deletion the engine makes (the book, its journal, a
// backup's copy) is a point. The unix VFS lets its system calls be replaced, so the program
// itself carries nothing for this.
namespace file_points {

std::atomic<int> stopAt{-1};  // -1: not counting; 0: counting only
std::atomic<int> passed{0};

void arm(int at) {
  passed = 0;
  stopAt = at;
}

void point() {
  const int at = stopAt.load();
  if (at < 0 || passed.fetch_add(1) + 1 != at) return;
  std::printf("reached\n");
  std::fflush(stdout);
  for (;;) pause();  // until the harness kills us
}

using Write = ssize_t (*)(int, const void*, size_t);
using PositionedWrite = ssize_t (*)(int, const void*, size_t, off_t);
using Truncate = int (*)(int, off_t);
using Unlink = int (*)(const char*);
Write realWrite;
PositionedWrite realPwrite;
PositionedWrite realPwrite64;
Truncate realTruncate;
Unlink realUnlink;

template <typename Call>
void replace(const char* name, Call& real, Call counted) {
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  real = reinterpret_cast<Call>(vfs->xGetSystemCall(vfs, name));
  if (real) vfs->xSetSystemCall(vfs, name, reinterpret_cast<sqlite3_syscall_ptr>(counted));
}

void install() {
  replace<Write>("write", realWrite, [](int fd, const void* data, size_t size) {
    point();
    return realWrite(fd, data, size);
  });
  replace<PositionedWrite>("pwrite", realPwrite, [](int fd, const void* data, size_t size, off_t at) {
    point();
    return realPwrite(fd, data, size, at);
  });
  replace<PositionedWrite>("pwrite64", realPwrite64, [](int fd, const void* data, size_t size, off_t at) {
    point();
    return realPwrite64(fd, data, size, at);
  });
  replace<Truncate>("ftruncate", realTruncate, [](int fd, off_t size) {
    point();
    return realTruncate(fd, size);
  });
  replace<Unlink>("unlink", realUnlink, [](const char* path) {
    point();
    return realUnlink(path);
  });
}

}  // namespace file_points

// The point to stop at, which the harness sends once it is ready for it (0: none).
int stopPointFromHarness() {
  char line[32] = {};
  if (!std::fgets(line, sizeof line, stdin)) std::exit(4);
  return std::atoi(line);
}

// On a server book the child reaches the server through this gate, which passes the bytes on as
// they are and counts the statements sent inside a transaction (after BEGIN, up to and with
// COMMIT or ROLLBACK). It holds back the one to stop at, so the child waits inside its
// transaction for an answer until it is killed. It declines SSL, so that it can read them.
class StatementGate {
 public:
  StatementGate();
  ~StatementGate();
  StatementGate(const StatementGate&) = delete;
  StatementGate& operator=(const StatementGate&) = delete;

  // The shared path that names database through the gate.
  QString url(const QString& database) const {
    return QStringLiteral("postgresql://127.0.0.1:%1/%2").arg(port_).arg(database);
  }
  // Counts from now on and holds the stopAt-th statement (0: none; -1: counts nothing).
  void arm(int stopAt);
  int passed() const;
  bool holding() const;

 private:
  struct Link {
    int child = -1;
    int server = -1;
    QByteArray unsent;     // from the child, not yet a whole message
    bool started = false;  // the start-up message has gone on
    bool inTransaction = false;
    bool held = false;
  };
  void pump();
  void accept();
  bool fromChild(Link& link);  // each false once the link is closed
  bool fromServer(Link& link);
  bool stopsHere();

  int listener_ = -1;
  int wake_[2] = {-1, -1};
  quint16 port_ = 0;
  std::vector<Link> links_;
  mutable std::mutex mutex_;
  int stopAt_ = -1;
  int passed_ = 0;
  bool holding_ = false;
  std::thread thread_;
};

bool sendAll(int fd, const char* data, qsizetype size) {
  while (size > 0) {
    const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    size -= sent;
  }
  return true;
}

int connectToServer() {
  const QByteArray host = qEnvironmentVariable("PGHOST", QStringLiteral("localhost")).toUtf8();
  const QByteArray port = qEnvironmentVariable("PGPORT", QStringLiteral("5432")).toUtf8();
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.constData(), port.constData(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (const addrinfo* address = found; address && fd < 0; address = address->ai_next) {
    fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
    if (fd >= 0 && ::connect(fd, address->ai_addr, address->ai_addrlen) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  return fd;
}

StatementGate::StatementGate() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
      ::pipe2(wake_, O_CLOEXEC) != 0)
    throw DbError(QStringLiteral("the statement gate cannot listen"));
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { pump(); });
}

StatementGate::~StatementGate() {
  if (::write(wake_[1], "x", 1) != 1) std::abort();
  thread_.join();
  for (const Link& link : links_) {
    ::close(link.child);
    ::close(link.server);
  }
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

void StatementGate::arm(int stopAt) {
  std::lock_guard lock(mutex_);
  stopAt_ = stopAt;
  passed_ = 0;
  holding_ = false;
}

int StatementGate::passed() const {
  std::lock_guard lock(mutex_);
  return passed_;
}

bool StatementGate::holding() const {
  std::lock_guard lock(mutex_);
  return holding_;
}

bool StatementGate::stopsHere() {
  std::lock_guard lock(mutex_);
  if (stopAt_ < 0 || ++passed_ != stopAt_) return false;
  holding_ = true;
  return true;
}

void StatementGate::pump() {
  for (;;) {
    std::vector<pollfd> watched = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    for (const Link& link : links_) {
      watched.push_back({link.child, POLLIN, 0});
      watched.push_back({link.server, POLLIN, 0});
    }
    if (::poll(watched.data(), watched.size(), -1) < 0) continue;
    if (watched[0].revents) return;
    std::vector<Link> open;
    for (size_t i = 0; i < links_.size(); ++i) {
      Link& link = links_[i];
      if ((!watched[2 + 2 * i].revents || fromChild(link)) && (!watched[3 + 2 * i].revents || fromServer(link))) {
        open.push_back(std::move(link));
      } else {
        ::close(link.child);
        ::close(link.server);
      }
    }
    links_ = std::move(open);
    if (watched[1].revents) accept();
  }
}

void StatementGate::accept() {
  const int child = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (child < 0) return;
  const int server = connectToServer();
  if (server < 0) {
    ::close(child);  // the child's login fails and says so
    return;
  }
  Link link;
  link.child = child;
  link.server = server;
  links_.push_back(std::move(link));
}

// The text of a simple query or of a statement parsed for the extended protocol, in capitals.
QByteArray queryOf(const QByteArray& message) {
  QByteArray body = message.mid(5);
  if (message.front() == 'P') body = body.mid(body.indexOf('\0') + 1);  // after the statement's name
  return body.left(body.indexOf('\0')).trimmed().toUpper();
}

bool StatementGate::fromChild(Link& link) {
  char buffer[65536];
  const ssize_t got = ::read(link.child, buffer, sizeof buffer);
  if (got <= 0) return false;
  if (link.held) return true;  // all that follows waits with the held statement
  link.unsent.append(buffer, got);
  constexpr quint32 kSslRequest = 80877103;
  constexpr quint32 kGssRequest = 80877104;
  for (;;) {
    // The messages before start-up carry no type byte, but a code after their length.
    const qsizetype head = link.started ? 1 : 0;
    if (link.unsent.size() < (link.started ? 5 : 8)) return true;
    const qsizetype size = head + qFromBigEndian<quint32>(link.unsent.constData() + head);
    if (link.unsent.size() < size) return true;
    const QByteArray message = link.unsent.left(size);
    link.unsent.remove(0, size);
    if (!link.started) {
      const quint32 code = qFromBigEndian<quint32>(message.constData() + 4);
      if (code == kSslRequest || code == kGssRequest) {
        if (!sendAll(link.child, "N", 1)) return false;
        continue;
      }
      link.started = true;
    } else if (message.front() == 'P' || message.front() == 'Q') {
      const QByteArray query = queryOf(message);
      if (link.inTransaction && stopsHere()) {
        link.held = true;
        link.unsent.clear();
        return true;
      }
      if (query.startsWith("BEGIN")) link.inTransaction = true;
      if (query.startsWith("COMMIT") || query.startsWith("ROLLBACK")) link.inTransaction = false;
    }
    if (!sendAll(link.server, message.constData(), message.size())) return false;
  }
}

bool StatementGate::fromServer(Link& link) {
  char buffer[65536];
  const ssize_t got = ::read(link.server, buffer, sizeof buffer);
  return got > 0 && sendAll(link.child, buffer, got);
}

std::unique_ptr<StatementGate> gate;  // with --server

// ---- what each operation starts from, does, and must leave -------------------------------

struct Operation {
  std::function<void(const QString& folder)> prepare;   // once, into a template folder
  std::function<void()> run;                            // in the child, after "go"
  std::function<QString(const QString& folder)> check;  // empty when the book is sound
};

QString importFile(const QString& folder) { return folder + QStringLiteral("/in.csv"); }

void prepareImport(const QString& folder) {
  QStringList lines;
  for (int i = 0; i < kImportLines; ++i)
    lines << QStringLiteral("取込%1,in%1@x.jp,とりこみ%1,グループ%2").arg(i).arg(i % 7);
  text_codec::writeCp932Lines(importFile(folder), lines);
}

void runImport(MainWindow& main) {
  QWidget settings;
  auto* mapping = new ImportPreview(main.book(), &settings, &main, importFile(program_folder::path()));
  for (int box = 0; box < 4; ++box)
    mapping->columnChoices[size_t(box)]->setCurrentIndex(box + 1);  // item 0 maps nothing
  mapping->importClicked();
}

QString checkImport(Database& db) {
  Recordset rs = db.openRecordset(QStringLiteral("SELECT アドレス, キー FROM メール ORDER BY ID"));
  int line = 0;
  for (; !rs.Eof(); rs.MoveNext(), ++line) {
    if (rs.text(0) != QStringLiteral("in%1@x.jp").arg(line) ||
        rs.text(1) != QStringLiteral("グループ%1/").arg(line % 7))
      return QStringLiteral("entry %1 is not line %1 of the file").arg(line);
  }
  const int groups =
      db.openRecordset(QStringLiteral("SELECT COUNT(*) FROM コード WHERE 区分 = 'メール'")).Fields(0).toInt();
  if (groups > 7 || (line >= 7 && groups != 7)) return QStringLiteral("%1 groups for %2 lines").arg(groups).arg(line);
  return QString();
}

void prepareRename(const QString& folder) {
  inBook(folder + QStringLiteral("/data.mdb"), [](Database& db) {
    addGroups(db, {QStringLiteral("A"), QStringLiteral("B")});
    addEntries(db, kRenamedEntries, QStringLiteral("A/B/"));
  });
}

void runRename(MainWindow& main) {
  main.settingsClicked();
  SettingsWindow* settings = shown<SettingsWindow>();
  settings->selectGroupRow(0);
  settings->groupNameBox->setText(QStringLiteral("C"));
  settings->renameGroupClicked();
  settings->okClicked();
}

QString checkRename(Database& db) {
  QStringList groups;
  for (Recordset rs = db.openRecordset(QStringLiteral("SELECT キー FROM コード WHERE 区分 = 'メール' ORDER BY ID"));
       !rs.Eof(); rs.MoveNext())
    groups << rs.text(0);
  Recordset keys = db.openRecordset(QStringLiteral("SELECT キー, COUNT(*) FROM メール GROUP BY キー"));
  if (keys.RecordCount() != 1 || keys.Fields(1).toInt() != kRenamedEntries)
    return QStringLiteral("keys are half renamed");
  const bool before = keys.text(0) == QLatin1String("A/B/") && groups == QStringList({"A", "B"});
  const bool after = keys.text(0) == QLatin1String("C/B/") && groups == QStringList({"C", "B"});
  return before || after ? QString()
                         : QStringLiteral("keys %1 with groups %2").arg(keys.text(0), groups.join(QLatin1Char(',')));
}

void prepareRegister(const QString& folder) {
  inBook(folder + QStringLiteral("/data.mdb"),
         [](Database& db) { addEntries(db, kRegisterBase, QStringLiteral(" ")); });
}

void runRegister(MainWindow& main) {
  main.newEntryClicked();
  EntryEditor* editor = shown<EntryEditor>();
  editor->entryBoxes[0]->setText(QStringLiteral("新しい人"));
  editor->entryBoxes[1]->setText(QStringLiteral("new@x.jp"));
  editor->detailBoxes[4]->setText(QStringLiteral("100-0001"));
  editor->registerButton->click();
}

QString checkRegister(Database& db) {
  const int entries = db.openRecordset(QStringLiteral("SELECT COUNT(*) FROM メール")).Fields(0).toInt();
  const int roster = db.openRecordset(QStringLiteral("SELECT COUNT(*) FROM 名簿")).Fields(0).toInt();
  if (entries == kRegisterBase && roster == 0) return QString();
  Recordset entry =
      db.openRecordset(QStringLiteral("SELECT メール.名前, 名簿.郵便番号 FROM メール JOIN 名簿 ON "
                                      "CAST(名簿.ID AS TEXT) = メール.予備１ WHERE メール.アドレス = 'new@x.jp'"));
  if (entries == kRegisterBase + 1 && roster == 1 && !entry.Eof() && entry.text(0) == QStringLiteral("新しい人") &&
      entry.text(1) == QLatin1String("100-0001"))
    return QString();
  return QStringLiteral("half a register: %1 entries, %2 roster rows").arg(entries).arg(roster);
}

QString oldBackup(const QString& folder) { return folder + QStringLiteral("/old-backup"); }

void prepareBackup(const QString& folder) {
  const QString data = folder + QStringLiteral("/data.mdb");
  inBook(data, [](Database& db) { addEntries(db, 5000, QStringLiteral(" ")); });
  QFile::copy(data, folder + QStringLiteral("/bkup.mdb"));
  QFile::copy(data, oldBackup(folder));
  inBook(data, [](Database& db) { addEntries(db, 5000, QStringLiteral(" ")); });
}

void runBackup(MainWindow& main) { main.close(); }

QString checkBackup(const QString& folder) {
  const QString backup = folder + QStringLiteral("/bkup.mdb");
  // The old backup untouched, or a sound snapshot of the book.
  if (bytesOf(backup) == bytesOf(oldBackup(folder))) return QString();
  if (backup::problem(backup, bookFilePassword()).isEmpty() &&
      bookRows(backup) == bookRows(folder + QStringLiteral("/data.mdb")))
    return QString();
  return QStringLiteral("bkup.mdb is neither the old backup nor the book");
}

QString checkBook(const QString& folder, const std::function<QString(Database&)>& check) {
  try {
    if (onServer) {
      Database db;
      db.openServer(std::make_unique<pg::Connection>(clusterAddress(serverBookOf(folder)), QString(), QString()));
      return check(db);
    }
    QString problem;
    inBook(folder + QStringLiteral("/data.mdb"), [&](Database& db) {
      const QString integrity = db.openRecordset(QStringLiteral("PRAGMA integrity_check")).text(0);
      problem = integrity == QLatin1String("ok") ? check(db) : QStringLiteral("integrity: ") + integrity;
    });
    return problem;
  } catch (const DbError& error) {
    return error.message();
  }
}

std::map<QString, Operation> operations() {
  const auto run = [](void (*work)(MainWindow&)) {
    return [work] {
      auto main = std::make_unique<MainWindow>();
      if (!main->load()) std::exit(3);
      std::printf("go\n");
      std::fflush(stdout);
      file_points::arm(stopPointFromHarness());
      work(*main);
      // A close's backup runs on after it; the window's destruction waits for it.
      main.reset();
      // What the program does after the operation is not under test: it ends here.
      std::printf("done %d\n", file_points::passed.load());
      std::fflush(stdout);
      std::_Exit(0);
    };
  };
  std::map<QString, Operation> all = {
      {QStringLiteral("import"),
       {prepareImport, run(runImport), [](const QString& f) { return checkBook(f, checkImport); }}},
      {QStringLiteral("rename"),
       {prepareRename, run(runRename), [](const QString& f) { return checkBook(f, checkRename); }}},
      {QStringLiteral("register"),
       {prepareRegister, run(runRegister), [](const QString& f) { return checkBook(f, checkRegister); }}},
      {QStringLiteral("backup"),
       {prepareBackup, run(runBackup),
        [](const QString& f) {
          const QString book = checkBook(f, [](Database&) { return QString(); });
          return book.isEmpty() ? checkBackup(f) : book;
        }}},
  };
  if (onServer) all.erase(QStringLiteral("backup"));
  return all;
}

// ---- the parent: copies, starts, kills, checks --------------------------------------------

// The run's own copy of the template; with --server its book goes onto the server and the copy
// becomes the installation that works on it.
void copyFolder(const QString& from, const QString& to) {
  QDir().mkpath(to);
  for (const QString& name : QDir(from).entryList(QDir::Files))
    QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
  if (!onServer) return;
  const QString database = serverBookOf(to);
  pg::Connection(clusterAddress(QStringLiteral("postgres")), QString(), QString())
      .execute(QStringLiteral("CREATE DATABASE ") + database);
  pg::Connection admin(clusterAddress(database), QString(), QString());
  inBook(to + QStringLiteral("/data.mdb"), [&](Database& local) {
    server_book::create(admin, local, QStringLiteral("access-pw"), kUpdatePassword);
    settings::insert(local, settings::kSharedPath, gate->url(database));
    settings::insert(local, settings::kSharedUpdatePassword, presented_passwords::sealed(kUpdatePassword));
  });
}

struct ChildRun {
  bool reached = false;   // it stopped at its point and was killed there
  bool finished = false;  // it ran the operation to its end
  int points = 0;         // the points it passed on its way to the end
};

// The count in the child's "done" line, once it is there.
std::optional<int> doneCount(const QByteArray& said) {
  const qsizetype done = said.indexOf("done ");
  const qsizetype end = said.indexOf('\n', done);
  if (done < 0 || end < 0) return std::nullopt;
  return said.mid(done + 5, end - done - 5).toInt();
}

// Starts the child on a copy of the template and kills it at its stopAt-th point; with stopAt 0
// it runs to the end, counting its points. Waits as long as the child takes: no kill depends on
// how fast the machine is.
ChildRun runChild(const QString& operation, const QString& folder, int stopAt) {
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("NUBRELO_HOME"), folder);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  child.setProcessEnvironment(environment);
  if (gate) gate->arm(-1);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), operation, folder});
  QByteArray said;
  const auto listenUntil = [&](const std::function<bool()>& heard) {
    while (!heard() && child.state() != QProcess::NotRunning) {
      child.waitForReadyRead(100);
      said += child.readAllStandardOutput();
    }
    return heard();
  };
  const auto stopped = [&] { return said.contains("reached\n") || (gate && gate->holding()); };
  ChildRun run;
  if (listenUntil([&] { return said.contains("go\n"); })) {
    if (gate) gate->arm(stopAt);
    child.write(QByteArray::number(gate ? 0 : stopAt) + '\n');
    run.reached = listenUntil([&] { return stopped() || doneCount(said).has_value(); }) && stopped();
  }
  if (run.reached) child.kill();
  child.waitForFinished(-1);
  said += child.readAllStandardOutput();
  const std::optional<int> done = doneCount(said);
  run.finished = !run.reached && done.has_value();
  run.points = gate ? gate->passed() : done.value_or(0);
  return run;
}

int runParent(int kills, quint32 seed) {
  QRandomGenerator random(seed);
  int failures = 0;
  QTemporaryDir work;
  // The runs open their presented password with the harness's own key: no keyring is reached.
  qputenv("XDG_CONFIG_HOME", work.filePath(QStringLiteral("config")).toUtf8());
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  if (onServer) gate = std::make_unique<StatementGate>();
  for (const auto& [name, operation] : operations()) {
    const QString templateFolder = work.filePath(name + QStringLiteral("-template"));
    QDir().mkpath(templateFolder);
    book::create(templateFolder + QStringLiteral("/data.mdb"), bookFilePassword());
    operation.prepare(templateFolder);
    const QString calibration = work.filePath(name + QStringLiteral("-calibration"));
    copyFolder(templateFolder, calibration);
    const ChildRun whole = runChild(name, calibration, 0);
    QString problem = !whole.finished     ? QStringLiteral("the operation did not finish")
                      : whole.points == 0 ? QStringLiteral("the operation passed no point to stop at")
                                          : operation.check(calibration);
    QStringList stops;
    for (int run = 0; run < kills && problem.isEmpty(); ++run) {
      // The kills spread over the operation, each at random within its own share of the points.
      const int stopAt = 1 + int((qint64(run) * whole.points + random.bounded(quint32(whole.points))) / kills);
      const QString folder = work.filePath(QStringLiteral("%1-%2").arg(name).arg(run));
      copyFolder(templateFolder, folder);
      const ChildRun killed = runChild(name, folder, stopAt);
      problem = killed.reached ? operation.check(folder) : QStringLiteral("the operation ended before the point");
      if (problem.isEmpty()) {
        stops << QString::number(stopAt);
        QDir(folder).removeRecursively();
      } else {
        problem = QStringLiteral("run %1, point %2: %3 (left in %4)").arg(run).arg(stopAt).arg(problem, folder);
        work.setAutoRemove(false);
      }
    }
    std::printf("%-8s killed at %s of %d points: %s\n", qPrintable(name), qPrintable(stops.join(QStringLiteral(", "))),
                whole.points,
                qPrintable(problem.isEmpty() ? QStringLiteral("the book sound each time") : "FAILED: " + problem));
    if (!problem.isEmpty()) ++failures;
  }
  gate.reset();
  std::printf("%d operations passed, %d failed\n", int(operations().size()) - failures, failures);
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 4 && QByteArray(argv[1]) == "--child") {
    QApplication app(argc, argv);
    seams::TestSeams ui;
    ui.answers.assign(10, true);
    const auto all = operations();
    const auto found = all.find(QString::fromLocal8Bit(argv[2]));
    if (found == all.end()) return 2;
    file_points::install();
    found->second.run();
    return 0;
  }
  QCoreApplication app(argc, argv);
  QStringList arguments = app.arguments().mid(1);
  onServer = arguments.removeAll(QStringLiteral("--server")) > 0;
  const int kills = arguments.value(0).toInt();
  const quint32 seed = arguments.value(1, QStringLiteral("1")).toUInt();
  return runParent(kills > 0 ? kills : 20, seed);
}
