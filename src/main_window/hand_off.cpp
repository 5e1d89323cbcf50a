#include "main_window/hand_off.h"

#include "platform/safe_file.h"
#include "platform/text_codec.h"

namespace hand_off {

namespace {

bool mustEscape(QStringView character) {
  // '?' and '#' would start a link's headers or fragment: an address from an imported file could
  // otherwise add recipients (?bcc=…) the user never saw.
  static const QString kUnsafe = QStringLiteral("\"\\<>%?#");
  const char16_t first = character[0].unicode();
  if (first < 0x20 || first == 0x7F) return true;
  if (first < 0x7F) return kUnsafe.contains(character[0]);
  return !text_codec::fitsCp932(character.toString());
}

QString percentEncoded(QStringView character) {
  QString result;
  for (const char byte : character.toUtf8())
    result += QLatin1Char('%') + QString::number(quint8(byte), 16).toUpper().rightJustified(2, QLatin1Char('0'));
  return result;
}

// Each character of text (a surrogate pair as one) as kept(c) keeps it or percent-encoded. A
// hand-off link holds every selected address, so no character is copied on its own.
template <typename Keep>
QString encodedWhereNeeded(QStringView text, Keep kept) {
  QString result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype width = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QStringView character = text.sliced(i, width);
    if (kept(character))
      result += character;
    else
      result += percentEncoded(character);
    i += width;
  }
  return result;
}

QString mailtoSafe(const QString& text) {
  return encodedWhereNeeded(text, [](QStringView character) { return !mustEscape(character); });
}

// A mailto header value keeps only letters, digits and a few delimiters: '&', '=', '?', '#' or '%'
// would end the value or change its meaning, and characters beyond ASCII go as UTF-8.
QString headerValueSafe(const QString& text) {
  static const QString kKept = QStringLiteral("-._~!$'()*+,;:@");
  return encodedWhereNeeded(text, [](QStringView character) {
    const char16_t c = character[0].unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           kKept.contains(character[0]);
  });
}

}  // namespace

bool separatorMissing(const QString& separator) { return separator.isEmpty() || separator == QLatin1String(" "); }

QString joinedText(const std::vector<Recipient>& recipients, const QString& separator, bool withNames) {
  QString text;
  for (const Recipient& r : recipients) {
    if (withNames)
      text += r.name + QStringLiteral(" <") + r.address + QStringLiteral("> ") + separator;
    else
      text += r.address + separator;
  }
  if (!text.isEmpty()) text.chop(separator.size());
  return text;
}

QString mailtoLink(const QString& addressText) { return QStringLiteral("MAILTO:") + mailtoSafe(addressText); }

QString newMessageLink(const std::vector<Recipient>& recipients, const QString& separator, Field field) {
  if (field == Field::To) return mailtoLink(joinedText(recipients, separator, false));
  QStringList addresses;
  for (const Recipient& r : recipients) addresses << headerValueSafe(r.address);
  const QString header = field == Field::Cc ? QStringLiteral("cc") : QStringLiteral("bcc");
  return QStringLiteral("MAILTO:?") + header + QLatin1Char('=') + addresses.join(QLatin1Char(','));
}

QStringList pageLines(const QString& link) {
  return {
      QStringLiteral("<SCRIPT LANGUAGE='JavaScript'>"),
      QStringLiteral("<!--"),
      QStringLiteral("function opend(){"),
      QStringLiteral("  location.href = \"") + link + QStringLiteral("\" ;"),
      QStringLiteral("};"),
      QStringLiteral("<!-->"),
      QStringLiteral("</SCRIPT>"),
      QStringLiteral("<BODY OnLoad='opend()'>"),
  };
}

// The page lives for one hand-off and is written anew by the next, so it is written in place,
// without the disk sync of a file that must survive.
QString writePage(const QString& path, const QString& link) {
  QString text;
  for (const QString& line : pageLines(link)) text += line + QStringLiteral("\r\n");
  return safe_file::replace(path, text_codec::encodeCp932(text), false);
}

}  // namespace hand_off
