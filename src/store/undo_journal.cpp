#include "store/undo_journal.h"

#include <QUuid>
#include <algorithm>
#include <functional>

#include "platform/database.h"
#include "store/book.h"
#include "store/entries.h"
#include "store/settings.h"

namespace undo_journal {

namespace {

QString& author() {
  static QString installation;
  return installation;
}

// A step changes rows of the tables whose first column is the ID: entries, roster and groups. A
// part of the journal is such a table, or "table.column" for that column alone (the keys a group
// rename rewrites: images of two columns, quicker for a large group than whole rows).
QString tableOf(const QString& part) { return part.section(u'.', 0, 0); }

QString keysPart() {
  return QString::fromUtf8(book::kEntries) + u'.' + book::columnName(book::kEntries, entries::Entry::kKey);
}

QStringList columnsOf(const QString& part) {
  for (const book::Table& described : book::tables()) {
    if (QString::fromUtf8(described.name) != tableOf(part)) continue;
    QStringList names;
    for (const char* column : described.columns) names << book::columnName(column);
    if (part.contains(u'.')) return {names.front(), part.section(u'.', 1)};
    return names;
  }
  throw DbError(QStringLiteral("the undo journal names no table ") + part);
}

// A row as one text: its columns in the table's order, each as its length, a colon and its text,
// or "-" for Null. Both engines give a column the same text, so an image read again compares
// equal while the row is unchanged. Cheaper to make than JSON, which an import of many entries
// would feel. add takes its pieces in turn.
template <typename Add>
void cellPieces(const QVariant& cell, const Add& add) {
  if (cell.isNull()) {
    add(u"-");
    return;
  }
  const QString value = cell.toString();
  char16_t digits[20];
  qsizetype first = std::size(digits);
  for (qsizetype size = value.size(); first == std::ssize(digits) || size > 0; size /= 10)
    digits[--first] = char16_t(u'0' + size % 10);
  add(QStringView(digits + first, std::ssize(digits) - first));
  add(u":");
  add(value);
}

template <typename Add>
void imagePieces(const QVariantList& cells, const Add& add) {
  for (const QVariant& cell : cells) cellPieces(cell, add);
}

QString image(const QVariantList& cells) {
  QString text;
  imagePieces(cells, [&text](QStringView piece) { text += piece; });
  return text;
}

QVariantList cellsOf(const QString& image) {
  QVariantList cells;
  for (qsizetype at = 0; at < image.size();) {
    if (image[at] == u'-') {
      cells << QVariant();
      ++at;
      continue;
    }
    const qsizetype colon = image.indexOf(u':', at);
    if (colon < 0) break;  // not an image of ours: the statement that takes it refuses it
    const qsizetype length = QStringView(image).sliced(at, colon - at).toLongLong();
    cells << QVariant(image.mid(colon + 1, length));
    at = colon + 1 + length;
  }
  return cells;
}

// FNV-1a of an image: a range's digest is the sum over its rows, whatever order they came in.
class Digest {
 public:
  void add(QStringView units) {
    for (const QChar unit : units) {
      hash_ ^= unit.unicode();
      hash_ *= 1099511628211ULL;
    }
  }
  quint64 value() const { return hash_; }

 private:
  quint64 hash_ = 14695981039346656037ULL;
};

quint64 digestOf(QStringView image) {
  Digest digest;
  digest.add(image);
  return digest.value();
}

// The same as of the cells' image, without making it: an import gives one per entry.
quint64 digestOf(const QVariantList& cells) {
  Digest digest;
  imagePieces(cells, [&digest](QStringView piece) { digest.add(piece); });
  return digest.value();
}

using Images = std::map<qint64, QString>;  // by ID

// The images of the rows of table that condition picks, and of those only the wanted ones.
void readImages(Database& db, const QString& table, const QString& condition, const QVariantList& values, Images& into,
                const std::function<bool(qint64 id)>& wanted = {}) {
  const QStringList columns = columnsOf(table);
  db.forEachRow(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ;").arg(columns.join(u','), tableOf(table), condition),
                values, [&](const Row& row) {
                  const qint64 id = row.value(0).toLongLong();
                  if (wanted && !wanted(id)) return true;
                  QString text;
                  for (int i = 0; i < columns.size(); ++i)
                    cellPieces(row.value(i), [&text](QStringView piece) { text += piece; });
                  into.insert_or_assign(into.end(), id, std::move(text));
                  return true;
                });
}

// The rows of table with those IDs: a few to a statement, or for many (the keys of a large group)
// one pass from the first to the last, far quicker than thousands of lookups.
Images imagesOf(Database& db, const QString& table, std::vector<qint64> ids) {
  constexpr size_t kPerStatement = 500;
  Images images;
  if (ids.empty()) return images;
  if (ids.size() > kPerStatement) {
    std::ranges::sort(ids);
    readImages(db, table, QStringLiteral("ID BETWEEN ? AND ?"), {ids.front(), ids.back()}, images,
               [&ids](qint64 id) { return std::ranges::binary_search(ids, id); });
    return images;
  }
  QVariantList values;
  for (const qint64 id : ids) values << id;
  readImages(db, table, QStringLiteral("ID IN (%1)").arg(QStringList(values.size(), QStringLiteral("?")).join(u',')),
             values, images);
  return images;
}

std::optional<QString> found(const Images& images, qint64 id) {
  const auto row = images.find(id);
  return row == images.end() ? std::nullopt : std::optional<QString>(row->second);
}

qint64 lastId(Database& db, const QString& table) {
  return db.openRecordset(QStringLiteral("SELECT coalesce(max(ID), 0) FROM %1 ;").arg(table)).Fields(0).toLongLong();
}

QVariant orNull(const std::optional<QString>& text) { return text ? QVariant(*text) : QVariant(); }
std::optional<QString> textOrNone(const QVariant& value) {
  return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

// One row a step changed; or a range of entries an import added (last set, no before, after
// their digest); or many rows of one part packed into one line (last set, before and after each
// an image of the rows' IDs and images in turn), so that a large group rename writes a few lines
// rather than one per entry.
struct Line {
  QString table;
  qint64 row = 0;
  std::optional<qint64> last;
  std::optional<QString> before;
  std::optional<QString> after;
};

bool isRange(const Line& line) { return line.last && !line.before; }
bool isPacked(const Line& line) { return line.last && line.before; }

// Rows of one part, in ID order, packed a slice at a time: each line stays a modest text.
std::vector<Line> packed(const QString& table, const std::vector<Line>& rows) {
  constexpr size_t kRowsPerLine = 10000;
  std::vector<Line> lines;
  for (size_t from = 0; from < rows.size(); from += kRowsPerLine) {
    const size_t to = std::min(rows.size(), from + kRowsPerLine);
    QString before, after;
    const auto onto = [](QString& text) { return [&text](QStringView piece) { text += piece; }; };
    for (size_t i = from; i < to; ++i) {
      const QVariant id(rows[i].row);
      cellPieces(id, onto(before));
      cellPieces(orNull(rows[i].before), onto(before));
      cellPieces(id, onto(after));
      cellPieces(orNull(rows[i].after), onto(after));
    }
    lines.push_back({table, rows[from].row, rows[to - 1].row, before, after});
  }
  return lines;
}

// The packed lines as the rows they hold. False when a pack is not one of ours.
bool unpack(std::vector<Line>& lines) {
  std::vector<Line> rows;
  for (const Line& line : lines) {
    if (!isPacked(line)) continue;
    const QVariantList before = cellsOf(*line.before);
    const QVariantList after = line.after ? cellsOf(*line.after) : QVariantList();
    if (before.size() % 2 != 0 || after.size() != before.size()) return false;
    for (qsizetype i = 0; i < before.size(); i += 2) {
      if (before[i] != after[i]) return false;
      rows.push_back(
          {line.table, before[i].toLongLong(), std::nullopt, textOrNone(before[i + 1]), textOrNone(after[i + 1])});
    }
  }
  std::erase_if(lines, isPacked);
  lines.insert(lines.end(), rows.begin(), rows.end());
  return true;
}

void writeLines(Database& db, qint64 step, const std::vector<Line>& lines) {
  constexpr size_t kPerStatement = 100;
  for (size_t from = 0; from < lines.size(); from += kPerStatement) {
    const size_t to = std::min(lines.size(), from + kPerStatement);
    QVariantList values;
    for (size_t i = from; i < to; ++i) {
      const Line& line = lines[i];
      values << step << line.table << line.row << (line.last ? QVariant(*line.last) : QVariant()) << orNull(line.before)
             << orNull(line.after);
    }
    db.execute(QStringLiteral("INSERT INTO 取消行 (手順,表,行,終,前,後) VALUES %1 ;")
                   .arg(QStringList(qsizetype(to - from), QStringLiteral("(?,?,?,?,?,?)")).join(u',')),
               values);
  }
}

std::vector<Line> linesOf(Database& db, qint64 step) {
  std::vector<Line> lines;
  db.forEachRow(QStringLiteral("SELECT 表,行,終,前,後 FROM 取消行 WHERE 手順 = ? ;"), {step}, [&](const Row& row) {
    const QVariant last = row.value(2);
    lines.push_back({row.text(0), row.value(1).toLongLong(),
                     last.isNull() ? std::nullopt : std::optional<qint64>(last.toLongLong()), textOrNone(row.value(3)),
                     textOrNone(row.value(4))});
    return true;
  });
  return lines;
}

void dropSteps(Database& db, const QString& condition, const QVariantList& values) {
  db.execute(QStringLiteral("DELETE FROM 取消行 WHERE 手順 IN (SELECT ID FROM 取消手順 WHERE %1) ;").arg(condition),
             values);
  db.execute(QStringLiteral("DELETE FROM 取消手順 WHERE %1 ;").arg(condition), values);
}

// A new change drops the steps it could no longer be redone over, and the oldest beyond kKept.
qint64 newStep(Database& db, const QString& what) {
  dropSteps(db, QStringLiteral("作成者 = ? AND 取消済 = 1"), {author()});
  db.execute(QStringLiteral("INSERT INTO 取消手順 (作成者,内容,取消済) VALUES (?,?,0) ;"), {author(), what});
  const qint64 step = db.lastInsertRowId();
  dropSteps(db,
            QStringLiteral("作成者 = ?1 AND ID < (SELECT min(ID) FROM (SELECT ID FROM 取消手順 WHERE 作成者 = ?1 "
                           "ORDER BY ID DESC LIMIT ?2) AS kept)"),
            {author(), kKept});
  return step;
}

// An import's ranges become rows once checked, so that its redo and a later undo go row by row
// like any other step. False when a row of them is no longer as the import stored it.
bool expandRanges(Database& db, qint64 step, std::vector<Line>& lines) {
  std::vector<Line> rows;
  for (const Line& line : lines) {
    if (!isRange(line)) continue;
    Images stored;
    readImages(db, line.table, QStringLiteral("ID BETWEEN ? AND ?"), {line.row, *line.last}, stored);
    quint64 digest = 0;
    for (const auto& [id, image] : stored) digest += digestOf(image);
    if (qint64(stored.size()) != *line.last - line.row + 1 || QString::number(digest) != line.after) return false;
    for (const auto& [id, image] : stored) rows.push_back({line.table, id, std::nullopt, std::nullopt, image});
  }
  if (rows.empty()) return true;
  db.execute(QStringLiteral("DELETE FROM 取消行 WHERE 手順 = ? AND 終 IS NOT NULL AND 前 IS NULL ;"), {step});
  writeLines(db, step, rows);
  std::erase_if(lines, isRange);
  lines.insert(lines.end(), rows.begin(), rows.end());
  return true;
}

// Whether every row of the lines is as its image expected has it: the step's after image for an
// undo, its before image for a redo.
bool stillAsLeft(Database& db, const std::vector<Line>& lines, std::optional<QString> Line::*expected) {
  std::map<QString, std::vector<qint64>> ids;
  for (const Line& line : lines) ids[line.table].push_back(line.row);
  std::map<QString, Images> now;
  for (const auto& [table, rows] : ids) now[table] = imagesOf(db, table, rows);
  return std::ranges::all_of(lines,
                             [&](const Line& line) { return found(now[line.table], line.row) == line.*expected; });
}

// The row becomes target: written over, put back with its ID, or deleted.
void putBack(Database& db, const Line& line, const std::optional<QString>& current,
             const std::optional<QString>& target) {
  if (!target) {
    db.execute(QStringLiteral("DELETE FROM %1 WHERE ID = ? ;").arg(tableOf(line.table)), {line.row});
    return;
  }
  const QStringList columns = columnsOf(line.table);
  QVariantList cells = cellsOf(*target);
  if (current) {
    QStringList sets;
    for (const QString& column : columns.mid(1)) sets << column + QStringLiteral(" = ?");
    cells.removeFirst();
    db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE ID = ? ;").arg(tableOf(line.table), sets.join(u',')),
               cells << line.row);
    return;
  }
  db.execute(QStringLiteral("INSERT INTO %1 (%2) %3 VALUES (%4) ;")
                 .arg(tableOf(line.table), columns.join(u','), db.givenCounterWords(),
                      QStringList(columns.size(), QStringLiteral("?")).join(u',')),
             cells);
}

enum class Way { Undo, Redo };

Outcome move(Database& db, Way way) {
  if (author().isEmpty() || !kept(db)) return {};
  const bool undoing = way == Way::Undo;
  Database::Transaction transaction(db);
  const Recordset step = db.openRecordset(
      undoing
          ? QStringLiteral("SELECT ID, 内容 FROM 取消手順 WHERE 作成者 = ? AND 取消済 = 0 ORDER BY ID DESC LIMIT 1 ;")
          : QStringLiteral("SELECT ID, 内容 FROM 取消手順 WHERE 作成者 = ? AND 取消済 = 1 ORDER BY ID LIMIT 1 ;"),
      {author()});
  if (step.Eof()) return {};
  const qint64 id = step.Fields(0).toLongLong();
  std::vector<Line> lines = linesOf(db, id);
  const auto from = undoing ? &Line::after : &Line::before;
  const auto to = undoing ? &Line::before : &Line::after;
  if ((undoing && !expandRanges(db, id, lines)) || !unpack(lines) || !stillAsLeft(db, lines, from))
    return {QString(), undoing ? QStringLiteral("ほかのプログラムがこの内容を変更したため、元に戻せません。")
                               : QStringLiteral("ほかのプログラムがこの内容を変更したため、やり直せません。")};
  for (const Line& line : lines) putBack(db, line, line.*from, line.*to);
  db.execute(QStringLiteral("UPDATE 取消手順 SET 取消済 = ? WHERE ID = ? ;"), {undoing ? 1 : 0, id});
  transaction.commit();
  return {step.text(1), QString()};
}

}  // namespace

QString installationId(Database& local) {
  if (const std::optional<QString> id = settings::read(local, settings::kInstallationId)) return *id;
  const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  settings::insert(local, settings::kInstallationId, id);
  return id;
}

void setAuthor(const QString& installation) { author() = installation; }

bool kept(Database& db) { return !db.columns(QString::fromUtf8(book::kUndoSteps)).isEmpty(); }

// Steps without an author would be no one's to take back.
Recording::Recording(Database& db, const QString& what)
    : db_(db), kept_(!author().isEmpty() && kept(db)), what_(what) {}

void Recording::watchRow(const char* table, const QVariant& id) {
  bool number = false;
  const qint64 row = id.toString().toLongLong(&number);
  if (!kept_ || !number) return;
  const QString name = QString::fromUtf8(table);
  before_[name].try_emplace(row, found(imagesOf(db_, name, {row}), row));
}

void Recording::watchGroups() {
  if (!kept_) return;
  const QString table = QString::fromUtf8(book::kGroups);
  Images groups;
  readImages(db_, table, QStringLiteral("区分 = 'メール'"), {}, groups);
  RowImages& watched = before_[table];
  for (const auto& [id, image] : groups) watched.try_emplace(id, image);
  watchNewRows(book::kGroups);
}

void Recording::keysRewritten(const std::vector<entries::RewrittenKey>& keys) {
  if (!kept_) return;
  const QString table = keysPart();
  RowImages& before = before_[table];
  std::map<qint64, QString>& written = written_[table];
  // A key two renames of one change rewrote keeps its first image before and its last after.
  for (const entries::RewrittenKey& key : keys) {
    before.try_emplace(key.id, image({key.id, key.before}));
    written.insert_or_assign(key.id, image({key.id, key.after}));
  }
}

void Recording::watchNewRows(const char* table) {
  if (!kept_) return;
  const QString name = QString::fromUtf8(table);
  newPast_.emplace_back(name, lastId(db_, name));
}

void Recording::imported(const entries::Entry& entry) {
  if (kept_) imported_.emplace_back(entry.id, digestOf(entries::values(entry)));
}

std::optional<qint64> Recording::save(std::optional<qint64> continuing) {
  if (!kept_) return std::nullopt;
  std::vector<Line> lines;
  for (const auto& [table, rows] : before_) {
    // Rows the change told it wrote are as it wrote them; only the others are read.
    const std::map<qint64, QString>& written = written_[table];
    std::vector<qint64> ids;
    for (const auto& [id, image] : rows)
      if (!written.contains(id)) ids.push_back(id);
    const Images now = imagesOf(db_, table, ids);
    std::vector<Line> changed;
    for (const auto& [id, before] : rows) {
      const auto told = written.find(id);
      std::optional<QString> after = told != written.end() ? std::optional(told->second) : found(now, id);
      if (after != before) changed.push_back({table, id, std::nullopt, before, std::move(after)});
    }
    if (changed.size() > 1) changed = packed(table, changed);
    lines.insert(lines.end(), changed.begin(), changed.end());
  }
  for (const auto& [table, past] : newPast_) {
    Images added;
    readImages(db_, table, QStringLiteral("ID > ?"), {past}, added);
    for (const auto& [id, image] : added)
      if (!before_.contains(table) || !before_.at(table).contains(id))
        lines.push_back({table, id, std::nullopt, std::nullopt, image});
  }
  // Imported entries by runs of consecutive IDs.
  std::ranges::sort(imported_);
  for (size_t i = 0; i < imported_.size();) {
    const qint64 first = imported_[i].first;
    qint64 last = first;
    quint64 digest = 0;
    for (; i < imported_.size() && imported_[i].first == last; ++i, ++last) digest += imported_[i].second;
    lines.push_back({QString::fromUtf8(book::kEntries), first, last - 1, std::nullopt, QString::number(digest)});
  }
  if (lines.empty()) return continuing;
  const qint64 step = continuing ? *continuing : newStep(db_, what_);
  writeLines(db_, step, lines);
  return step;
}

Outcome undo(Database& db) { return move(db, Way::Undo); }

Outcome redo(Database& db) { return move(db, Way::Redo); }

}  // namespace undo_journal
