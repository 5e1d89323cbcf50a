#pragma once
// vCard files (.vcf): a reader for versions 2.1, 3.0 and 4.0 (2.1 as older Japanese phones wrote
// it, with CHARSET=SHIFT_JIS and quoted-printable values) and a writer of version 3.0. Only what
// an address book of names, addresses, readings, groups and the roster's details needs; other
// properties are skipped.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "csv_import/csv_records.h"
#include "csv_import/csv_text.h"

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

// The cards of the file. A UTF-16 file (a byte-order mark, its NULs, or encoding Utf16) is read as
// its text, where a CHARSET only tells how quoted-printable bytes decode. Otherwise a value
// without a CHARSET is text in encoding (Automatic: UTF-8 when the file is valid UTF-8, else CP932).
std::vector<Card> read(const QByteArray& bytes, csv_text::Encoding encoding = csv_text::Encoding::Automatic);

struct Preview {
  // A title row, then one row per address of each card, each with the card's line.
  std::vector<csv_records::Record> records;
  // Each record's card details (Card::details); none for the title row.
  std::vector<QStringList> details;
  // A card without an address is no entry of an address book: the names of those left out, or
  // their line as "n行目" when they have none.
  QStringList withoutAddress;
};
Preview preview(const std::vector<Card>& cards);

// One card of version 3.0, lines ended by CR LF and folded at 75 bytes. Blank texts (empty or
// one space, the book's blank) are left out. With details, N holds the family and given name, and
// TEL, ADR (住所１ as the street, 住所２ as the extended address) and NOTE follow.
QString write(const Card& card);

}  // namespace vcard
