#pragma once
// One roster row (名簿): a person's details, and the entry or two it names.
#include <QString>
#include <array>

struct DetailRecord {
  // The columns of 名簿, in the order book::tables() defines them.
  enum Column {
    kId,
    kFamilyName,
    kGivenName,
    kMobilePhone,
    kCircleName,
    kPostcode,
    kTel,
    kFax,
    kAddress1,
    kAddress2,
    kSpouse,
    kMail,
    kMobileMail,
    kReading,
    kColumns
  };

  // The nine details in the editor's box order, each stored in the column of the same place in
  // kDetailColumns.
  enum Detail { kFamily, kGiven, kMobile, kNote, kPostalCode, kPhone, kFacsimile, kFirstLine, kSecondLine, kDetails };
  // The box captioned 備考 (kNote) has always written サークルネーム: stored books rely on it.
  static constexpr std::array<Column, kDetails> kDetailColumns = {
      kFamilyName, kGivenName, kMobilePhone, kCircleName, kPostcode, kTel, kFax, kAddress1, kAddress2};
  using Details = std::array<QString, kDetails>;

  qint64 id = 0;
  Details details;  // as stored: " " for a blank one, empty for Null
  bool spouse = false;
  QString mail;        // the entry ID the row names, " " when cut
  QString mobileMail;  // the same, a second entry
  QString reading;
};
