#include "csv_import/vcard.h"

#include <QStringDecoder>
#include <optional>
#include <utility>

#include "csv_import/header_mapping.h"

namespace vcard {

namespace {

struct Property {
  qsizetype line;
  QByteArray name;               // upper case, without its group
  QList<QByteArray> parameters;  // upper case, "KEY=VALUE" or a bare value as 2.1 writes them
  QByteArray value;
};

QByteArray parameter(const Property& property, const QByteArray& key) {
  for (const QByteArray& p : property.parameters)
    if (p.startsWith(key + '=')) return p.mid(key.size() + 1);
  return {};
}

bool hasParameter(const Property& property, const QByteArray& bare) {
  for (const QByteArray& p : property.parameters)
    if (p == bare || p.endsWith('=' + bare) || p.contains('=' + bare + ',') || p.endsWith(',' + bare)) return true;
  return false;
}

bool quotedPrintable(const Property& property) { return hasParameter(property, "QUOTED-PRINTABLE"); }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

QByteArray decodeQuotedPrintable(const QByteArray& value) {
  QByteArray bytes;
  for (qsizetype i = 0; i < value.size(); ++i) {
    const int high = value[i] == '=' && i + 2 < value.size() ? hexDigit(value[i + 1]) : -1;
    const int low = high >= 0 ? hexDigit(value[i + 2]) : -1;
    if (low < 0) {
      bytes += value[i];  // a lone "=" stays as written
      continue;
    }
    bytes += char(high * 16 + low);
    i += 2;
  }
  return bytes;
}

struct Logical {
  qsizetype line;  // of its first physical line, from 1
  QByteArray text;
};

// The content lines of the file, unfolded one at a time: a line that starts with a space or tab
// continues the one before; a quoted-printable value that ends with "=" continues on the next
// line. The first colon of a line is looked for only in what each physical line adds to it, so a
// line without one and a long run of folded lines after it cost no more than their bytes.
class ContentLines {
 public:
  explicit ContentLines(const QByteArray& bytes) : bytes_(bytes), start_(bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0) {}

  // The next unfolded line, or nothing at the end of the file.
  std::optional<Logical> next() {
    while (start_ < bytes_.size()) {
      const QByteArrayView line = physical();
      const bool folded = !line.isEmpty() && (line[0] == ' ' || line[0] == '\t');
      if (pending_ && softBreak()) {
        pending_->text.chop(1);
        append(line);
      } else if (pending_ && folded) {
        append(line.sliced(1));
      } else if (!line.trimmed().isEmpty()) {
        std::optional<Logical> done = std::exchange(pending_, Logical{lineNumber_, QByteArray()});
        colon_ = -1;
        append(line);
        if (done) return done;
      }
    }
    return std::exchange(pending_, std::nullopt);
  }

 private:
  // The next physical line, without its line end.
  QByteArrayView physical() {
    const QByteArrayView bytes(bytes_);
    qsizetype end = start_;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    const QByteArrayView line = bytes.sliced(start_, end - start_);
    ++lineNumber_;
    start_ = end + (bytes.sliced(end).startsWith("\r\n") ? 2 : 1);
    return line;
  }

  void append(QByteArrayView piece) {
    QByteArray& text = pending_->text;
    const qsizetype searched = text.size();
    text += piece;
    if (colon_ >= 0) return;
    colon_ = text.indexOf(':', searched);
    quotedPrintable_ = colon_ > 0 && text.left(colon_).toUpper().contains("QUOTED-PRINTABLE");
  }

  bool softBreak() const { return quotedPrintable_ && pending_->text.endsWith('='); }

  const QByteArray& bytes_;
  qsizetype start_;
  qsizetype lineNumber_ = 0;
  std::optional<Logical> pending_;  // the line being unfolded
  qsizetype colon_ = -1;            // its first colon, once there is one
  bool quotedPrintable_ = false;    // its name and parameters ask for quoted-printable
};

// The property of a content line; nothing for a line without a colon.
std::optional<Property> propertyOf(const Logical& logical) {
  const QByteArray& text = logical.text;
  // The first colon outside a quoted parameter value ends the name and parameters.
  qsizetype colon = -1;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size() && colon < 0; ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == ':' && !quoted) colon = i;
  }
  if (colon < 0) return std::nullopt;
  QList<QByteArray> parts = text.left(colon).split(';');
  Property property{logical.line, parts.takeFirst().toUpper().trimmed(), {}, text.mid(colon + 1)};
  if (const qsizetype dot = property.name.lastIndexOf('.'); dot >= 0) property.name = property.name.mid(dot + 1);
  for (const QByteArray& p : parts) property.parameters << p.trimmed().toUpper().replace("\"", "");
  if (quotedPrintable(property)) property.value = decodeQuotedPrintable(property.value);
  return property;
}

// The value as text. In a file read as text (UTF-16) only quoted-printable bytes follow a CHARSET.
QString text(const Property& property, csv_text::Encoding fileEncoding, bool fileIsText) {
  const QByteArray charset = fileIsText && !quotedPrintable(property) ? QByteArray() : parameter(property, "CHARSET");
  csv_text::Encoding encoding = fileEncoding;
  if (charset == "UTF-8")
    encoding = csv_text::Encoding::Utf8;
  else if (charset == "SHIFT_JIS" || charset == "SHIFT-JIS" || charset == "SJIS" || charset == "CP932" ||
           charset == "WINDOWS-31J")
    encoding = csv_text::Encoding::Cp932;
  return csv_text::decode(property.value, encoding);
}

// Escapes undone: "\n" (or "\N") is a line break, any other escaped character stands for itself.
QString unescaped(QStringView value) {
  QString result;
  result.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] != u'\\' || i + 1 == value.size()) {
      result += value[i];
      continue;
    }
    const QChar next = value[++i];
    result += next == u'n' || next == u'N' ? QChar(u'\n') : next;
  }
  return result;
}

// The value split at every separator that no backslash escapes, each piece unescaped.
QStringList pieces(QStringView value, QChar separator) {
  QStringList result;
  qsizetype start = 0;
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] == u'\\') {
      ++i;
    } else if (value[i] == separator) {
      result << unescaped(value.sliced(start, i - start));
      start = i + 1;
    }
  }
  result << unescaped(value.sliced(std::min(start, value.size())));
  return result;
}

QString nameFrom(const QStringList& components) {
  return header_mapping::joinedName(components.value(0).trimmed(), components.value(1).trimmed());
}

QString escaped(QString value) {
  value.replace(u'\\', QStringLiteral("\\\\"))
      .replace(u',', QStringLiteral("\\,"))
      .replace(u';', QStringLiteral("\\;"));
  value.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"))
      .replace(u'\n', QStringLiteral("\\n"))
      .replace(u'\r', QStringLiteral("\\n"));
  return value;
}

// A content line folded so that no line is longer than 75 bytes of UTF-8, never inside a character.
QString folded(const QString& line) {
  QString result;
  qsizetype bytes = 0;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const qsizetype width = line[i].isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
    const QString character = line.mid(i, width);
    const qsizetype size = character.toUtf8().size();
    if (bytes + size > 75) {
      result += QStringLiteral("\r\n ");
      bytes = 1;
    }
    result += character;
    bytes += size;
    i += width - 1;
  }
  return result + QStringLiteral("\r\n");
}

bool blank(const QString& text) { return text.isEmpty() || text == u" "; }

// One line of an address: a line break inside a piece becomes a space.
QString oneLine(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
  return text.trimmed();
}

// Pieces joined from the largest place to the smallest, as Japanese addresses are written: no
// space between two pieces unless both sides are ASCII, as in a romanised address.
QString largestFirst(const QStringList& pieces) {
  QString result;
  for (const QString& piece : pieces) {
    const QString part = oneLine(piece);
    if (part.isEmpty()) continue;
    if (!result.isEmpty() && result.back().unicode() < 0x80 && part.front().unicode() < 0x80) result += u' ';
    result += part;
  }
  return result;
}

// ADR's pieces: post office box, extended address, street, locality, region, postal code, country.
void takeAddress(const QStringList& adr, QStringList& details) {
  QString country = oneLine(adr.value(6));
  if (country == u"日本" || country.compare(u"Japan", Qt::CaseInsensitive) == 0 ||
      country.compare(u"JP", Qt::CaseInsensitive) == 0)
    country.clear();
  details[PostalCode] = oneLine(adr.value(5));
  details[Address1] = largestFirst({country, adr.value(4), adr.value(3), adr.value(2)});
  details[Address2] = largestFirst({adr.value(1), adr.value(0)});
}

// A telephone number, without the "tel:" of a vCard 4.0 URI.
QString number(const QString& value) {
  QString result = value.trimmed();
  while (result.startsWith(QStringLiteral("tel:"), Qt::CaseInsensitive)) result = result.mid(4).trimmed();
  return result;
}

bool hasDetail(const QStringList& details) {
  for (const QString& detail : details)
    if (!blank(detail)) return true;
  return false;
}

bool startsWithCard(const QString& text) { return text.trimmed().toUpper().startsWith(QStringLiteral("BEGIN:VCARD")); }

// UTF-16 as the CSV import finds it, unless the bytes themselves begin a card: NULs in the values
// of damaged cards do not make a file of bytes UTF-16.
bool utf16(const QByteArray& bytes) {
  return csv_text::detect(bytes) == csv_text::Encoding::Utf16 &&
         !startsWithCard(csv_text::decode(bytes.left(512), csv_text::Encoding::Utf8));
}

}  // namespace

bool isVCard(const QByteArray& bytes) {
  const QByteArray start = bytes.left(512);
  return startsWithCard(csv_text::decode(start, utf16(start) ? csv_text::Encoding::Utf16 : csv_text::Encoding::Utf8));
}

std::vector<Card> read(const QByteArray& bytes, csv_text::Encoding encoding) {
  // A UTF-16 file is read as its text; the parsing below is of bytes, so the text goes in as UTF-8.
  const bool fileIsText =
      encoding == csv_text::Encoding::Utf16 || (encoding == csv_text::Encoding::Automatic && utf16(bytes));
  const QByteArray source = fileIsText ? csv_text::decode(bytes, csv_text::Encoding::Utf16).toUtf8() : bytes;
  if (fileIsText) encoding = csv_text::Encoding::Utf8;
  // ASCII reads as itself in UTF-8 (the CP932 decoder swaps some control characters).
  if (encoding == csv_text::Encoding::Automatic)
    encoding = csv_text::validUtf8(source) ? csv_text::Encoding::Utf8 : csv_text::Encoding::Cp932;
  std::vector<Card> cards;
  std::optional<Card> card;
  QStringList fullName, family, phonetic(2), sortString, irmc, details;
  bool addressTaken = false;
  ContentLines lines(source);
  while (const std::optional<Logical> logical = lines.next()) {
    const std::optional<Property> found = propertyOf(*logical);
    if (!found) continue;
    const Property& property = *found;
    const QByteArray& name = property.name;
    if (name == "BEGIN" && property.value.trimmed().toUpper() == "VCARD") {
      card = Card{property.line, {}, {}, {}, {}, {}};
      fullName.clear(), family.clear(), sortString.clear(), irmc.clear();
      phonetic = QStringList(2);
      details = QStringList(kDetailCount);
      addressTaken = false;
      continue;
    }
    if (!card) continue;
    const QString value = text(property, encoding, fileIsText);
    if (name == "END") {
      card->name =
          !fullName.isEmpty() && !fullName.first().trimmed().isEmpty() ? fullName.first().trimmed() : nameFrom(family);
      const QString phoneticName = header_mapping::joinedName(phonetic[0].trimmed(), phonetic[1].trimmed());
      card->reading = !phoneticName.isEmpty() ? phoneticName
                      : !sortString.isEmpty() ? sortString.first().trimmed()
                                              : nameFrom(irmc);
      if (hasDetail(details)) {
        details[Family] = family.value(0).trimmed();
        details[Given] = family.value(1).trimmed();
        card->details = details;
      }
      cards.push_back(*card);
      card.reset();
    } else if (name == "FN") {
      fullName << unescaped(value);
    } else if (name == "N") {
      family = pieces(value, u';');
    } else if (name == "EMAIL") {
      if (const QString address = unescaped(value).trimmed(); !address.isEmpty()) card->addresses << address;
    } else if (name == "X-PHONETIC-LAST-NAME") {
      phonetic[0] = unescaped(value);
    } else if (name == "X-PHONETIC-FIRST-NAME") {
      phonetic[1] = unescaped(value);
    } else if (name == "SORT-STRING") {
      sortString << unescaped(value);
    } else if (name == "SOUND" && hasParameter(property, "X-IRMC-N")) {
      irmc = pieces(value, u';');
    } else if (name == "CATEGORIES") {
      for (const QString& group : pieces(value, u','))
        if (!group.trimmed().isEmpty()) card->groups << group.trimmed();
    } else if (name == "TEL") {
      const Detail kind = hasParameter(property, "CELL") ? Mobile : hasParameter(property, "FAX") ? Fax : Phone;
      if (details[kind].isEmpty()) details[kind] = number(unescaped(value));
    } else if (name == "ADR" && !addressTaken) {
      takeAddress(pieces(value, u';'), details);
      addressTaken = hasDetail(details.mid(PostalCode, Address2 - PostalCode + 1));
    } else if (name == "NOTE" && details[Note].isEmpty()) {
      details[Note] = unescaped(value).trimmed();
    }
  }
  return cards;
}

Preview preview(const std::vector<Card>& cards) {
  qsizetype groups = 0;
  for (const Card& card : cards) groups = std::max(groups, card.groups.size());
  QStringList titles{QStringLiteral("名前"), QStringLiteral("メールアドレス"), QStringLiteral("ふりがな")};
  for (qsizetype i = 0; i < groups; ++i) titles << QStringLiteral("グループ");
  Preview result{{{1, titles}}, {{}}, {}};
  for (const Card& card : cards) {
    if (card.addresses.isEmpty())
      result.withoutAddress << (card.name.isEmpty() ? QStringLiteral("%1行目").arg(card.line) : card.name);
    for (const QString& address : card.addresses) {
      result.records.push_back({card.line, QStringList{card.name, address, card.reading} + card.groups});
      result.details.push_back(card.details);
    }
  }
  return result;
}

QString write(const Card& card) {
  const auto value = [](const QString& text) { return blank(text) ? QString() : escaped(text); };
  const auto detail = [&card, &value](Detail which) { return value(card.details.value(which)); };
  QString result = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\n");
  result += folded(QStringLiteral("FN:") + value(card.name));
  // With details N is the roster's own family and given name, which the reader takes back.
  result += folded(QStringLiteral("N:") + (hasDetail(card.details)
                                               ? detail(Family) + u';' + detail(Given) + QStringLiteral(";;;")
                                               : value(card.name) + QStringLiteral(";;;;")));
  for (const QString& address : card.addresses)
    if (!blank(address)) result += folded(QStringLiteral("EMAIL;TYPE=INTERNET:") + escaped(address));
  if (!blank(card.reading)) {
    result += folded(QStringLiteral("X-PHONETIC-LAST-NAME:") + escaped(card.reading));
    result += folded(QStringLiteral("SORT-STRING:") + escaped(card.reading));
  }
  QStringList groups;
  for (const QString& group : card.groups) groups << escaped(group);
  if (!groups.isEmpty()) result += folded(QStringLiteral("CATEGORIES:") + groups.join(u','));
  const std::pair<Detail, QLatin1StringView> phones[] = {
      {Mobile, QLatin1StringView("CELL")}, {Phone, QLatin1StringView("VOICE")}, {Fax, QLatin1StringView("FAX")}};
  for (const auto& [which, type] : phones)
    if (!detail(which).isEmpty()) result += folded(QStringLiteral("TEL;TYPE=%1:").arg(type) + detail(which));
  if (!detail(PostalCode).isEmpty() || !detail(Address1).isEmpty() || !detail(Address2).isEmpty())
    result += folded(QStringLiteral("ADR:;%1;%2;;;%3;").arg(detail(Address2), detail(Address1), detail(PostalCode)));
  if (!detail(Note).isEmpty()) result += folded(QStringLiteral("NOTE:") + detail(Note));
  return result + QStringLiteral("END:VCARD\r\n");
}

}  // namespace vcard
