#include "formats/csv_records.h"

#include <QStringDecoder>
#include <optional>

#include "formats/csv_text.h"

namespace csv_records {

namespace {

bool lineEnd(QChar c) { return c == u'\r' || c == u'\n'; }

// The index just past the line end at i (CR LF counts as one), or i at the end of the text.
qsizetype pastLineEnd(QStringView text, qsizetype i) {
  if (i == text.size()) return i;
  return text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? i + 2 : i + 1;
}

// The line end at or after start, or the end of the text.
qsizetype lineEndFrom(QStringView text, qsizetype start) {
  while (start < text.size() && !lineEnd(text[start])) ++start;
  return start;
}

qsizetype lineBreaks(QStringView text) {
  qsizetype count = 0;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'))) ++count;
  return count;
}

struct Quoted {
  QStringList fields;
  qsizetype end;    // past the record's line end
  qsizetype lines;  // lines the record spans
};

// A quoted field over more lines than this is no address, nor a note: its quote is taken for one
// that never closes, so that a stray quote in a large file never makes one record of the rest.
constexpr qsizetype kMostQuotedLines = 1000;

// The record from start with quoted fields; nothing when a quote opened there never closes, or
// closes after kMostQuotedLines lines. Once a quote has run to the end of the text, every later
// run of quotes has an even length, so a later opening quote closes within its own run: a file
// costs one such scan at most.
std::optional<Quoted> readQuoted(QStringView text, qsizetype start, QChar delimiter) {
  Quoted record{{}, start, 1};
  qsizetype i = start;
  const auto plainEnd = [&](qsizetype from) {
    while (from < text.size() && text[from] != delimiter && !lineEnd(text[from])) ++from;
    return from;
  };
  for (;;) {
    QString field;
    if (i < text.size() && text[i] == u'"') {
      ++i;
      for (;;) {
        const qsizetype quote = text.indexOf(u'"', i);
        if (quote < 0) return std::nullopt;
        const QStringView piece = text.sliced(i, quote - i);
        field += piece;
        record.lines += lineBreaks(piece);
        if (record.lines > kMostQuotedLines) return std::nullopt;
        i = quote + 1;
        if (i < text.size() && text[i] == u'"') {
          field += u'"';
          ++i;
          continue;
        }
        break;
      }
      // Text after the closing quote is kept as written, as other readers do.
      const qsizetype end = plainEnd(i);
      field += text.sliced(i, end - i);
      i = end;
    } else {
      const qsizetype end = plainEnd(i);
      field = text.sliced(i, end - i).toString();
      i = end;
    }
    record.fields.append(field);
    if (i < text.size() && text[i] == delimiter) {
      ++i;
      continue;
    }
    record.end = pastLineEnd(text, i);
    return record;
  }
}

// Where the next record starts, and its line.
struct Next {
  qsizetype start;
  qsizetype line;
};

// The record at next, which moves past it.
Record readNext(QStringView text, QChar delimiter, Next& next) {
  const qsizetype end = lineEndFrom(text, next.start);
  const QStringView physical = text.sliced(next.start, end - next.start);
  if (physical.contains(u'"')) {
    if (std::optional<Quoted> quoted = readQuoted(text, next.start, delimiter)) {
      Record record{next.line, std::move(quoted->fields)};
      next = {quoted->end, next.line + quoted->lines};
      return record;
    }
  }
  Record record{next.line, csv_text::parm(physical, delimiter)};
  next = {pastLineEnd(text, end), next.line + 1};
  return record;
}

}  // namespace

QChar detectDelimiter(QStringView text) {
  qsizetype commas = 0, tabs = 0, semicolons = 0;
  bool inQuotes = false;
  for (const QChar c : text) {
    if (c == u'"') inQuotes = !inQuotes;
    if (inQuotes) continue;
    if (lineEnd(c)) break;
    commas += c == u',';
    tabs += c == u'\t';
    semicolons += c == u';';
  }
  if (commas) return u',';
  if (tabs) return u'\t';
  return semicolons ? u';' : u',';
}

std::vector<Record> read(QStringView text, QChar delimiter) {
  std::vector<Record> records;
  for (Next next{0, 1}; next.start < text.size();) records.push_back(readNext(text, delimiter, next));
  return records;
}

HeldRecords::HeldRecords(std::vector<Record> records) : records_(std::move(records)) {
  for (const Record& record : records_) widest_.take(record.fields.size(), record.line);
}

namespace {

// The text of the file as ByteRecords reads it; encoding is made the one it is read in.
FilePieces textOf(std::unique_ptr<QIODevice> file, csv_text::Encoding& encoding) {
  if (encoding == csv_text::Encoding::Automatic) encoding = csv_text::detect(*file);
  file->seek(0);
  if (encoding == csv_text::Encoding::Utf16) {
    // UTF-8 as decoded, so that every offset is one of the text's.
    const QByteArray utf8 = csv_text::decode(file->readAll(), encoding).toUtf8();
    encoding = csv_text::Encoding::Utf8;
    return FilePieces(FilePieces::held(utf8));
  }
  // The text starts past the file's byte-order mark, and past a second one, which csv_text::decode
  // drops as well.
  qsizetype origin = 0;
  const QByteArray mark = "\xEF\xBB\xBF";
  if (encoding == csv_text::Encoding::Utf8 && file->peek(3) == mark) origin = file->peek(6).endsWith(mark) ? 6 : 3;
  return FilePieces(std::move(file), origin);
}

}  // namespace

ByteRecords::ByteRecords(std::unique_ptr<QIODevice> file, csv_text::Encoding encoding)
    : encoding_(encoding), text_(textOf(std::move(file), encoding_)) {}

ByteRecords::ByteRecords(const QByteArray& bytes, csv_text::Encoding encoding)
    : ByteRecords(FilePieces::held(bytes), encoding) {}

QString ByteRecords::decoded(qsizetype from, qsizetype to) const {
  const QByteArray text = text_.bytes(from, to).toByteArray();
  if (encoding_ == csv_text::Encoding::Cp932) return csv_text::decode(text, encoding_);
  // A mark at the start of a piece is a character of the text: the file's own went before.
  QStringDecoder utf8(QStringDecoder::Utf8,
                      QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
  return utf8(text);
}

QString ByteRecords::head() const {
  constexpr qsizetype kHead = 64 * 1024;
  const QByteArrayView text = text_.bytes(0, std::min(text_.size(), kHead));
  qsizetype end = text.size();
  // Cut at a line end, never inside a character.
  while (end < text_.size() && end > 0 && text[end - 1] != '\n') --end;
  return decoded(0, end > 0 ? end : text.size());
}

qsizetype ByteRecords::afterLines(qsizetype start, qsizetype lines) const {
  for (qsizetype n = 0; n < lines && start < text_.size(); ++n) start = text_.pastLineEnd(text_.lineEndFrom(start));
  return start;
}

// Past the record at start, with its fields and lines as read() finds them. A line without a
// quote is counted in its bytes; one with a quote is decoded with as many lines after it as its
// quotes need, twice as many each time up to the most a quoted field may have.
ByteRecords::Span ByteRecords::spanAt(qsizetype start, QChar delimiter) const {
  const qsizetype end = text_.lineEndFrom(start);
  const QByteArrayView physical = text_.bytes(start, end);
  const qsizetype fields = physical.count(char(delimiter.unicode())) + 1;
  if (physical.contains('"')) {
    for (qsizetype lines = 2;; lines *= 2) {
      const qsizetype to = afterLines(start, lines);
      if (const std::optional<Quoted> quoted = readQuoted(decoded(start, to), 0, delimiter))
        return {afterLines(start, quoted->lines), quoted->fields.size(), quoted->lines};
      if (to == text_.size() || lines > kMostQuotedLines || !text_.readError().isEmpty()) break;
    }
  }
  return {text_.pastLineEnd(end), fields, 1};
}

void ByteRecords::cut(QChar delimiter) {
  delimiter_ = delimiter;
  starts_.clear();
  widest_ = {};
  for (Start next{0, 1}; next.offset < text_.size() && text_.readError().isEmpty();) {
    starts_.push_back(next);
    const Span span = spanAt(next.offset, delimiter);
    widest_.take(span.fields, next.line);
    next = {span.end, next.line + span.lines};
  }
}

Record ByteRecords::at(qsizetype index) const {
  const Start start = starts_[size_t(index)];
  const qsizetype end = size_t(index) + 1 < starts_.size() ? starts_[size_t(index) + 1].offset : text_.size();
  Next next{0, start.line};
  return readNext(decoded(start.offset, end), delimiter_, next);
}

void appendQuoted(QString& line, QStringView field) {
  const bool plain =
      std::ranges::none_of(field, [](QChar c) { return c == u',' || c == u'"' || c == u'\r' || c == u'\n'; });
  if (plain) {
    line += field;
    return;
  }
  line += u'"';
  for (const QChar c : field) {
    if (c == u'"') line += u'"';
    line += c;
  }
  line += u'"';
}

}  // namespace csv_records
