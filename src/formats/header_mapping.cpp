#include "formats/header_mapping.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace header_mapping {

namespace {

enum Role { Name, Address, Reading, Nickname, Groups, Family, Given, PhoneticFamily, PhoneticGiven, Roles };

// Titles as title() makes them: width and case folded, spaces, hyphens and brackets dropped.
const char* const kTitles[Roles][10] = {
    {"名前", "氏名", "表示名", "フルネーム", "name", "displayname", "fullname"},
    {"アドレス", "メールアドレス", "電子メールアドレス", "eメールアドレス", "メール", "emailaddress", "primaryemail",
     "email1value", "email", "mail"},
    {"ふりがな", "フリガナ", "よみ", "ヨミ", "よみがな", "yomi", "phonetic", "phoneticname", "yominame"},
    {"ニックネーム", "nickname"},
    {"グループ", "カテゴリ", "カテゴリー", "分類", "categories", "groupmembership", "labels", "group", "groups"},
    {"姓", "lastname", "familyname", "surname"},
    {"名", "firstname", "givenname"},
    {"姓ふりがな", "姓のふりがな", "姓フリガナ", "ふりがな姓", "phoneticlastname", "familynameyomi", "lastnameyomi"},
    {"名ふりがな", "名のふりがな", "名フリガナ", "ふりがな名", "phoneticfirstname", "givennameyomi", "firstnameyomi"},
};

QString title(const QString& field) {
  static const QRegularExpression dropped(QStringLiteral("[\\s\\-_()（）]"));
  return field.normalized(QString::NormalizationForm_KC).toCaseFolded().remove(dropped);
}

std::optional<Role> roleOf(const QString& field) {
  const QString folded = title(field);
  if (folded.isEmpty()) return std::nullopt;
  for (int role = 0; role < Roles; ++role)
    for (const char* name : kTitles[role])
      if (name && folded == QString::fromUtf8(name)) return Role(role);
  return std::nullopt;
}

bool kana(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x3041 && u <= 0x30FF) || (u >= 0xFF65 && u <= 0xFF9F) || c.isSpace();
}

// Every non-empty cell of the column below the titles is kana, and there is one at least.
bool kanaColumn(const csv_records::Records& records, int column) {
  bool any = false;
  for (qsizetype row = 1; row < records.size(); ++row) {
    const QString cell = records.at(row).fields.value(column).trimmed();
    if (cell.isEmpty()) continue;
    if (!std::all_of(cell.begin(), cell.end(), kana)) return false;
    any = true;
  }
  return any;
}

// Every record below the titles has the column filled.
bool filledColumn(const csv_records::Records& records, int column) {
  for (qsizetype row = 1; row < records.size(); ++row)
    if (records.at(row).fields.value(column).isEmpty()) return false;
  return true;
}

}  // namespace

Suggestion suggest(const csv_records::Records& records, int columns) {
  Suggestion suggestion;
  suggestion.mapping.fill(-1);
  if (records.size() == 0) return suggestion;
  const QStringList titles = records.at(0).fields;
  if (std::ranges::any_of(titles, [](const QString& field) { return field.contains(u'@'); })) return suggestion;

  std::array<int, Roles> first;
  first.fill(-1);
  QList<int> groupColumns;
  for (int col = 0; col < titles.size(); ++col) {
    const std::optional<Role> role = roleOf(titles[col]);
    if (!role) continue;
    suggestion.header = true;
    if (*role == Groups) groupColumns << col;
    if (first[*role] < 0) first[*role] = col;
  }
  if (!suggestion.header) return suggestion;

  const auto joinedColumn = [&](int family, int given, int full) {
    if (family < 0 || given < 0) return full;
    if (full >= 0 && filledColumn(records, full)) return full;
    suggestion.joined.push_back({family, given, full});
    return columns + int(suggestion.joined.size()) - 1;
  };
  Mapping& mapping = suggestion.mapping;
  mapping[0] = joinedColumn(first[Family], first[Given], first[Name]);
  mapping[1] = first[Address];
  mapping[2] = joinedColumn(first[PhoneticFamily], first[PhoneticGiven], first[Reading]);
  if (mapping[2] < 0 && first[Nickname] >= 0 && kanaColumn(records, first[Nickname])) mapping[2] = first[Nickname];
  for (int i = 0; i < groupColumns.size() && kFirstGroupBox + i < int(mapping.size()); ++i) {
    mapping[size_t(kFirstGroupBox + i)] = groupColumns[i];
    const QString folded = title(titles[groupColumns[i]]);
    // Only our own title names one group a cell; the others' cells list several.
    if (folded != u"グループ" && folded != u"group" && folded != u"groups")
      suggestion.listColumns.insert(groupColumns[i]);
  }
  return suggestion;
}

QString joinedName(const QString& family, const QString& given) {
  if (family.isEmpty()) return given;
  if (given.isEmpty()) return family;
  return family + u' ' + given;
}

void appendJoined(QStringList& fields, int columns, const std::vector<Joined>& joined) {
  if (joined.empty()) return;
  while (fields.size() < columns) fields << QString();
  for (const Joined& pair : joined)
    fields << (pair.full >= 0 && !fields[pair.full].isEmpty() ? fields[pair.full]
                                                              : joinedName(fields[pair.family], fields[pair.given]));
}

QStringList listedGroups(const QString& cell) {
  static const QRegularExpression separator(QStringLiteral(" ::: |;"));
  QStringList groups;
  for (const QString& part : cell.split(separator)) {
    const QString group = part.trimmed();
    if (!group.isEmpty() && group != u"* myContacts") groups << group;
  }
  return groups;
}

QString rememberedCode(const QStringList& titles) {
  const QByteArray hash = QCryptographicHash::hash(titles.join(QChar(0x1F)).toUtf8(), QCryptographicHash::Sha256);
  return QStringLiteral("取込") + QString::fromLatin1(hash.toHex().left(32));
}

QString rememberedValue(const Mapping& mapping) {
  QStringList columns;
  for (const int column : mapping) columns << QString::number(column);
  return columns.join(u',');
}

std::optional<Mapping> remembered(const QString& value, int columns) {
  const QStringList parts = value.split(u',');
  Mapping mapping;
  if (parts.size() != qsizetype(mapping.size())) return std::nullopt;
  for (size_t i = 0; i < mapping.size(); ++i) {
    bool ok = false;
    mapping[i] = parts[qsizetype(i)].toInt(&ok);
    if (!ok || mapping[i] < -1 || mapping[i] >= columns) return std::nullopt;
  }
  return mapping;
}

}  // namespace header_mapping
