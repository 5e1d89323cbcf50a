#include "book_generator.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "bare_sqlite.h"

namespace bench {

namespace {

struct Person {
  const char* kanji;
  const char* reading;  // hiragana
  const char* romaji;
};

const Person kSurnames[] = {
    {"佐藤", "さとう", "sato"},       {"鈴木", "すずき", "suzuki"},      {"高橋", "たかはし", "takahashi"},
    {"田中", "たなか", "tanaka"},     {"伊藤", "いとう", "ito"},         {"渡辺", "わたなべ", "watanabe"},
    {"山本", "やまもと", "yamamoto"}, {"中村", "なかむら", "nakamura"},  {"小林", "こばやし", "kobayashi"},
    {"加藤", "かとう", "kato"},       {"吉田", "よしだ", "yoshida"},     {"山田", "やまだ", "yamada"},
    {"佐々木", "ささき", "sasaki"},   {"山口", "やまぐち", "yamaguchi"}, {"松本", "まつもと", "matsumoto"},
    {"井上", "いのうえ", "inoue"},    {"木村", "きむら", "kimura"},      {"林", "はやし", "hayashi"},
    {"斎藤", "さいとう", "saito"},    {"清水", "しみず", "shimizu"},     {"山崎", "やまざき", "yamazaki"},
    {"森", "もり", "mori"},           {"池田", "いけだ", "ikeda"},       {"橋本", "はしもと", "hashimoto"},
    {"阿部", "あべ", "abe"},          {"石川", "いしかわ", "ishikawa"},  {"山下", "やました", "yamashita"},
    {"中島", "なかじま", "nakajima"}, {"石井", "いしい", "ishii"},       {"小川", "おがわ", "ogawa"},
    {"前田", "まえだ", "maeda"},      {"岡田", "おかだ", "okada"},       {"長谷川", "はせがわ", "hasegawa"},
    {"藤田", "ふじた", "fujita"},     {"後藤", "ごとう", "goto"},        {"近藤", "こんどう", "kondo"},
    {"村上", "むらかみ", "murakami"}, {"遠藤", "えんどう", "endo"},      {"青木", "あおき", "aoki"},
    {"坂本", "さかもと", "sakamoto"}, {"斉藤", "さいとう", "saito"},     {"福田", "ふくだ", "fukuda"},
    {"太田", "おおた", "ota"},        {"西村", "にしむら", "nishimura"}, {"藤井", "ふじい", "fujii"},
    {"金子", "かねこ", "kaneko"},     {"岡本", "おかもと", "okamoto"},   {"藤原", "ふじわら", "fujiwara"},
    {"三浦", "みうら", "miura"},      {"中野", "なかの", "nakano"},
};

const Person kGivenNames[] = {
    {"太郎", "たろう", "taro"},      {"次郎", "じろう", "jiro"},
    {"健太", "けんた", "kenta"},     {"翔太", "しょうた", "shota"},
    {"大輔", "だいすけ", "daisuke"}, {"拓也", "たくや", "takuya"},
    {"直樹", "なおき", "naoki"},     {"誠", "まこと", "makoto"},
    {"浩", "ひろし", "hiroshi"},     {"学", "まなぶ", "manabu"},
    {"修", "おさむ", "osamu"},       {"隆", "たかし", "takashi"},
    {"亮", "りょう", "ryo"},         {"蓮", "れん", "ren"},
    {"悠真", "ゆうま", "yuma"},      {"陽翔", "はると", "haruto"},
    {"湊", "みなと", "minato"},      {"大和", "やまと", "yamato"},
    {"颯太", "そうた", "sota"},      {"一郎", "いちろう", "ichiro"},
    {"和也", "かずや", "kazuya"},    {"智也", "ともや", "tomoya"},
    {"達也", "たつや", "tatsuya"},   {"雄一", "ゆういち", "yuichi"},
    {"正人", "まさと", "masato"},    {"花子", "はなこ", "hanako"},
    {"陽子", "ようこ", "yoko"},      {"恵子", "けいこ", "keiko"},
    {"裕子", "ゆうこ", "yuko"},      {"美咲", "みさき", "misaki"},
    {"桜", "さくら", "sakura"},      {"愛", "あい", "ai"},
    {"結衣", "ゆい", "yui"},         {"葵", "あおい", "aoi"},
    {"陽菜", "ひな", "hina"},        {"凛", "りん", "rin"},
    {"美穂", "みほ", "miho"},        {"由美", "ゆみ", "yumi"},
    {"真由美", "まゆみ", "mayumi"},  {"直子", "なおこ", "naoko"},
    {"久美子", "くみこ", "kumiko"},  {"明美", "あけみ", "akemi"},
    {"智子", "ともこ", "tomoko"},    {"千尋", "ちひろ", "chihiro"},
    {"彩", "あや", "aya"},           {"麻衣", "まい", "mai"},
    {"香織", "かおり", "kaori"},     {"優子", "ゆうこ", "yuko"},
    {"奈々", "なな", "nana"},        {"舞", "まい", "mai"},
};

const char* const kGroups[] = {
    "友人",     "仕事", "家族", "親戚", "同僚", "取引先", "学校",   "同窓会", "趣味", "近所",
    "サークル", "病院", "役所", "銀行", "旅行", "習い事", "子供会", "町内会", "顧客", "その他",
};
constexpr int kGroupCount = int(std::size(kGroups));

constexpr int kDuplicateEntries = 300;

// splitmix64: a seed per entry gives the same book on every run and machine.
class EntryRandom {
 public:
  explicit EntryRandom(int index) : state_(0x9E3779B97F4A7C15ull * std::uint64_t(index + 1)) {}
  int below(int bound) { return int(next() % std::uint64_t(bound)); }

 private:
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint64_t state_;
};

QString katakana(const QString& hiragana) {
  QString result = hiragana;
  for (QChar& c : result)
    if (c.unicode() >= 0x3041 && c.unicode() <= 0x3096) c = QChar(c.unicode() + 0x60);
  return result;
}

// Voiced kana become base + ﾞ, semi-voiced base + ﾟ, as a half-width keyboard types them.
QString halfWidth(const QString& fullKatakana) {
  static const QString kFull = QStringLiteral(
      "ァアィイゥウェエォオカキクケコサシスセソタチッツテトナニヌネノハヒフヘホマミムメモャヤュユョヨラリルレロワヲン"
      "ー");
  static const QString kHalf = QStringLiteral("ｧｱｨｲｩｳｪｴｫｵｶｷｸｹｺｻｼｽｾｿﾀﾁｯﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓｬﾔｭﾕｮﾖﾗﾘﾙﾚﾛﾜｦﾝｰ");
  static const QString kVoiced = QStringLiteral("ガギグゲゴザジズゼゾダヂヅデドバビブベボ");
  static const QString kSemiVoiced = QStringLiteral("パピプペポ");
  QString result;
  for (const QChar c : fullKatakana) {
    QChar base = c;
    QString mark;
    if (kVoiced.contains(c)) {
      base = QChar(c.unicode() - 1);
      mark = QStringLiteral("ﾞ");
    } else if (kSemiVoiced.contains(c)) {
      base = QChar(c.unicode() - 2);
      mark = QStringLiteral("ﾟ");
    }
    const qsizetype at = kFull.indexOf(base);
    result += (at >= 0 ? kHalf.at(at) : base) + mark;
  }
  return result;
}

// Mostly hiragana, about one in five katakana, one in twenty half-width.
QString readingVariant(const QString& hiragana, int roll100) {
  if (roll100 < 75) return hiragana;
  if (roll100 < 95) return katakana(hiragana);
  return halfWidth(katakana(hiragana));
}

// No group for a quarter of the entries, else one to three distinct groups.
QString membershipKey(EntryRandom& random) {
  const int roll = random.below(100);
  const int groups = roll < 25 ? 0 : roll < 60 ? 1 : roll < 85 ? 2 : 3;
  if (groups == 0) return QStringLiteral(" ");
  std::array<int, 3> chosen{-1, -1, -1};
  QString key;
  for (int g = 0; g < groups;) {
    const int pick = random.below(kGroupCount);
    if (std::find(chosen.begin(), chosen.end(), pick) != chosen.end()) continue;
    chosen[size_t(g++)] = pick;
    key += QString::fromUtf8(kGroups[pick]) + QLatin1Char('/');
  }
  return key;
}

}  // namespace

BookGenerator::BookGenerator(int count) : count_(count), duplicateStride_(std::max(2, count / kDuplicateEntries)) {}

QString BookGenerator::searchToken() { return QStringLiteral("zqx"); }

QStringList BookGenerator::groupNames() {
  QStringList names;
  for (const char* group : kGroups) names << QString::fromUtf8(group);
  return names;
}

QString BookGenerator::typicalGroup() { return QString::fromUtf8(kGroups[1]); }

// Exactly count / 100 of them, spread evenly.
bool BookGenerator::isTokenEntry(int index) const { return index % 100 == 50 && index / 100 < tokenEntries(); }

// The last entry of each of the first 300 blocks of a stride.
bool BookGenerator::isDuplicateEntry(int index) const {
  return index % duplicateStride_ == duplicateStride_ - 1 && index / duplicateStride_ < kDuplicateEntries &&
         !isTokenEntry(index);
}

// Half a stride back, skipping token entries so the token count stays exact.
int BookGenerator::duplicateSource(int index) const {
  int source = index - duplicateStride_ / 2;
  while (source > 0 && (isTokenEntry(source) || isDuplicateEntry(source))) --source;
  return source;
}

QString BookGenerator::ownAddress(int index) const {
  EntryRandom random(index);
  const Person& surname = kSurnames[random.below(int(std::size(kSurnames)))];
  const Person& given = kGivenNames[random.below(int(std::size(kGivenNames)))];
  const QString prefix = isTokenEntry(index) ? searchToken() + QLatin1Char('.') : QString();
  return prefix + QLatin1String(given.romaji) + QLatin1Char('.') + QLatin1String(surname.romaji) + QLatin1Char('.') +
         QString::number(index + 1) + QStringLiteral("@example.jp");
}

// A third of the copies differ in letter case, as addresses typed by hand do.
QString BookGenerator::address(int index) const {
  if (!isDuplicateEntry(index)) return ownAddress(index);
  const QString copied = ownAddress(duplicateSource(index));
  return (index / duplicateStride_) % 3 == 0 ? copied.toUpper() : copied;
}

Entry BookGenerator::entry(int index) const {
  EntryRandom random(index);
  const Person& surname = kSurnames[random.below(int(std::size(kSurnames)))];
  const Person& given = kGivenNames[random.below(int(std::size(kGivenNames)))];
  Entry e;
  e.name = QString::fromUtf8(surname.kanji) + QString::fromUtf8(given.kanji);
  e.reading = readingVariant(QString::fromUtf8(surname.reading) + QString::fromUtf8(given.reading), random.below(100));
  e.key = membershipKey(random);
  e.address = address(index);
  return e;
}

void BookGenerator::fill(const QString& bookPath) const {
  BareConnection connection(bookPath);
  connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
  {
    BareStatement insertEntry(
        connection.handle(),
        QStringLiteral("INSERT INTO メール (名前,アドレス,ふりがな,キー,予備１,予備２) VALUES (?,?,?,?,' ',' ')"));
    for (int i = 0; i < count_; ++i) {
      const Entry e = entry(i);
      insertEntry.run({e.name, e.address, e.reading, e.key});
    }
    BareStatement insertGroup(connection.handle(),
                              QStringLiteral("INSERT INTO コード (キー,区分) VALUES (?,'メール')"));
    for (const QString& group : groupNames()) insertGroup.run({group});
  }
  connection.execute(QStringLiteral("COMMIT"));
}

}  // namespace bench
