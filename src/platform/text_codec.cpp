#include "platform/text_codec.h"

#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace text_codec {

namespace {

struct FormPair {
  char16_t jis;
  char16_t cp932;
};

constexpr FormPair kForms[] = {
    {u'\u301C', u'\uFF5E'},  // WAVE DASH → FULLWIDTH TILDE
    {u'\u2016', u'\u2225'},  // DOUBLE VERTICAL LINE → PARALLEL TO
    {u'\u2212', u'\uFF0D'},  // MINUS SIGN → FULLWIDTH HYPHEN-MINUS
    {u'\u2014', u'\u2015'},  // EM DASH → HORIZONTAL BAR
    {u'\u00A2', u'\uFFE0'},  // CENT SIGN
    {u'\u00A3', u'\uFFE1'},  // POUND SIGN
    {u'\u00AC', u'\uFFE2'},  // NOT SIGN
};

QStringEncoder cp932Encoder() { return QStringEncoder("CP932"); }

}  // namespace

QString toCp932Forms(const QString& text) {
  QString result = text;
  for (QChar& c : result)
    for (const FormPair& pair : kForms)
      if (c.unicode() == pair.jis) c = QChar(pair.cp932);
  return result;
}

bool fitsCp932(const QString& text) {
  QStringEncoder encoder = cp932Encoder();
  const QByteArray ignored = encoder(toCp932Forms(text));
  return !encoder.hasError();
}

QByteArray encodeCp932(const QString& text) {
  QStringEncoder encoder = cp932Encoder();
  QByteArray bytes = encoder(toCp932Forms(text));
  // The engine's own substitute (0xFCFC) is a real kanji in CP932; '?' says plainly "missing".
  if (encoder.hasError()) {
    QByteArray plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const qsizetype width = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
      const QString piece = text.mid(i, width);
      plain += fitsCp932(piece) ? cp932Encoder().encode(toCp932Forms(piece)) : QByteArray("?");
      i += width - 1;
    }
    bytes = plain;
  }
  return bytes;
}

QString writeCp932Lines(const QString& path, const QStringList& lines) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  const QByteArray bytes = encodeCp932(text);
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return file.errorString();
  }
  if (!file.commit()) return file.errorString();
  return QString();
}

QString decodeCp932(const QByteArray& bytes) {
  // Opening a converter costs more than decoding a line, and an import decodes every line apart.
  thread_local QStringDecoder decoder("CP932");
  decoder.resetState();
  QString text = decoder(bytes);
  // A character cut off at the end is held back for bytes that never come; a line end brings it
  // out as a mark instead of letting it vanish, and leaves the decoder empty for the next text.
  const QString rest = decoder(QByteArrayLiteral("\n"));
  if (rest.size() > 1) text += rest.chopped(1);
  return text;
}

std::optional<QByteArray> toCp932(const QString& text) {
  QStringEncoder encoder = cp932Encoder();
  QByteArray bytes = encoder(toCp932Forms(text));
  if (encoder.hasError()) return std::nullopt;
  return bytes;
}

}  // namespace text_codec
