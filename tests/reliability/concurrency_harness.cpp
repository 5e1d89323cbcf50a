// Several programs on one shared book at once, each through the program's own windows: every
// writer registers entries with details, picks and drops selections, and renames a group of its
// own. Afterwards every entry is there exactly once with its details and its renamed group, and
// no writer was shown an error.
//
//   nubrelo_concurrency_harness [--server] [writers (4)] [entries per writer (500)]
//   nubrelo_concurrency_harness --writer <k> <entries> <folder>   (run by the harness itself)
//
// With --server the shared book is a server book made from the first book, on the PostgreSQL
// server that PGHOST, PGPORT, PGUSER and PGPASSWORD name for its administrator (as
// tests/server/with_server.sh sets them).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>

#include "editor/entry_editor.h"
#include "main_window/main_window.h"
#include "platform/database.h"
#include "platform/flex_grid.h"
#include "platform/pg_connection.h"
#include "platform/program_folder.h"
#include "platform/secrets.h"
#include "platform/ui_seams.h"
#include "settings_window/settings_window.h"
#include "store/book.h"
#include "store/module1.h"
#include "store/presented_passwords.h"
#include "store/server_book.h"
#include "store/settings.h"
#include "shown_window.h"
#include "throwaway_cluster.h"

namespace {

const QString kUpdatePassword = QStringLiteral("update-pw");
const QString kServerBook = QStringLiteral("harness");

// The first book, made into a server book; the URL names it from then on.
QString putOnServer(Database& first) {
  pg::Connection(clusterAddress(QStringLiteral("postgres")), QString(), QString())
      .execute(QStringLiteral("CREATE DATABASE ") + kServerBook);
  pg::Connection admin(clusterAddress(kServerBook), QString(), QString());
  server_book::create(admin, first, QStringLiteral("access-pw"), kUpdatePassword);
  return clusterUrl(kServerBook);
}

QString group(int writer) { return QStringLiteral("G%1").arg(writer); }
QString renamed(int writer) { return QStringLiteral("H%1").arg(writer); }
QString name(int writer, int i) { return QStringLiteral("w%1-%2").arg(writer).arg(i); }
QString postalCode(int writer, int i) { return QStringLiteral("%1-%2").arg(writer).arg(i); }

int rowOf(FlexGrid* grid, const QString& text) {
  for (int row = 0; row < grid->Rows(); ++row)
    if (grid->TextMatrix(row, 0) == text) return row;
  return -1;
}

void registerEntry(Form1& main, int writer, int i) {
  main.Command2_Click();
  Form2* editor = shown<Form2>();
  editor->Text1[0]->setText(name(writer, i));
  editor->Text1[1]->setText(name(writer, i) + QStringLiteral("@x.jp"));
  editor->Text1[2]->setText(QStringLiteral("かきて%1").arg(i));
  editor->Text2[4]->setText(postalCode(writer, i));
  editor->MSFlexGrid1->setRow(rowOf(editor->MSFlexGrid1, group(writer)));
  editor->Command4->click();
  editor->Command1->click();
}

void pickAndDrop(Form1& main, int writer) {
  main.Text1->setText(QStringLiteral("w%1-").arg(writer));
  main.Command1_Click();
  main.Command6_Click();
  main.Command7_Click();
  main.Command9_Click();
}

void renameOwnGroup(Form1& main, int writer) {
  main.Command4_Click();
  Form6* settings = shown<Form6>();
  settings->rowset(rowOf(settings->MSFlexGrid1, group(writer)));
  settings->Text1->setText(renamed(writer));
  settings->Command6_Click();
  settings->Command3_Click();
}

// One program: returns how many messages it was shown (none expected).
int runWriter(int writer, int entries) {
  seams::TestSeams ui;
  ui.answers.assign(16, true);
  Form1 main;
  if (!main.Form_Load() || main.Label6->text() != QStringLiteral("共有モード")) {
    std::fprintf(stderr, "writer %d: no shared book: %s\n", writer, qPrintable(ui.told.join(QLatin1Char('|'))));
    return 100;
  }
  for (int i = 0; i < entries; ++i) {
    registerEntry(main, writer, i);
    if (i % 25 == 0) pickAndDrop(main, writer);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  renameOwnGroup(main, writer);
  // The rename's own question is expected; anything else would be an error shown.
  ui.told.removeAll(QStringLiteral("'%1'→'%2'に変更します。よろしいですか。").arg(group(writer), renamed(writer)));
  for (const QString& message : ui.told) std::fprintf(stderr, "writer %d was told: %s\n", writer, qPrintable(message));
  return int(ui.told.size());
}

// Returns the shared path the writers are given.
QString prepare(const QString& shared, const std::vector<QString>& folders, bool onServer) {
  book::create(shared, bookFilePassword());
  Database db;
  db.open(shared, bookFilePassword());
  settings::insert(db, settings::kUpdatePassword, secrets::hashPassword(kUpdatePassword));
  for (int k = 0; k < int(folders.size()); ++k)
    db.execute(QStringLiteral("INSERT INTO コード (キー,区分) VALUES (?,'メール')"), {group(k)});
  const QString path = onServer ? putOnServer(db) : shared;
  for (const QString& folder : folders) {
    QDir().mkpath(folder);
    const QString local = folder + QStringLiteral("/data.mdb");
    book::create(local, bookFilePassword());
    Database own;
    own.open(local, bookFilePassword());
    settings::insert(own, settings::kSharedPath, path);
    settings::insert(own, settings::kSharedUpdatePassword, presented_passwords::sealed(kUpdatePassword));
  }
  return path;
}

QStringList problemsIn(const QString& path, int writers, int entries) {
  QStringList problems;
  Database db;
  if (pg::isServerUrl(path))
    db.openServer(std::make_unique<pg::Connection>(clusterAddress(kServerBook), QString(), QString()));
  else
    db.open(path, bookFilePassword());
  const int total = db.openRecordset(QStringLiteral("SELECT COUNT(*) FROM メール")).Fields(0).toInt();
  if (total != writers * entries)
    problems << QStringLiteral("%1 entries instead of %2").arg(total).arg(writers * entries);
  for (int k = 0; k < writers; ++k) {
    for (int i = 0; i < entries; ++i) {
      Recordset rs = db.openRecordset(QStringLiteral("SELECT メール.キー, 名簿.郵便番号 FROM メール LEFT JOIN 名簿 ON "
                                                     "CAST(名簿.ID AS TEXT) = メール.予備１ "
                                                     "WHERE メール.名前 = ?"),
                                      {name(k, i)});
      if (rs.RecordCount() != 1) {
        problems << QStringLiteral("%1 stored %2 times").arg(name(k, i)).arg(rs.RecordCount());
      } else if (rs.text(0) != renamed(k) + QLatin1Char('/') || rs.text(1) != postalCode(k, i)) {
        problems << QStringLiteral("%1 has key %2 and details %3").arg(name(k, i), rs.text(0), rs.text(1));
      }
    }
  }
  QStringList groups;
  for (Recordset rs = db.openRecordset(QStringLiteral("SELECT キー FROM コード WHERE 区分 = 'メール' ORDER BY ID"));
       !rs.Eof(); rs.MoveNext())
    groups << rs.text(0);
  for (int k = 0; k < writers; ++k)
    if (groups.count(renamed(k)) != 1 || groups.contains(group(k)))
      problems << QStringLiteral("group list %1").arg(groups.join(QLatin1Char(',')));
  if (!db.isServer() && db.openRecordset(QStringLiteral("PRAGMA integrity_check")).text(0) != QLatin1String("ok"))
    problems << QStringLiteral("integrity");
  problems.removeDuplicates();
  return problems;
}

int runParent(int writers, int entries, bool onServer) {
  QTemporaryDir work;
  // The writers open their presented password with the key it was sealed under, the harness's
  // own: no real keyring is reached.
  qputenv("XDG_CONFIG_HOME", work.filePath(QStringLiteral("config")).toUtf8());
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  const QString shared = work.filePath(QStringLiteral("shared.mdb"));
  std::vector<QString> folders;
  for (int k = 0; k < writers; ++k) folders.push_back(work.filePath(QStringLiteral("writer%1").arg(k)));
  const QString path = prepare(shared, folders, onServer);
  QElapsedTimer clock;
  clock.start();
  std::vector<std::unique_ptr<QProcess>> processes;
  for (int k = 0; k < writers; ++k) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NUBRELO_HOME"), folders[size_t(k)]);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--writer"), QString::number(k), QString::number(entries), folders[size_t(k)]});
    processes.push_back(std::move(process));
  }
  int told = 0;
  for (auto& process : processes) {
    process->waitForFinished(-1);
    told += process->exitCode();
  }
  const QStringList problems = problemsIn(path, writers, entries);
  std::printf("%s: %d writers, %d entries written in %.1f s, %d messages shown, %lld problems\n",
              onServer ? "server book" : "book file", writers, writers * entries, double(clock.elapsed()) / 1000, told,
              qlonglong(problems.size()));
  for (const QString& problem : problems.mid(0, 10)) std::printf("  %s\n", qPrintable(problem));
  const bool passed = told == 0 && problems.isEmpty();
  std::printf("%d passed, %d failed\n", passed ? 1 : 0, passed ? 0 : 1);
  return passed ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 5 && QByteArray(argv[1]) == "--writer") {
    QApplication app(argc, argv);
    return runWriter(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]).toInt());
  }
  QCoreApplication app(argc, argv);
  QStringList arguments = app.arguments().mid(1);
  const bool onServer = arguments.removeAll(QStringLiteral("--server")) > 0;
  const int writers = arguments.value(0).toInt();
  const int entries = arguments.value(1).toInt();
  return runParent(writers > 0 ? writers : 4, entries > 0 ? entries : 500, onServer);
}
