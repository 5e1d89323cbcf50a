// Closes the program again and again while another program writes to its book, with links
// planted where the program writes its backup and its hand-off page: every backup must be a
// sound snapshot of one moment, and nothing may be written through a link.
//
//   nubrelo_backup_harness [closes (20)]
//   nubrelo_backup_harness --writer <book>   (run by the harness itself)
#include <QApplication>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>

#include "damaged_book.h"
#include "main_window/main_window.h"
#include "list_cells.h"
#include "platform/row_list.h"
#include "platform/program_folder.h"
#include "platform/ui_seams.h"
#include "store/backup.h"
#include "store/book.h"
#include "writer_marks.h"

namespace {

constexpr int kEntries = 60000;
const QByteArray kVictim = "another user's file";

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces name with a link to a file the program must never write.
void plantLink(const QString& name, const QString& victim) {
  QFile::remove(name);
  QFile::link(victim, name);
}

// One run of the program: start, hand one entry to a new message, close.
void startHandOffAndClose() {
  MainWindow form;
  if (!form.load()) return;
  form.handOffMode->setCurrentIndex(0);
  list_cells::select(form.addressList, 0);
  form.addSelectedButton->click();
  form.handOffButton->click();
  form.close();
}

QString checkClose(const QString& victim) {
  const QString backup = program_folder::backupFile();
  if (bytesOf(victim) != kVictim) return QStringLiteral("written through a planted link");
  if (QFileInfo(backup).isSymLink() || QFileInfo(program_folder::handOffPage()).isSymLink())
    return QStringLiteral("a planted link is still in place");
  if (const QString problem = backup::problem(backup, bookFilePassword()); !problem.isEmpty()) return problem;
  if (!marksAgree(backup)) return QStringLiteral("the backup holds half a transaction");
  return QString();
}

int runParent(int closes) {
  QTemporaryDir home;
  qputenv("NUBRELO_HOME", home.path().toUtf8());
  const QString data = program_folder::dataFile();
  book::create(data, bookFilePassword());
  addEntries(data, kEntries);
  const QString victim = home.filePath(QStringLiteral("victim"));
  {
    QFile f(victim);
    if (!f.open(QIODevice::WriteOnly) || f.write(kVictim) != kVictim.size()) return 2;
  }
  QProcess writer;
  writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--writer"), data});
  if (!writer.waitForStarted()) return 2;

  seams::TestSeams ui;
  int passed = 0;
  int failed = 0;
  for (int close = 0; close < closes; ++close) {
    if (close % 2 == 0) {
      plantLink(program_folder::backupFile(), victim);
      plantLink(program_folder::handOffPage(), victim);
    }
    const qsizetype handOffs = ui.links.size();
    startHandOffAndClose();
    QString problem = checkClose(victim);
    if (problem.isEmpty() && ui.links.size() != handOffs + 1) problem = QStringLiteral("no hand-off");
    if (problem.isEmpty() && ui.told.isEmpty()) {
      ++passed;
    } else {
      ++failed;
      std::printf("close %d: %s %s\n", close, qPrintable(problem), qPrintable(ui.told.join(QLatin1Char(' '))));
      ui.told.clear();
    }
  }
  writer.kill();
  writer.waitForFinished();
  std::printf("backups under a writer with planted links: %d closes\n%d passed, %d failed\n", closes, passed, failed);
  return failed == 0 && passed > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 3 && QByteArray(argv[1]) == "--writer") {
    QCoreApplication app(argc, argv);
    const std::atomic<bool> never = false;
    markUntil(QString::fromLocal8Bit(argv[2]), never);
    return 0;
  }
  QApplication app(argc, argv);
  const int closes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20;
  return runParent(closes > 0 ? closes : 20);
}
