#include "bench_csv.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QStringEncoder>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sqlite3.h>
#include <unistd.h>

#include "bare_sqlite.h"
#include "floors.h"
#include "csv_import/import_preview.h"
#include "platform/database.h"
#include "platform/flex_grid.h"
#include "platform/ui_seams.h"
#include "report.h"
#include "settings_window/address_export.h"
#include "store/book.h"

namespace bench {

namespace {

// Resident memory now, in MB.
double residentMegabytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toDouble() * 4096 / 1048576 : 0;
}

void giveRosterRows(BareConnection& bare) {
  bare.execute(QStringLiteral(
      "INSERT INTO 名簿 (姓,名,携帯電話,サークルネーム,郵便番号,ＴＥＬ,ＦＡＸ,住所１,住所２,メール,携帯メール) "
      "SELECT '山田','太郎','090-1234-5678','友人','100-0001','03-1234-5678',' ','東京都千代田区千代田1-1',' ', "
      "CAST(ID AS TEXT),' ' FROM メール WHERE ID % 3 = 0"));
}

// A CSV field, quoted when it holds a comma, a quote or a line break.
void appendField(QString& line, QStringView field) {
  const bool plain = !field.contains(u',') && !field.contains(u'"') && !field.contains(u'\r') && !field.contains(u'\n');
  if (plain) {
    line += field;
    return;
  }
  line += u'"';
  line += field.toString().replace(QStringLiteral("\""), QStringLiteral("\"\""));
  line += u'"';
}

// What the program writes, by the engine and a loop: the entries in ID order with the details of
// the roster row they link to (予備１), else of the first row naming them (メール or 携帯メール),
// blank ones empty; the groups of the key as fields of their own; fields quoted where they must
// be; CP932, CR LF.
void exportBare(BareConnection& bare, const QString& path) {
  BareStatement select(
      bare.handle(),
      QStringLiteral(
          "SELECT m.名前, m.アドレス, m.ふりがな, r.姓, r.名, r.携帯電話, r.サークルネーム, r.郵便番号, r.ＴＥＬ, "
          "r.ＦＡＸ, r.住所１, r.住所２, m.キー FROM メール m "
          "LEFT JOIN (SELECT entry, min(ID) AS ID FROM (SELECT メール AS entry, ID FROM 名簿 UNION ALL "
          "SELECT 携帯メール, ID FROM 名簿) GROUP BY entry) first ON first.entry = CAST(m.ID AS TEXT) "
          "LEFT JOIN 名簿 r ON r.ID = CASE WHEN m.予備１ IS NOT NULL AND m.予備１ <> ' ' "
          "THEN CAST(m.予備１ AS INTEGER) ELSE first.ID END ORDER BY m.ID"));
  QFile out(path);
  out.open(QIODevice::WriteOnly);
  QStringEncoder cp932("CP932");
  while (select.step()) {
    QString line;
    for (int column = 0; column < 12; ++column) {
      // A detail kept blank (" ") is written empty.
      const QString text = select.text(column);
      appendField(line, column >= 3 && text == QStringLiteral(" ") ? QString() : text);
      line += u',';
    }
    const QString key = select.text(12);
    const QStringView groups = QStringView(key).chopped(std::min<qsizetype>(1, key.size()));
    for (const QStringView group : groups.split(u'/')) {
      appendField(line, group);
      line += u',';
    }
    line.chop(1);
    out.write(cp932.encode(line + QStringLiteral("\r\n")));
  }
  // A file that must outlive a crash is on the disk before it counts as written.
  out.flush();
  ::fsync(out.handle());
}

QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int linesIn(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? int(file.readAll().count("\r\n")) : 0;
}

struct ImportRun {
  double ms = 0;
  double previewMs = 0;
  double previewHeldMb = 0;
};

// The preview and import of file into a new, empty book at target, as a user moving a book would.
ImportRun importInto(const QString& target, const QString& file) {
  book::create(target, bookFilePassword());
  Database book;
  if (book.open(target, bookFilePassword()) != Database::OpenError::None)
    throw std::runtime_error("the book to import into could not open");
  ImportRun run;
  const double before = residentMegabytes();
  run.ms = millisecondsOf([&] {
    ImportPreview* mapping = nullptr;
    run.previewMs = millisecondsOf([&] { mapping = new ImportPreview(book, nullptr, nullptr, file); });
    run.previewHeldMb = residentMegabytes() - before;
    // Item 0 of a box maps nothing; item k + 1 maps column k.
    for (int box = 0; box < 3; ++box) mapping->columnChoices[size_t(box)]->setCurrentIndex(box + 1);
    mapping->columnChoices[3]->setCurrentIndex(13);
    mapping->importClicked();
  });
  // The preview closed itself; it goes before the next run starts.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return run;
}

}  // namespace

CsvPeaks measureCsv(Database& book, BareConnection& bare, Report& report, seams::TestSeams& seams,
                    const QString& folder) {
  CsvPeaks peaks;
  giveRosterRows(bare);
  const QString exported = folder + QStringLiteral("/export.csv");
  startPeak();
  const double exportMs =
      medianOfFive([&] { seams.paths.push_back(exported); }, [&] { exportAddresses(book, nullptr, QString(), true); });
  peaks.exportMb = peakMegabytes();
  const int lines = linesIn(exported);
  const QString floorFile = folder + QStringLiteral("/floor.csv");
  Measurement exportLine{"11 export with details",
                         lines,
                         exportMs,
                         medianOfFive([&] { exportBare(bare, floorFile); }),
                         2.0,
                         std::nullopt,
                         QStringLiteral("floor: the engine's rows, both roster links, quoted where needed, in CP932")};
  exportLine.floorAgrees = contentOf(floorFile) == contentOf(exported);
  report.add(exportLine);

  // Each run's own peak: memory a run freed is given back before the next one starts.
  std::optional<ImportRun> best;
  double previewHeldMb = 0;
  for (int run = 1; run <= 3; ++run) {
    startPeak();
    const ImportRun imported = importInto(folder + QStringLiteral("/import%1.mdb").arg(run), exported);
    peaks.importMb = std::max(peaks.importMb, peakMegabytes());
    if (run == 1) previewHeldMb = imported.previewHeldMb;  // later runs refill memory the first gave back
    if (!best || imported.ms < best->ms) best = imported;
  }
  std::unique_ptr<BareConnection> floorBook;
  int floorRun = 0;
  const double floorMs = medianOfFive(
      [&] {
        const QString path = folder + QStringLiteral("/floor%1.mdb").arg(++floorRun);
        book::create(path, bookFilePassword());
        floorBook = std::make_unique<BareConnection>(path);
      },
      [&] { floors::importLines(*floorBook, exported); });
  Measurement importLine{
      "12 preview + import",
      lines,
      best->ms,
      floorMs,
      2.0,
      std::nullopt,
      QStringLiteral("preview %2 ms holding %1 MB; floor: the file read, split, known address and name left out, "
                     "inserted in one transaction, the address indexes made after")
          .arg(previewHeldMb, 0, 'f', 0)
          .arg(best->previewMs, 0, 'f', 0)};
  BareConnection imported(folder + QStringLiteral("/import1.mdb"));
  importLine.floorAgrees = floors::entriesDigest(imported) == floors::entriesDigest(*floorBook);
  report.add(importLine);
  return peaks;
}

}  // namespace bench
