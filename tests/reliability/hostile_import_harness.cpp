// The hostile imports: files of absurd shapes and of great size, each previewed and imported
// into an empty book by a child process of its own, with the time it took and the most memory
// it held. The files are made in a temporary folder and deleted afterwards.
//
//   nubrelo_hostile_import_harness [MB of the large files (200)]
//   nubrelo_hostile_import_harness --import <file>   (run by the harness itself)
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "csv_import/import_preview.h"
#include "platform/database.h"
#include "platform/text_codec.h"
#include "platform/ui_seams.h"
#include "store/book.h"
#include "store/module1.h"

namespace {

constexpr qsizetype kMegabyte = 1024 * 1024;

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Writes the lines that line(i) gives, i from 0, until the file has megabytes MB.
bool writeLines(const QString& path, qsizetype megabytes, const std::function<QByteArray(qsizetype)>& line) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QByteArray chunk;
  for (qsizetype i = 0; file.size() < megabytes * kMegabyte; ++i) {
    chunk += line(i);
    if (chunk.size() < kMegabyte) continue;
    if (file.write(chunk) != chunk.size()) return false;
    chunk.clear();
  }
  return file.write(chunk) == chunk.size();
}

QByteArray cp932(const QString& text) { return text_codec::encodeCp932(text); }

QByteArray card(qsizetype i) {
  const QString n = QString::number(i);
  return QStringLiteral(
             "BEGIN:VCARD\r\nVERSION:3.0\r\nN:山田;太郎%1;;;\r\nFN:山田 "
             "太郎%1\r\nEMAIL;TYPE=INTERNET:taro%1@example.jp\r\n"
             "X-PHONETIC-LAST-NAME:やまだ\r\nX-PHONETIC-FIRST-NAME:たろう\r\nCATEGORIES:友人,仕事\r\n"
             "TEL;TYPE=CELL:090-1234-5678\r\nADR;TYPE=HOME:;;千代田1-1;千代田区;東京都;100-0001;日本\r\nEND:VCARD\r\n")
      .arg(n)
      .toUtf8();
}

QByteArray csvLine(qsizetype i) {
  return cp932(
      QStringLiteral("山田 太郎%1,taro%1@example.jp,やまだ たろう,友人,仕事,090-1234-5678,東京都千代田区千代田1-1\r\n")
          .arg(i));
}

struct HostileFile {
  const char* name;
  const char* shape;
};

// The files of the issue: a colon-less line with 300,000 folded lines after it, a line of
// 500,000 columns, and a vCard and a CSV file of the usual shape and great size.
bool makeFiles(const QTemporaryDir& dir, qsizetype largeMb) {
  const QByteArray folded = " " + QByteArray(38, 'a') + "\r\n";
  return writeFile(dir.filePath("folded.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:folded\r\nA LINE WITHOUT A COLON\r\n" +
                                                   folded.repeated(300000) +
                                                   "EMAIL:folded@example.jp\r\nEND:VCARD\r\n") &&
         writeFile(dir.filePath("wide.csv"), "name,address\r\n" + QByteArray("a,").repeated(499999) + "a\r\n") &&
         writeLines(dir.filePath("large.vcf"), largeMb, card) &&
         writeLines(dir.filePath("large.csv"), largeMb, csvLine);
}

// The most memory this process has held, from the kernel's own count.
QByteArray peakMemory() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return "?";
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).simplified();
  return "?";
}

// The settings window's import of the file into an empty book: the preview, then the first three
// columns mapped to name, address and reading.
int runChild(const QString& path) {
  QTemporaryDir home;
  qputenv("NUBRELO_HOME", home.path().toUtf8());
  const QString bookPath = home.filePath(QStringLiteral("data.mdb"));
  book::create(bookPath, bookFilePassword());
  if (Module1::db.open(bookPath, bookFilePassword()) != Database::OpenError::None) return 2;
  seams::TestSeams ui;
  QElapsedTimer timer;
  timer.start();
  auto* mapping = new Form4(nullptr, nullptr, path);
  const qint64 previewMs = timer.elapsed();
  if (mapping->Combo1[0]->count() > 3) {
    for (int box = 0; box < 3; ++box) mapping->Combo1[size_t(box)]->setCurrentIndex(box + 1);
    mapping->Command1_Click();
  }
  const qint64 totalMs = timer.elapsed();
  const QString entries = Module1::db.openRecordset(QStringLiteral("SELECT count(*) FROM メール")).text(0);
  std::printf("preview %lld ms, all %lld ms, peak %s, %s entries stored; told: %s\n", previewMs, totalMs,
              peakMemory().constData(), qPrintable(entries), qPrintable(ui.told.join(u' ').replace(u'\n', u' ')));
  delete mapping;
  Module1::db.close();
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc == 3 && QByteArray(argv[1]) == "--import") return runChild(QString::fromLocal8Bit(argv[2]));
  const qsizetype largeMb = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 200;
  QTemporaryDir dir;
  if (!makeFiles(dir, largeMb)) {
    std::printf("the files could not be written in %s\n", qPrintable(dir.path()));
    return 2;
  }
  const HostileFile files[] = {{"folded.vcf", "vCard: a line without a colon, then 300,000 folded lines"},
                               {"wide.csv", "CSV: one line of 500,000 columns"},
                               {"large.vcf", "vCard of the usual shape"},
                               {"large.csv", "CSV of the usual shape, CP932"}};
  bool failed = false;
  for (const HostileFile& file : files) {
    const QString path = dir.filePath(QString::fromLatin1(file.name));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--import"), path});
    const bool done = child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    failed = failed || !done;
    std::printf("%s (%.0f MB): %s", file.shape, double(QFileInfo(path).size()) / kMegabyte,
                done ? child.readAllStandardOutput().constData() : "the child failed\n");
    std::fflush(stdout);
  }
  return failed ? 1 : 0;
}
