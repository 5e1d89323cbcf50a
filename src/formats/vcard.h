#pragma once
// vCard files (.vcf): a reader for versions 2.1, 3.0 and 4.0 (2.1 as older Japanese phones wrote
// it, with CHARSET=SHIFT_JIS and quoted-printable values) and a writer of version 3.0. Only what
// an address book of names, addresses, readings, groups and the roster's details needs; other
// properties are skipped.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "formats/csv_records.h"
#include "formats/csv_text.h"
#include "formats/file_pieces.h"

namespace vcard {

// The details in the roster's order: 姓, 名, 携帯電話, サークルネーム (shown as 備考), 郵便番号, ＴＥＬ,
// ＦＡＸ, 住所１, 住所２.
enum Detail { Family, Given, Mobile, Note, PostalCode, Phone, Fax, Address1, Address2, kDetailCount };

struct Card {
  qsizetype line = 0;     // the line of BEGIN:VCARD, from 1
  QString name;           // FN, else N's family and given name
  QStringList addresses;  // every EMAIL
  QString reading;        // X-PHONETIC-LAST-NAME and -FIRST-NAME, SORT-STRING, or the phones' SOUND;X-IRMC-N
  QStringList groups;     // CATEGORIES
  // kDetailCount texts by Detail, or none. Read: N's family and given name, the first TEL of each
  // kind (TYPE=CELL mobile, FAX fax, any other telephone), the first ADR and the first NOTE; a
  // card gets details only from TEL, ADR or NOTE, since nearly every card has an N.
  QStringList details;
};

// True when the file starts (after a byte-order mark and blank lines) with BEGIN:VCARD, in UTF-16
// when csv_text::detect finds it, else in bytes.
bool isVCard(const QByteArray& bytes);

// The text of a vCard file as the reader takes it. A UTF-16 file (a byte-order mark, its NULs, or
// encoding Utf16) is read as its text, where a CHARSET only tells how quoted-printable bytes
// decode. Otherwise a value without a CHARSET is text in encoding (Automatic: UTF-8 when the file
// is valid UTF-8, else CP932).
struct CardSource {
  CardSource(std::unique_ptr<QIODevice> file, csv_text::Encoding chosen);
  csv_text::Encoding encoding;  // the one the text's bytes are in
  bool fileIsText = false;      // a UTF-16 file, held as UTF-8
  FilePieces text;

 private:
  static FilePieces textOf(std::unique_ptr<QIODevice> file, csv_text::Encoding& encoding, bool& fileIsText);
};

// The cards of the file.
std::vector<Card> read(const QByteArray& bytes, csv_text::Encoding encoding = csv_text::Encoding::Automatic);

// The preview rows of a vCard file: a title row, then one row per address of each card, each with
// the card's line and details. The file is read once to find the cards, and a card again where
// its rows are needed, so that a large file is never held whole.
class CardRecords : public csv_records::Records {
 public:
  // The file, open for reading.
  CardRecords(std::unique_ptr<QIODevice> file, csv_text::Encoding encoding);
  qsizetype size() const override { return qsizetype(rows_.size()) + 1; }
  csv_records::Record at(qsizetype index) const override;
  qsizetype widest() const override { return widest_.fields; }
  qsizetype widestLine() const override { return widest_.line; }
  QString readError() const override { return source_.text.readError(); }
  // A card without an address is no entry of an address book: the names of those left out, or
  // their line as "n行目" when they have none.
  const QStringList& withoutAddress() const { return withoutAddress_; }

 private:
  static constexpr qsizetype kMainColumns = 3;  // name, address, reading; the groups follow
  struct Span {
    qsizetype from;
    qsizetype to;
    qsizetype line;
  };
  struct Row {
    qsizetype card;
    qsizetype address;
  };
  CardSource source_;
  std::vector<Span> cards_;
  std::vector<Row> rows_;  // after the title row
  QStringList titles_;
  csv_records::Widest widest_;
  QStringList withoutAddress_;
};

// One card of version 3.0, lines ended by CR LF and folded at 75 bytes. Blank texts (empty or
// one space, the book's blank) are left out. With details, N holds the family and given name, and
// TEL, ADR (住所１ as the street, 住所２ as the extended address) and NOTE follow.
QString write(const Card& card);

}  // namespace vcard
