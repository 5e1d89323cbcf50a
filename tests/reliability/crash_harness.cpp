// Kills the program with SIGKILL in the middle of its longest writes and checks that the book
// survives each time: an import, a group rename confirmed with "Ｏ Ｋ", a register with details
// and the backup at shut-down. Seeded, so a failing run can be repeated.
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
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>
#include <map>

#include "csv_import/form4.h"
#include "editor/form2.h"
#include "main_window/form1.h"
#include "platform/database.h"
#include "platform/flex_grid.h"
#include "platform/pg_connection.h"
#include "platform/program_folder.h"
#include "platform/text_codec.h"
#include "platform/ui_seams.h"
#include "settings_window/form6.h"
#include "store/book.h"
#include "store/module1.h"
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

void runImport(Form1& main) {
  QWidget settings;
  auto* mapping = new Form4(&settings, &main, importFile(program_folder::path()));
  for (int box = 0; box < 4; ++box) mapping->Combo1[size_t(box)]->setCurrentIndex(box + 1);  // item 0 maps nothing
  mapping->Command1_Click();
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

void runRename(Form1& main) {
  main.Command4_Click();
  Form6* settings = shown<Form6>();
  settings->rowset(0);
  settings->Text1->setText(QStringLiteral("C"));
  settings->Command6_Click();
  settings->Command3_Click();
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

void runRegister(Form1& main) {
  main.Command2_Click();
  Form2* editor = shown<Form2>();
  editor->Text1[0]->setText(QStringLiteral("新しい人"));
  editor->Text1[1]->setText(QStringLiteral("new@x.jp"));
  editor->Text2[4]->setText(QStringLiteral("100-0001"));
  editor->Command1->click();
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

void runBackup(Form1& main) { main.close(); }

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
  const auto run = [](void (*work)(Form1&)) {
    return [work] {
      Form1 main;
      if (!main.Form_Load()) std::exit(3);
      std::printf("go\n");
      std::fflush(stdout);
      work(main);
      std::printf("done\n");
      std::fflush(stdout);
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
    settings::insert(local, settings::kSharedPath, clusterUrl(database));
    settings::insert(local, settings::kSharedUpdatePassword, presented_passwords::sealed(kUpdatePassword));
  });
}

struct ChildRun {
  bool finished = false;  // the operation ran to its end before the kill
  qint64 operationMs = 0;
};

// Starts the child on a copy of the template; kills it delayMs after it says "go" (never when
// delayMs is negative).
ChildRun runChild(const QString& operation, const QString& folder, int delayMs) {
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("NUBRELO_HOME"), folder);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), operation, folder});
  QByteArray said;
  while (!said.contains("go\n") && child.waitForReadyRead(60000)) said += child.readAllStandardOutput();
  QElapsedTimer clock;
  clock.start();
  if (delayMs >= 0) {
    QThread::usleep(ulong(delayMs) * 1000 + QRandomGenerator::global()->bounded(1000));
    child.kill();
  }
  // The operation's own time ends with "done", before the process winds down.
  qint64 operationMs = -1;
  while (operationMs < 0 && child.state() != QProcess::NotRunning) {
    child.waitForReadyRead(100);
    said += child.readAllStandardOutput();
    if (said.contains("done\n")) operationMs = clock.elapsed();
  }
  child.waitForFinished(300000);
  said += child.readAllStandardOutput();
  return {said.contains("done\n"), operationMs};
}

int runParent(int kills, quint32 seed) {
  QRandomGenerator random(seed);
  int failures = 0;
  int passed = 0;
  QTemporaryDir work;
  // The runs open their presented password with the harness's own key: no keyring is reached.
  qputenv("XDG_CONFIG_HOME", work.filePath(QStringLiteral("config")).toUtf8());
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  for (const auto& [name, operation] : operations()) {
    const QString templateFolder = work.filePath(name + QStringLiteral("-template"));
    QDir().mkpath(templateFolder);
    book::create(templateFolder + QStringLiteral("/data.mdb"), bookFilePassword());
    operation.prepare(templateFolder);
    // One run to the end tells how long the operation takes; kills fall within that time.
    const QString calibration = work.filePath(name + QStringLiteral("-calibration"));
    copyFolder(templateFolder, calibration);
    const ChildRun whole = runChild(name, calibration, -1);
    QString problem = whole.finished ? operation.check(calibration) : QStringLiteral("the operation did not finish");
    // Kills that land after the operation has finished count as runs, not as kills; a fast
    // operation gets up to three tries per kill.
    int survived = 0;
    int completed = 0;
    for (int run = 0; survived < kills && run < 3 * kills && problem.isEmpty(); ++run) {
      const QString folder = work.filePath(QStringLiteral("%1-%2").arg(name).arg(run));
      copyFolder(templateFolder, folder);
      const int delay = int(random.bounded(quint32(whole.operationMs + 1)));
      const ChildRun killed = runChild(name, folder, delay);
      problem = operation.check(folder);
      if (problem.isEmpty()) {
        (killed.finished ? completed : survived) += 1;
        QDir(folder).removeRecursively();
      } else {
        problem =
            QStringLiteral("run %1, killed after %2 ms: %3 (left in %4)").arg(run).arg(delay).arg(problem, folder);
        work.setAutoRemove(false);
      }
    }
    std::printf("%-8s %.0f ms: %d kills during the operation survived, %d runs finished before the kill%s%s\n",
                qPrintable(name), double(whole.operationMs), survived, completed,
                problem.isEmpty() ? "" : "; FAILED: ", qPrintable(problem));
    if (problem.isEmpty() && survived > 0)
      ++passed;
    else
      ++failures;
  }
  std::printf("%d passed, %d failed\n", passed, failures);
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
