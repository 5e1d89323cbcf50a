// nubrelo_server_bench [N]: the address list on a server book of N entries (default 100000) over
// the loopback, against the same work asked of the server through psql. Runs inside a throwaway
// cluster:  pg_virtualenv -t build/bench/nubrelo_server_bench 100000
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "book_generator.h"
#include "throwaway_cluster.h"
#include "main_window/main_window.h"
#include "platform/database.h"
#include "platform/row_list.h"
#include "platform/pg_connection.h"
#include "platform/program_folder.h"
#include "platform/ui_seams.h"
#include "report.h"
#include "store/book.h"
#include "store/presented_passwords.h"
#include "store/server_book.h"
#include "store/settings.h"

namespace bench {

namespace {

constexpr int kDefaultEntries = 100000;
constexpr double kRatioGoal = 2.0;
const QString kBook = QStringLiteral("bench_book");
const QString kUpdatePassword = QStringLiteral("bench-update");

// What the list reads of a changed book, and a search done by the server itself: the three
// texts, any letter case.
const QString kEveryEntry = QStringLiteral("SELECT ID, 名前, アドレス, ふりがな, 予備２ FROM メール ORDER BY ID");
QString serverSearch(const QString& token) {
  return QStringLiteral(
             "SELECT ID FROM メール WHERE 名前 ILIKE '%%1%' OR アドレス ILIKE '%%1%' OR ふりがな ILIKE '%%1%'")
      .arg(token);
}

QString groupQuery(const QString& group) {
  return QStringLiteral("SELECT ID FROM メール WHERE strpos('/' || キー, '/%1/') > 0").arg(group);
}

// The best of three runs of the statement in psql, as its \timing reports them (the rows
// fetched into psql, none printed).
double psqlMilliseconds(const QString& sql) {
  QStringList arguments = {QStringLiteral("-X"),        QStringLiteral("-q"),         QStringLiteral("-o"),
                           QStringLiteral("/dev/null"), QStringLiteral("-d"),         kBook,
                           QStringLiteral("-c"),        QStringLiteral("\\timing on")};
  for (int run = 0; run < 3; ++run) arguments << QStringLiteral("-c") << sql;
  QProcess psql;
  psql.start(QStringLiteral("psql"), arguments);
  if (!psql.waitForFinished(120000) || psql.exitCode() != 0)
    throw std::runtime_error("psql failed: " + psql.readAllStandardError().toStdString());
  double best = -1;
  const QString said = QString::fromUtf8(psql.readAllStandardOutput());
  for (const QRegularExpressionMatch& time :
       QRegularExpression(QStringLiteral("Time: ([0-9.]+) ms")).globalMatch(said)) {
    const double ms = time.captured(1).toDouble();
    if (best < 0 || ms < best) best = ms;
  }
  if (best < 0) throw std::runtime_error("psql printed no timing: " + said.toStdString());
  return best;
}

void settle() { QApplication::processEvents(); }

int listedEntries(const MainWindow& form) { return form.addressList->model()->rowCount(); }

// The local book made into a server book, and this installation pointed at it with the
// update password.
void putOnServer(const QString& bookPath) {
  pg::Connection(clusterAddress(QStringLiteral("postgres")), QString(), QString())
      .execute(QStringLiteral("CREATE DATABASE ") + kBook);
  pg::Connection admin(clusterAddress(kBook), QString(), QString());
  Database local;
  if (local.open(bookPath, bookFilePassword()) != Database::OpenError::None)
    throw std::runtime_error("cannot open the local book");
  server_book::create(admin, local, QStringLiteral("bench-access"), kUpdatePassword);
  settings::insert(local, settings::kSharedPath, clusterUrl(kBook));
  settings::insert(local, settings::kSharedUpdatePassword, presented_passwords::sealed(kUpdatePassword));
}

void run(seams::TestSeams& seams) {
  Report report;
  std::unique_ptr<MainWindow> form;
  const double startMs = medianOfFive(
      [&] {
        form.reset();
        settle();
      },
      [&] {
        form = std::make_unique<MainWindow>();
        if (!form->load() || !pg::isPostgresUrl(form->book().path()))
          throw std::runtime_error("the server book did not open");
        settle();
      });
  const double everyEntryMs = psqlMilliseconds(kEveryEntry);
  report.add({"start-up to a filled list", listedEntries(*form), startMs, everyEntryMs, std::nullopt, std::nullopt,
              QStringLiteral("login, rows read, sorted, shown; psql: the rows read")});

  // Another program changes one entry each time, so every refill reads the book again.
  pg::Connection other(clusterAddress(kBook), QString(), QString());
  const double fillMs = medianOfFive(
      [&] {
        other.execute(QStringLiteral("UPDATE メール SET 予備２ = 予備２ WHERE ID = 1"));
        form->searchBox->clear();
      },
      [&] {
        form->showAddresses();
        settle();
      });
  report.add({"list fill after another program's change", listedEntries(*form), fillMs, everyEntryMs, kRatioGoal,
              std::nullopt, QStringLiteral("psql: the same rows read")});

  const QString group = BookGenerator::typicalGroup();
  const double groupMs = medianOfFive(
      [&] {
        form->groupFilter->setCurrentIndex(0);
        form->showAddresses();
        form->groupFilter->setCurrentIndex(form->groupFilter->findText(group));
      },
      [&] {
        form->showAddresses();
        settle();
      });
  report.add({"group filter", listedEntries(*form), groupMs, psqlMilliseconds(groupQuery(group)), kRatioGoal,
              std::nullopt, QStringLiteral("「%1」; psql: the same group's IDs").arg(group)});
  form->groupFilter->setCurrentIndex(0);

  const QString token = BookGenerator::searchToken();
  const double searchMs = medianOfFive(
      [&] {
        form->searchBox->clear();
        form->showAddresses();
        form->searchBox->setText(token);
      },
      [&] {
        form->showAddresses();
        settle();
      });
  report.add({"search matching 1%", listedEntries(*form), searchMs, psqlMilliseconds(serverSearch(token)), kRatioGoal,
              std::nullopt, QStringLiteral("「%1」; psql: ILIKE on the three texts by the server").arg(token)});
  report.print();
  for (const QString& text : seams.told) std::printf("message shown during the run: %s\n", qPrintable(text));
  form.reset();
}

}  // namespace

}  // namespace bench

int main(int argc, char** argv) {
  const int entries = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : bench::kDefaultEntries;
  if (entries <= 0 || qEnvironmentVariableIsEmpty("PGHOST")) {
    std::fprintf(stderr, "usage: pg_virtualenv -t nubrelo_server_bench [N]  (N entries, default %d)\n",
                 bench::kDefaultEntries);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  qputenv("NUBRELO_HOME", home.path().toUtf8());
  // The presented password is sealed with a key of this run: no keyring is reached.
  qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  seams::TestSeams seams;
  try {
    const QString bookPath = program_folder::dataFile();
    book::create(bookPath, bookFilePassword());
    const bench::BookGenerator generator(entries);
    generator.fill(bookPath);
    const double copyMs = bench::millisecondsOf([&] { bench::putOnServer(bookPath); });
    std::printf("server book: %d entries, copied from the local book in %.0f ms\n\n", entries, copyMs);
    bench::run(seams);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "benchmark failed: %s\n", error.what());
    return 1;
  }
  return 0;
}
