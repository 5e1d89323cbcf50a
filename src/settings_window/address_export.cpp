#include "settings_window/address_export.h"

#include <memory>
#include <optional>

#include "csv_import/csv_records.h"
#include "csv_import/vcard.h"
#include "platform/database.h"
#include "platform/long_work.h"
#include "platform/safe_file.h"
#include "platform/text_codec.h"
#include "platform/ui_seams.h"
#include "store/entries.h"
#include "store/membership_key.h"
#include "store/module1.h"
#include "store/roster.h"

namespace address_export {

QString csvPath(const QString& chosen) {
  return chosen.contains(QStringLiteral(".csv"), Qt::CaseSensitive) ? chosen : chosen + QStringLiteral(".csv");
}

QString exportLine(const QString& name, const QString& address, const QString& reading, const QStringList& details,
                   const QString& key) {
  QString line =
      csv_records::quoted(name) + u',' + csv_records::quoted(address) + u',' + csv_records::quoted(reading) + u',';
  for (const QString& detail : details) line.append(csv_records::quoted(detail)).append(u',');
  // The key's last character is its last "/"; the one-space key of no group writes nothing.
  QStringList groups = key.chopped(std::min<qsizetype>(1, key.size())).split(u'/');
  for (QString& group : groups) group = csv_records::quoted(group);
  return line + groups.join(u',');
}

std::optional<std::vector<Line>> lines(Database& db, const QString& group, bool withDetails,
                                       const std::function<bool(qsizetype, qsizetype)>& progress, Format format) {
  Recordset rs = entries::forExport(db, group);
  std::optional<roster::DetailsIndex> roster;
  if (withDetails) roster.emplace(db);

  std::vector<Line> result;
  result.reserve(size_t(rs.RecordCount()));
  for (; !rs.Eof(); rs.MoveNext()) {
    const QString name = rs.text(0);
    const QString address = rs.text(1);
    const QStringList details =
        roster ? roster->detailsFor(rs.Fields(4), rs.Fields(5).toLongLong()).value_or(QStringList(9, QString()))
               : QStringList();
    // A vCard is read by other programs, so it holds the texts as the lists show them, apostrophes put back.
    const auto shown = [&rs](int field, int index) { return Module1::shown(rs.Fields(field), rs.Fields(6), index); };
    const QString text =
        format == Format::Csv
            ? exportLine(name, address, rs.text(2), details, rs.text(3))
            : vcard::write({0, shown(0, 0), {shown(1, 1)}, shown(2, 2), membership_key::read(rs.text(3)), details})
                  .chopped(2);
    result.push_back({text, name, address});
    if (progress && !progress(qsizetype(result.size()), rs.RecordCount())) return std::nullopt;
  }
  return result;
}

}  // namespace address_export

namespace {

using Encoder = std::optional<QByteArray> (*)(const QString&);

// Lines are encoded and written a piece at a time: a large book never needs its whole text twice.
constexpr size_t kLinesPerPiece = 2000;

std::optional<QByteArray> toUtf8(const QString& text) { return text.toUtf8(); }

// Writes prefix and the lines, each ended by CR LF and encoded by encode, to a file beside path
// that takes the place of path only once every byte is written; path keeps its permission bits.
// Nothing when encode cannot hold a piece; else the reason of a failure, empty on success. On
// any failure path is left as it was.
std::optional<QString> writeFile(const QString& path, const QByteArray& prefix,
                                 const std::vector<address_export::Line>& lines, Encoder encode) {
  safe_file::PrivateTemp file(path);
  QString failure = file.keepTargetMode();
  if (failure.isEmpty()) failure = file.write(prefix);
  if (!failure.isEmpty()) return failure;
  QString piece;
  for (size_t i = 0; i < lines.size(); ++i) {
    piece.append(lines[i].text).append(QStringLiteral("\r\n"));
    if ((i + 1) % kLinesPerPiece != 0 && i + 1 != lines.size()) continue;
    const std::optional<QByteArray> bytes = encode(piece);
    if (!bytes) return std::nullopt;
    if (failure = file.write(*bytes); !failure.isEmpty()) return failure;
    piece.clear();
  }
  return file.commit(true);
}

// Asks whether to write UTF-8, naming how many entries CP932 cannot hold and the first of them.
bool agreesToUtf8(QWidget* parent, const std::vector<address_export::Line>& lines) {
  const address_export::Line* first = nullptr;
  qsizetype unfit = 0;
  for (const address_export::Line& line : lines) {
    if (text_codec::fitsCp932(line.text)) continue;
    if (!first) first = &line;
    ++unfit;
  }
  Q_ASSERT(first);  // a piece is only lines and their line ends
  const QString question = QStringLiteral(
                               "Shift_JISで書き出せない文字を含むアドレスが%1件あります（最初の1件：%2 %3）。\n"
                               "UTF-8（BOM付き）で書き出しますか？")
                               .arg(unfit)
                               .arg(first->name.trimmed(), first->address.trimmed());
  return seams::messages().ask(parent, question);
}

// Writes the lines in CP932, or, when CP932 cannot hold them and the user agrees, in UTF-8 with
// a byte-order mark. False when nothing was written; the user has been told why, or said No.
bool writeLines(QWidget* parent, const QString& path, const std::vector<address_export::Line>& lines) {
  std::optional<QString> failure = writeFile(path, QByteArray(), lines, text_codec::toCp932);
  if (!failure) {
    if (!agreesToUtf8(parent, lines)) return false;
    failure = writeFile(path, QByteArrayLiteral("\xEF\xBB\xBF"), lines, toUtf8);
  }
  if (failure->isEmpty()) return true;
  seams::messages().tell(parent, QStringLiteral("ファイル「%1」に書き込めませんでした。\n%2").arg(path, *failure));
  return false;
}

}  // namespace

bool exportAddresses(QWidget* parent, const QString& group, bool withDetails) {
  const std::optional<QString> chosen =
      seams::fileDialogs().saveFile(parent, QStringLiteral("ＣＳＶファイル(*.csv)|*.csv|vCardファイル(*.vcf)|*.vcf"));
  if (!chosen || chosen->isEmpty()) return false;
  const bool vcards = chosen->endsWith(QStringLiteral(".vcf"), Qt::CaseInsensitive);
  const QString path = vcards ? *chosen : address_export::csvPath(*chosen);

  std::optional<std::vector<address_export::Line>> lines;
  std::unique_ptr<LongWork> work;
  const bool read = seams::guarded(parent, [&] {
    lines = address_export::lines(
        Module1::db, group, withDetails,
        [&](qsizetype done, qsizetype total) {
          if (!work)
            work = std::make_unique<LongWork>(parent, QStringLiteral("アドレスを書き出しています…"), total, true);
          return work->step(done);
        },
        vcards ? address_export::Format::VCard : address_export::Format::Csv);
  });
  work.reset();
  if (!read) return false;
  if (!lines) {
    // Nothing is written until every line is read, so a cancel leaves no file behind.
    seams::messages().tell(parent, QStringLiteral("エクスポートを中止しました。ファイルは書き出していません。"));
    return false;
  }
  if (vcards) {
    // vCards are UTF-8 by their own rule; every character fits.
    if (const std::optional<QString> failure = writeFile(path, QByteArray(), *lines, toUtf8); !failure->isEmpty()) {
      seams::messages().tell(parent, QStringLiteral("ファイル「%1」に書き込めませんでした。\n%2").arg(path, *failure));
      return false;
    }
  } else if (!writeLines(parent, path, *lines)) {
    return false;
  }
  seams::messages().tell(parent, QStringLiteral("アドレスデータをファイルにエクスポートしました。"));
  return true;
}
