#include "settings_window/address_export.h"

#include <memory>
#include <optional>

#include "formats/export_lines.h"
#include "platform/database.h"
#include "platform/long_work.h"
#include "platform/safe_file.h"
#include "platform/text_codec.h"
#include "platform/ui_seams.h"
#include "store/entries.h"
#include "store/membership_key.h"
#include "store/apostrophe.h"
#include "store/roster.h"

namespace address_export {

bool forEachLine(Database& db, const QString& group, bool withDetails, Format format,
                 const std::function<bool(const Line&, qsizetype, qsizetype)>& take) {
  // A page at a time, so a large book is never held whole.
  constexpr qint64 kEntriesPerPage = 20000;
  static const QStringList kNoDetails(9, QString());
  const qsizetype total = entries::countForExport(db, group);
  std::optional<roster::DetailsIndex> roster;
  if (withDetails) roster.emplace(db);
  qsizetype done = 0;
  return entries::forEachExported(db, group, kEntriesPerPage, [&](const entries::Entry& entry) {
    const QStringList details = roster ? roster->detailsFor(entry).value_or(kNoDetails) : QStringList();
    // A vCard is read by other programs, so it holds the texts as the lists show them, apostrophes put back.
    const auto shown = [&entry](const QString& field, int index) {
      return apostrophe::shown(field, entry.record, index);
    };
    const QString text =
        format == Format::Csv
            ? export_lines::csvLine(entry.name, entry.address, entry.reading, details, entry.key)
            : export_lines::vcardText(shown(entry.name, 0), shown(entry.address, 1), shown(entry.reading, 2),
                                      membership_key::read(entry.key), details);
    ++done;
    return take({text, entry.name, entry.address}, done, std::max(total, done));
  });
}

}  // namespace address_export

namespace {

using Encoder = std::optional<QByteArray> (*)(const QString&);
// Runs take for every line in order; false when take stopped it or the user cancelled.
using Lines = std::function<bool(const std::function<bool(const address_export::Line&)>& take)>;

// Lines are encoded and written a piece at a time: a large book never needs its whole text twice.
constexpr qsizetype kLinesPerPiece = 2000;

std::optional<QByteArray> toUtf8(const QString& text) { return text.toUtf8(); }

enum class Outcome { Written, Unfit, Cancelled, Failed };

struct Written {
  Outcome outcome;
  QString failure;  // why, when Failed
};

// Writes prefix and the lines, each ended by CR LF and encoded by encode, to a file beside path
// that takes the place of path only once every byte is written; path keeps its permission bits.
// Unfit when encode cannot hold a piece. On anything but Written, path is left as it was.
Written writeFile(const QString& path, const QByteArray& prefix, const Lines& lines, Encoder encode) {
  safe_file::PrivateTemp file(path);
  QString failure = file.keepTargetMode();
  if (failure.isEmpty()) failure = file.write(prefix);
  if (!failure.isEmpty()) return {Outcome::Failed, failure};
  QString piece;
  qsizetype inPiece = 0;
  bool unfit = false;
  const auto flush = [&] {
    const std::optional<QByteArray> bytes = encode(piece);
    piece.clear();
    inPiece = 0;
    unfit = !bytes;
    if (bytes) failure = file.write(*bytes);
    return bytes && failure.isEmpty();
  };
  const bool whole = lines([&](const address_export::Line& line) {
    piece.append(line.text).append(QStringLiteral("\r\n"));
    return ++inPiece < kLinesPerPiece || flush();
  });
  if (whole && (piece.isEmpty() || flush())) {
    failure = file.commit(true);
    return {failure.isEmpty() ? Outcome::Written : Outcome::Failed, failure};
  }
  if (unfit) return {Outcome::Unfit, {}};
  return {failure.isEmpty() ? Outcome::Cancelled : Outcome::Failed, failure};
}

struct Unfit {
  qsizetype count = 0;
  std::optional<address_export::Line> first;
};

// The lines CP932 cannot hold; nothing when the user cancelled.
std::optional<Unfit> unfitLines(const Lines& lines) {
  Unfit unfit;
  const bool counted = lines([&unfit](const address_export::Line& line) {
    if (text_codec::fitsCp932(line.text)) return true;
    if (!unfit.first) unfit.first = line;
    ++unfit.count;
    return true;
  });
  if (!counted) return std::nullopt;
  return unfit;
}

// Writes the lines in CP932, or, when CP932 cannot hold them and the user agrees, in UTF-8 with
// a byte-order mark; Unfit when the user said No. endProgress closes the progress before the
// question.
Written writeCsv(QWidget* parent, const QString& path, const Lines& lines, const std::function<void()>& endProgress) {
  const Written cp932 = writeFile(path, QByteArray(), lines, text_codec::toCp932);
  if (cp932.outcome != Outcome::Unfit) return cp932;
  const std::optional<Unfit> unfit = unfitLines(lines);
  endProgress();
  if (!unfit) return {Outcome::Cancelled, {}};
  // Another program may have changed the book since: then CP932 holds every line.
  if (!unfit->first) return writeFile(path, QByteArray(), lines, text_codec::toCp932);
  const QString question = QStringLiteral(
                               "Shift_JISで書き出せない文字を含むアドレスが%1件あります（最初の1件：%2 %3）。\n"
                               "UTF-8（BOM付き）で書き出しますか？")
                               .arg(unfit->count)
                               .arg(unfit->first->name.trimmed(), unfit->first->address.trimmed());
  if (!seams::messages().ask(parent, question)) return {Outcome::Unfit, {}};
  return writeFile(path, QByteArrayLiteral("\xEF\xBB\xBF"), lines, toUtf8);
}

}  // namespace

bool exportAddresses(Database& book, QWidget* parent, const QString& group, bool withDetails) {
  const std::optional<QString> chosen =
      seams::fileDialogs().saveFile(parent, QStringLiteral("ＣＳＶファイル(*.csv)|*.csv|vCardファイル(*.vcf)|*.vcf"));
  if (!chosen || chosen->isEmpty()) return false;
  const bool vcards = chosen->endsWith(QStringLiteral(".vcf"), Qt::CaseInsensitive);
  const QString path = vcards ? *chosen : export_lines::csvPath(*chosen);

  std::unique_ptr<LongWork> work;
  const Lines lines = [&](const std::function<bool(const address_export::Line&)>& take) {
    return address_export::forEachLine(
        book, group, withDetails, vcards ? address_export::Format::VCard : address_export::Format::Csv,
        [&](const address_export::Line& line, qsizetype done, qsizetype total) {
          if (!work)
            work = std::make_unique<LongWork>(parent, QStringLiteral("アドレスを書き出しています…"), total, true);
          return work->step(done) && take(line);
        });
  };
  Written written{Outcome::Failed, {}};
  const bool read = seams::guarded(parent, [&] {
    // vCards are UTF-8 by their own rule; every character fits.
    written = vcards ? writeFile(path, QByteArray(), lines, toUtf8)
                     : writeCsv(parent, path, lines, [&work] { work.reset(); });
  });
  work.reset();
  if (!read) return false;
  switch (written.outcome) {
    case Outcome::Written:
      seams::messages().tell(parent, QStringLiteral("アドレスデータをファイルにエクスポートしました。"));
      return true;
    case Outcome::Cancelled:
      // The file takes its place only once whole, so a cancel leaves none behind.
      seams::messages().tell(parent, QStringLiteral("エクスポートを中止しました。ファイルは書き出していません。"));
      return false;
    case Outcome::Failed:
      seams::messages().tell(parent,
                             QStringLiteral("ファイル「%1」に書き込めませんでした。\n%2").arg(path, written.failure));
      return false;
    case Outcome::Unfit:  // the user said No
      return false;
  }
  return false;
}
