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
  qsizetype line = 1;
  for (qsizetype start = 0; start < text.size();) {
    qsizetype end = start;
    while (end < text.size() && !lineEnd(text[end])) ++end;
    const QStringView physical = text.sliced(start, end - start);
    if (physical.contains(u'"')) {
      if (std::optional<Quoted> quoted = readQuoted(text, start, delimiter)) {
        records.push_back({line, std::move(quoted->fields)});
        line += quoted->lines;
        start = quoted->end;
        continue;
      }
    }
    records.push_back({line, csv_text::parm(physical, delimiter)});
    ++line;
    start = pastLineEnd(text, end);
  }
  return records;
}

QString quoted(const QString& field) {
  const bool plain = !field.contains(u',') && !field.contains(u'"') && !field.contains(u'\r') && !field.contains(u'\n');
  if (plain) return field;
  QString doubled = field;
  doubled.replace(u'"', QStringLiteral("\"\""));
  return u'"' + doubled + u'"';
}

}  // namespace csv_records
