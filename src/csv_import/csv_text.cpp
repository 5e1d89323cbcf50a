#include "csv_import/csv_text.h"

#include <QStringDecoder>

#include "platform/text_codec.h"

namespace csv_text {

namespace {

const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

bool isAscii(const QByteArray& bytes) {
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

QString decode(const QByteArray& bytes) {
  if (bytes.startsWith(kUtf8Bom)) return QString::fromUtf8(bytes.sliced(kUtf8Bom.size()));
  if (!isAscii(bytes)) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
  }
  return text_codec::decodeCp932(bytes);
}

bool readable(QStringView line) {
  for (const QChar c : line) {
    const bool control = c.category() == QChar::Other_Control && c != u'\t' && c != u'\r' && c != u'\n';
    if (control || c == QChar::ReplacementCharacter) return false;
  }
  return true;
}

std::vector<QStringView> splitLines(QStringView text) {
  std::vector<QStringView> lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    lines.push_back(text.sliced(start, i - start));
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.sliced(start));
  return lines;
}

QStringList parm(QStringView line, QChar delimiter) {
  QStringList fields;
  fields.reserve(line.count(delimiter) + 1);
  qsizetype start = 0;
  for (qsizetype at; (at = line.indexOf(delimiter, start)) >= 0; start = at + 1)
    fields.append(line.sliced(start, at - start).toString());
  fields.append(line.sliced(start).toString());
  return fields;
}

QString srchk(QString text) {
  text.replace(u'/', u'／');
  return text;
}

}  // namespace csv_text
