#include "csv_import/csv_records.h"

#include <optional>

#include "csv_import/csv_text.h"

namespace csv_records {

namespace {

bool lineEnd(QChar c) { return c == u'\r' || c == u'\n'; }

// The index just past the line end at i (CR LF counts as one), or i at the end of the text.
qsizetype pastLineEnd(QStringView text, qsizetype i) {
  if (i == text.size()) return i;
  return text.sliced(i).startsWith(u"\r\n") ? i + 2 : i + 1;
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

// The record from start with quoted fields; nothing when a quote opened there never closes.
// Once a quote has run to the end of the text, every later run of quotes has an even length,
// so a later opening quote closes within its own run: a file costs one such scan at most.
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

qsizetype lineEndFrom(QStringView text, qsizetype start) {
  qsizetype end = start;
  while (end < text.size() && !lineEnd(text[end])) ++end;
  return end;
}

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

// As readNext, without keeping the fields of a line without quotes; returns how many it has.
qsizetype skipNext(QStringView text, QChar delimiter, Next& next) {
  const qsizetype end = lineEndFrom(text, next.start);
  const QStringView physical = text.sliced(next.start, end - next.start);
  if (physical.contains(u'"')) return readNext(text, delimiter, next).fields.size();
  next = {pastLineEnd(text, end), next.line + 1};
  return physical.count(delimiter) + 1;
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
  for (const Record& record : records_) widest_ = std::max(widest_, record.fields.size());
}

TextRecords::TextRecords(QStringView text, QChar delimiter) : text_(text), delimiter_(delimiter) {
  for (Next next{0, 1}; next.start < text.size();) {
    starts_.push_back({next.start, next.line});
    widest_ = std::max(widest_, skipNext(text, delimiter, next));
  }
}

Record TextRecords::at(qsizetype index) const {
  Next next{starts_[size_t(index)].offset, starts_[size_t(index)].line};
  return readNext(text_, delimiter_, next);
}

QString quoted(const QString& field) {
  const bool plain = !field.contains(u',') && !field.contains(u'"') && !field.contains(u'\r') && !field.contains(u'\n');
  if (plain) return field;
  QString doubled = field;
  doubled.replace(u'"', QStringLiteral("\"\""));
  return u'"' + doubled + u'"';
}

}  // namespace csv_records
