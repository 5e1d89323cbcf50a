#include "store/apostrophe.h"

#include <iterator>

namespace apostrophe {

namespace {

constexpr QChar kApostrophe = u'\'';

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Reads the digits starting at `at` and moves `at` past them. Stops growing once the value is
// already beyond any text, so a damaged record cannot overflow; such a position just appends.
qsizetype readPosition(const QString& record, qsizetype& at) {
  constexpr qsizetype kCap = qsizetype(1) << 40;
  qsizetype value = 0;
  for (; at < record.size() && isAsciiDigit(record[at]); ++at) {
    if (value < kCap) value = value * 10 + (record[at].unicode() - u'0');
  }
  return value;
}

// Makes the apostrophe the position-th character; past the end it goes last.
void insertAt(QString& text, qsizetype position) { text.insert(qMin(position - 1, text.size()), kApostrophe); }

}  // namespace

QString takeOut(const QString& text, QChar letter, QString& record) {
  if (!text.contains(kApostrophe)) return text;
  QString kept;
  kept.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == kApostrophe)
      record += letter + QString::number(i + 1);
    else
      kept += text[i];
  }
  return kept;
}

QString putBack(const QString& text, const QString& record, int index) {
  if (index < 0 || index >= int(std::size(kFieldLetters))) return text;
  const QChar letter = kFieldLetters[index];
  if (!record.contains(letter)) return text;
  QString restored = text;
  qsizetype at = 0;
  while (at < record.size()) {
    if (record[at++] != letter) continue;
    // A letter with no digits reads as 0, which the encoder never writes: nothing to insert.
    const qsizetype position = readPosition(record, at);
    if (position > 0) insertAt(restored, position);
  }
  return restored;
}

QString shown(const QVariant& field, const QVariant& record, int index) {
  return shown(field.toString(), record.isNull() ? std::nullopt : std::optional<QString>(record.toString()), index);
}

QString shown(const QString& field, const std::optional<QString>& record, int index) {
  return record ? putBack(field, *record, index) : field;
}

}  // namespace apostrophe
