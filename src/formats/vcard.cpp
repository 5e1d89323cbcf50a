#include "formats/vcard.h"

#include <QStringDecoder>
#include <optional>
#include <utility>

#include "formats/file_pieces.h"
#include "formats/header_mapping.h"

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

// A bare parameter (";CELL", as vCard 2.1 writes it) or any one of a parameter's values
// (";TYPE=work,cell,voice", wherever in the list).
bool hasParameter(const Property& property, const QByteArray& bare) {
  for (const QByteArray& p : property.parameters) {
    const qsizetype equals = p.indexOf('=');
    for (const QByteArray& value : (equals < 0 ? p : p.mid(equals + 1)).split(','))
      if (value.trimmed() == bare) return true;
  }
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
  qsizetype from;  // where its first physical line starts
  qsizetype to;    // past its last physical line's line end
  QByteArray text;
};

// The content lines of the text between from and to, unfolded one at a time: a line that starts
// with a space or tab continues the one before; a quoted-printable value that ends with "="
// continues on the next line. The first colon of a line is looked for only in what each physical
// line adds to it, so a line without one and a long run of folded lines after it cost no more
// than their bytes. A byte-order mark at the start of the text is no part of it.
class ContentLines {
 public:
  ContentLines(const FilePieces& text, qsizetype from, qsizetype to, qsizetype firstLine)
      : text_(text), start_(from), to_(to), lineNumber_(firstLine - 1) {
    if (from == 0 && text.bytes(0, 3) == "\xEF\xBB\xBF") start_ = 3;
  }

  // The next unfolded line, or nothing at the end.
  std::optional<Logical> next() {
    while (start_ < to_) {
      const qsizetype lineStart = start_;
      const QByteArrayView line = physical();
      const bool folded = !line.isEmpty() && (line[0] == ' ' || line[0] == '\t');
      if (pending_ && softBreak()) {
        pending_->text.chop(1);
        append(line);
      } else if (pending_ && folded) {
        append(line.sliced(1));
      } else if (!line.trimmed().isEmpty()) {
        std::optional<Logical> done = std::exchange(pending_, Logical{lineNumber_, lineStart, start_, QByteArray()});
        colon_ = -1;
        append(line);
        if (done) return done;
      }
    }
    return std::exchange(pending_, std::nullopt);
  }

 private:
  // The next physical line, without its line end; the view lasts until the text is read again.
  QByteArrayView physical() {
    const qsizetype end = std::min(text_.lineEndFrom(start_), to_);
    const qsizetype lineStart = std::exchange(start_, std::min(text_.pastLineEnd(end), to_));
    ++lineNumber_;
    return text_.bytes(lineStart, end);
  }

  void append(QByteArrayView piece) {
    pending_->to = start_;
    QByteArray& text = pending_->text;
    const qsizetype searched = text.size();
    text += piece;
    if (colon_ >= 0) return;
    colon_ = text.indexOf(':', searched);
    quotedPrintable_ = colon_ > 0 && text.left(colon_).toUpper().contains("QUOTED-PRINTABLE");
  }

  bool softBreak() const { return quotedPrintable_ && pending_->text.endsWith('='); }

  const FilePieces& text_;
  qsizetype start_;
  qsizetype to_;
  qsizetype lineNumber_;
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

namespace {

// A card as its properties come, until its END.
class CardBeingRead {
 public:
  explicit CardBeingRead(qsizetype line) { card_.line = line; }

  void take(const Property& property, const QString& value) {
    const QByteArray& name = property.name;
    if (name == "FN") {
      fullName_ << unescaped(value);
    } else if (name == "N") {
      family_ = pieces(value, u';');
    } else if (name == "EMAIL") {
      if (const QString address = unescaped(value).trimmed(); !address.isEmpty()) card_.addresses << address;
    } else if (name == "X-PHONETIC-LAST-NAME") {
      phonetic_[0] = unescaped(value);
    } else if (name == "X-PHONETIC-FIRST-NAME") {
      phonetic_[1] = unescaped(value);
    } else if (name == "SORT-STRING") {
      sortString_ << unescaped(value);
    } else if (name == "SOUND" && hasParameter(property, "X-IRMC-N")) {
      irmc_ = pieces(value, u';');
    } else if (name == "CATEGORIES") {
      for (const QString& group : pieces(value, u','))
        if (!group.trimmed().isEmpty()) card_.groups << group.trimmed();
    } else if (name == "TEL") {
      const Detail kind = hasParameter(property, "CELL") ? Mobile : hasParameter(property, "FAX") ? Fax : Phone;
      if (details_[kind].isEmpty()) details_[kind] = number(unescaped(value));
    } else if (name == "ADR" && !addressTaken_) {
      takeAddress(pieces(value, u';'), details_);
      addressTaken_ = hasDetail(details_.mid(PostalCode, Address2 - PostalCode + 1));
    } else if (name == "NOTE" && details_[Note].isEmpty()) {
      details_[Note] = unescaped(value).trimmed();
    }
  }

  Card finished() {
    card_.name = !fullName_.isEmpty() && !fullName_.first().trimmed().isEmpty() ? fullName_.first().trimmed()
                                                                                : nameFrom(family_);
    const QString phoneticName = header_mapping::joinedName(phonetic_[0].trimmed(), phonetic_[1].trimmed());
    card_.reading = !phoneticName.isEmpty()  ? phoneticName
                    : !sortString_.isEmpty() ? sortString_.first().trimmed()
                                             : nameFrom(irmc_);
    if (hasDetail(details_)) {
      details_[Family] = family_.value(0).trimmed();
      details_[Given] = family_.value(1).trimmed();
      card_.details = details_;
    }
    return std::move(card_);
  }

 private:
  Card card_;
  QStringList fullName_, family_, phonetic_ = QStringList(2), sortString_, irmc_;
  QStringList details_ = QStringList(kDetailCount);
  bool addressTaken_ = false;
};

// The cards of the text between from and to, one at a time, with the bytes each spans.
class CardReader {
 public:
  CardReader(const CardSource& source, qsizetype from, qsizetype to, qsizetype firstLine)
      : source_(source), lines_(source.text, from, to, firstLine) {}

  // The next card, or nothing at the end.
  std::optional<Card> next() {
    std::optional<CardBeingRead> card;
    while (const std::optional<Logical> logical = lines_.next()) {
      const std::optional<Property> property = propertyOf(*logical);
      if (!property) continue;
      if (property->name == "BEGIN" && property->value.trimmed().toUpper() == "VCARD") {
        card.emplace(property->line);
        from_ = logical->from;
      } else if (card && property->name == "END") {
        to_ = logical->to;
        return card->finished();
      } else if (card) {
        card->take(*property, text(*property, source_.encoding, source_.fileIsText));
      }
    }
    return std::nullopt;
  }
  // The bytes the card next() gave last spans, from its BEGIN to past its END.
  qsizetype from() const { return from_; }
  qsizetype to() const { return to_; }

 private:
  const CardSource& source_;
  ContentLines lines_;
  qsizetype from_ = 0;
  qsizetype to_ = 0;
};

}  // namespace

CardSource::CardSource(std::unique_ptr<QIODevice> file, csv_text::Encoding chosen)
    : encoding(chosen), text(textOf(std::move(file), encoding, fileIsText)) {}

// A UTF-16 file is read as its text; the parsing is of bytes, so the text goes in as UTF-8.
// Otherwise, unless chosen, UTF-8 when the file is UTF-8 throughout (ASCII reads as itself in
// UTF-8; the CP932 decoder swaps some control characters), else CP932.
FilePieces CardSource::textOf(std::unique_ptr<QIODevice> file, csv_text::Encoding& encoding, bool& fileIsText) {
  file->seek(0);
  fileIsText =
      encoding == csv_text::Encoding::Utf16 || (encoding == csv_text::Encoding::Automatic && utf16(file->peek(4096)));
  if (fileIsText) {
    encoding = csv_text::Encoding::Utf8;
    return FilePieces(FilePieces::held(csv_text::decode(file->readAll(), csv_text::Encoding::Utf16).toUtf8()));
  }
  if (encoding == csv_text::Encoding::Automatic)
    encoding = csv_text::validUtf8(*file) ? csv_text::Encoding::Utf8 : csv_text::Encoding::Cp932;
  return FilePieces(std::move(file));
}

std::vector<Card> read(const QByteArray& bytes, csv_text::Encoding encoding) {
  const CardSource source(FilePieces::held(bytes), encoding);
  CardReader reader(source, 0, source.text.size(), 1);
  std::vector<Card> cards;
  while (std::optional<Card> card = reader.next()) cards.push_back(std::move(*card));
  return cards;
}

CardRecords::CardRecords(std::unique_ptr<QIODevice> file, csv_text::Encoding encoding)
    : source_(std::move(file), encoding) {
  qsizetype groups = 0;
  CardReader reader(source_, 0, source_.text.size(), 1);
  while (const std::optional<Card> card = reader.next()) {
    if (card->addresses.isEmpty())
      withoutAddress_ << (card->name.isEmpty() ? QStringLiteral("%1行目").arg(card->line) : card->name);
    for (qsizetype address = 0; address < card->addresses.size(); ++address)
      rows_.push_back({qsizetype(cards_.size()), address});
    cards_.push_back({reader.from(), reader.to(), card->line});
    groups = std::max(groups, card->groups.size());
    widest_.take(kMainColumns + card->groups.size(), card->line);
  }
  titles_ = QStringList{QStringLiteral("名前"), QStringLiteral("メールアドレス"), QStringLiteral("ふりがな")} +
            QStringList(groups, QStringLiteral("グループ"));
}

csv_records::Record CardRecords::at(qsizetype index) const {
  if (index == 0) return {1, titles_, {}};
  const Row row = rows_[size_t(index - 1)];
  const Span span = cards_[size_t(row.card)];
  CardReader reader(source_, span.from, span.to, span.line);
  const std::optional<Card> card = reader.next();
  // A file changed since it was read, or no longer readable, gives an empty row.
  if (!card || row.address >= card->addresses.size()) return {span.line, {}, {}};
  return {card->line, QStringList{card->name, card->addresses[row.address], card->reading} + card->groups,
          card->details};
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
