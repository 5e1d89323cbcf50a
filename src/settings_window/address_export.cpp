#include "settings_window/address_export.h"

#include <QHash>
#include <memory>

#include "csv_import/long_work.h"
#include "platform/database.h"
#include "platform/safe_file.h"
#include "platform/text_codec.h"
#include "platform/ui_seams.h"
#include "store/module1.h"

namespace address_export {

namespace {

const QString kBlank = QStringLiteral(" ");

// The entry a roster link names: its text equals an ID written in decimal digits, so Null, a cut
// link (" ") and anything with a sign, a space or a leading zero name none.
std::optional<qint64> entryNumber(const QString& link) {
  if (link.isEmpty() || link.size() > 18 || link.front() == u'0') return std::nullopt;
  for (const QChar c : link)
    if (c < u'0' || c > u'9') return std::nullopt;
  return link.toLongLong();
}

// Every roster row's details text, found by the row's ID or by the entry its メール or
// 携帯メール names (the first such row).
class Roster {
 public:
  explicit Roster(Database& db) {
    // The engine joins the nine values: a book may hold a roster row for every entry.
    QString details;
    for (const char* column : {"姓", "名", "携帯電話", "サークルネーム", "郵便番号", "ＴＥＬ", "ＦＡＸ", "住所１", "住所２"})
      details += QStringLiteral("ifnull(nullif(%1,' '),'') || ',' || ").arg(QString::fromUtf8(column));
    details.chop(4);
    Recordset rs = db.openRecordset(
        QStringLiteral("SELECT ID,%1,メール,携帯メール FROM 名簿 ORDER BY ID ;").arg(details));
    byId_.reserve(rs.RecordCount());
    for (; !rs.Eof(); rs.MoveNext()) {
      const qint64 id = rs.Fields(0).toLongLong();
      byId_.insert(id, rs.text(1));
      for (int link : {2, 3}) {
        const std::optional<qint64> entry = entryNumber(rs.text(link));
        if (entry && !byEntry_.contains(*entry)) byEntry_.insert(*entry, id);
      }
    }
  }

  // The entry's own link (予備１) wins; without one, a roster row that names the entry.
  QString detailsFor(const QVariant& link, qint64 entryId) const {
    const QString linked = link.toString();
    if (!link.isNull() && linked != kBlank) {
      bool ok = false;
      const qint64 id = linked.toLongLong(&ok);
      return ok ? byId_.value(id, kNoDetails) : kNoDetails;
    }
    const auto found = byEntry_.constFind(entryId);
    return found == byEntry_.cend() ? kNoDetails : byId_.value(*found);
  }

 private:
  QHash<qint64, QString> byId_;
  QHash<qint64, qint64> byEntry_;
};

}  // namespace

QString datchg(QString key) {
  key.replace(u'/', u',');
  return key;
}

QString csvPath(const QString& chosen) {
  return chosen.contains(QStringLiteral(".csv"), Qt::CaseSensitive) ? chosen
                                                                     : chosen + QStringLiteral(".csv");
}

QString exportLine(const QString& name, const QString& address, const QString& reading,
                   const QString& details, const QString& key) {
  QString groups = datchg(key);
  groups.chop(1);
  QString line;
  line.reserve(name.size() + address.size() + reading.size() + details.size() + groups.size() + 3);
  return line.append(name).append(u',').append(address).append(u',').append(reading).append(u',')
      .append(details).append(groups);
}

std::vector<Line> lines(Database& db, const QString& group, bool withDetails,
                        const std::function<void(qsizetype, qsizetype)>& progress) {
  const QString sql = QStringLiteral("SELECT 名前,アドレス,ふりがな,キー,予備１,ID FROM メール %1 ORDER BY ID ;");
  using Module1::rs;
  if (group.isEmpty())
    rs = db.openRecordset(sql.arg(QString()));
  else
    rs = db.openRecordset(sql.arg(QStringLiteral("WHERE jet_like('*' || ? || '*', キー)")), {group});
  std::unique_ptr<Roster> roster;
  if (withDetails) roster = std::make_unique<Roster>(db);

  std::vector<Line> result;
  result.reserve(size_t(rs.RecordCount()));
  for (; !rs.Eof(); rs.MoveNext()) {
    const QString name = rs.text(0);
    const QString address = rs.text(1);
    const QString details = roster ? roster->detailsFor(rs.Fields(4), rs.Fields(5).toLongLong()) : QString();
    result.push_back({exportLine(name, address, rs.text(2), details, rs.text(3)), name, address});
    if (progress) progress(qsizetype(result.size()), rs.RecordCount());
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
  const QString question =
      QStringLiteral("Shift_JISで書き出せない文字を含むアドレスが%1件あります（最初の1件：%2 %3）。\n"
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
      seams::fileDialogs().saveFile(parent, QStringLiteral("ＣＳＶファイル(*.csv)|*.csv"));
  if (!chosen || chosen->isEmpty()) return false;
  const QString path = address_export::csvPath(*chosen);

  std::vector<address_export::Line> lines;
  std::unique_ptr<LongWork> work;
  const bool read = seams::guarded(parent, [&] {
    lines = address_export::lines(Module1::db, group, withDetails, [&](qsizetype done, qsizetype total) {
      if (!work) work = std::make_unique<LongWork>(parent, QStringLiteral("アドレスを書き出しています…"), total, false);
      work->step(done);
    });
  });
  work.reset();
  if (!read || !writeLines(parent, path, lines)) return false;
  seams::messages().tell(parent, QStringLiteral("アドレスデータをファイルにエクスポートしました。"));
  return true;
}
