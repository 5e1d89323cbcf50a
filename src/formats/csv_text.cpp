#include "formats/csv_text.h"

#include <QBuffer>
#include <QStringDecoder>

#include "platform/text_codec.h"

namespace csv_text {

namespace {

const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray kUtf16LeBom = QByteArrayLiteral("\xFF\xFE");
const QByteArray kUtf16BeBom = QByteArrayLiteral("\xFE\xFF");

bool isAscii(QByteArrayView bytes) {
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

enum class Utf16 { No, LittleEndian, BigEndian };

// Text of letters, digits, commas and line ends in UTF-16 has a NUL in every such character;
// CP932 and UTF-8 text has none. A few kanji have a NUL byte too, on either side.
Utf16 nulPattern(const QByteArray& bytes) {
  const qsizetype pairs = std::min<qsizetype>(bytes.size(), 4096) / 2;
  qsizetype even = 0, odd = 0;
  for (qsizetype i = 0; i < pairs; ++i) {
    even += bytes[2 * i] == 0;
    odd += bytes[2 * i + 1] == 0;
  }
  if (pairs && odd * 8 >= pairs && even * 8 < odd) return Utf16::LittleEndian;
  if (pairs && even * 8 >= pairs && odd * 8 < even) return Utf16::BigEndian;
  return Utf16::No;
}

// Decoded by hand so that a lone surrogate or a byte left over becomes a replacement character.
QString decodeUtf16(QByteArrayView bytes, bool littleEndian) {
  QString text(bytes.size() / 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const auto first = char16_t(static_cast<unsigned char>(bytes[2 * i]));
    const auto second = char16_t(static_cast<unsigned char>(bytes[2 * i + 1]));
    text[i] = QChar(littleEndian ? char16_t(first | second << 8) : char16_t(first << 8 | second));
  }
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
      ++i;
    else if (text[i].isSurrogate())
      text[i] = QChar::ReplacementCharacter;
  }
  if (bytes.size() % 2) text += QChar::ReplacementCharacter;
  return text;
}

// UTF-8 checked a piece at a time: a character across two pieces is read whole.
class Utf8Check {
 public:
  void add(QByteArrayView piece) {
    ascii_ = ascii_ && isAscii(piece);
    const QString ignored = decoder_(piece);
  }
  // True when every piece was UTF-8, and none holds back a character cut off at the end: a line
  // end brings it out as an error.
  bool valid() {
    const QString ignored = decoder_(QByteArrayView("\n"));
    return !decoder_.hasError();
  }
  bool ascii() const { return ascii_; }

 private:
  QStringDecoder decoder_{QStringDecoder::Utf8};
  bool ascii_ = true;
};

constexpr qsizetype kPiece = 1024 * 1024;

}  // namespace

bool validUtf8(QIODevice& file) {
  file.seek(0);
  Utf8Check check;
  for (QByteArray piece; !(piece = file.read(kPiece)).isEmpty();) check.add(piece);
  return check.valid();
}

Encoding detect(QIODevice& file) {
  file.seek(0);
  const QByteArray head = file.read(4096);
  if (head.startsWith(kUtf8Bom)) return Encoding::Utf8;
  if (head.startsWith(kUtf16LeBom) || head.startsWith(kUtf16BeBom) || nulPattern(head) != Utf16::No)
    return Encoding::Utf16;
  Utf8Check check;
  check.add(head);
  for (QByteArray piece; !(piece = file.read(kPiece)).isEmpty();) check.add(piece);
  return !check.ascii() && check.valid() ? Encoding::Utf8 : Encoding::Cp932;
}

Encoding detect(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  return detect(buffer);
}

QString decode(const QByteArray& bytes, Encoding encoding) {
  if (encoding == Encoding::Automatic) encoding = detect(bytes);
  const QByteArrayView view(bytes);
  switch (encoding) {
    case Encoding::Utf8:
      return QString::fromUtf8(bytes.startsWith(kUtf8Bom) ? view.sliced(kUtf8Bom.size()) : view);
    case Encoding::Utf16:
      if (bytes.startsWith(kUtf16LeBom)) return decodeUtf16(view.sliced(2), true);
      if (bytes.startsWith(kUtf16BeBom)) return decodeUtf16(view.sliced(2), false);
      return decodeUtf16(view, nulPattern(bytes) != Utf16::BigEndian);
    default:
      return text_codec::decodeCp932(bytes);
  }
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
