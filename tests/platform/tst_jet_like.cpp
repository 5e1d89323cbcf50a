#include "platform/jet_like.h"

#include <sqlite3.h>

#include <QStringList>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString hiraganaOf(QString katakana) {
  for (QChar& c : katakana) {
    if (c.unicode() >= 0x30A1 && c.unicode() <= 0x30F6) c = QChar(c.unicode() - 0x60);
  }
  return katakana;
}

QString lowerAscii(QString text) {
  for (QChar& c : text) {
    if (c.unicode() < 0x80) c = c.toLower();
  }
  return text;
}

int sign(int value) { return (value > 0) - (value < 0); }

// Closes the statement and the connection even when a check fails.
struct Connection {
  sqlite3* db = nullptr;
  ~Connection() { sqlite3_close(db); }
};

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

void bindText(sqlite3_stmt* stmt, int index, const QString& text) {
  if (text.isNull())
    sqlite3_bind_null(stmt, index);
  else
    sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
}

QString columnText(sqlite3_stmt* stmt, int column) {
  return QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(stmt, column)),
                            sqlite3_column_bytes16(stmt, column) / 2);
}

}  // namespace

class TestJetLike : public QObject {
  Q_OBJECT

 private slots:
  void foldCombinesHalfWidthVoicedMarks_data();
  void foldCombinesHalfWidthVoicedMarks();
  void foldAgreesWithCompatibilityForms();
  void like_data();
  void like();
  void spacesIgnored_data();
  void spacesIgnored();
  void spacesCountByDefault();
  void pathologicalPatternOnLongText_data();
  void pathologicalPatternOnLongText();
  void compareFolded_data();
  void compareFolded();
  void sqlFunctionAndCollation();
  void sqlPatternChangingPerRow();
};

void TestJetLike::foldCombinesHalfWidthVoicedMarks_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("folded");

  QTest::newRow("voiced") << u"ﾔﾏﾀﾞ"_s << u"やまだ"_s;
  QTest::newRow("semi-voiced") << u"ﾊﾟﾝ"_s << u"ぱん"_s;
  QTest::newRow("vu") << u"ｳﾞ"_s << u"ゔ"_s;
  QTest::newRow("small ka and ke") << u"ヵヶ"_s << u"ゕゖ"_s;
  QTest::newRow("mark without a voiced kana") << u"ﾅﾞ"_s << u"な\u309B"_s;
  QTest::newRow("semi-voiced mark on a voiced-only kana") << u"ｶﾟ"_s << u"か\u309C"_s;
  QTest::newRow("mark on full-width kana stays apart") << u"カﾞ"_s << u"か\u309B"_s;
  QTest::newRow("lone marks") << u"ﾞﾟ"_s << u"\u309B\u309C"_s;
  QTest::newRow("prolonged sound mark") << u"ｰー"_s << u"ーー"_s;
  QTest::newRow("width and case") << u"ＡＢｃ１　Z"_s << u"abc1 z"_s;
  QTest::newRow("unpaired surrogates") << QString(QChar(0xDC00)) + QChar(0xD800)
                                       << QString(QChar(0xDC00)) + QChar(0xD800);
}

void TestJetLike::foldCombinesHalfWidthVoicedMarks() {
  QFETCH(QString, text);
  QFETCH(QString, folded);
  QCOMPARE(jet::fold(text), folded);
}

// Unicode's compatibility forms give the full-width equivalent of every half-width kana (and of
// each kana with a mark, where a voiced kana exists) and the ASCII form of every full-width one.
void TestJetLike::foldAgreesWithCompatibilityForms() {
  for (char16_t c = 0xFF01; c <= 0xFF5E; ++c) {
    const QString text(QChar{c});
    QCOMPARE(jet::fold(text), lowerAscii(text.normalized(QString::NormalizationForm_KC)));
  }
  for (char16_t c = 0xFF61; c <= 0xFF9D; ++c) {
    const QString kana(QChar{c});
    const QString wide = hiraganaOf(kana.normalized(QString::NormalizationForm_KC));
    QCOMPARE(jet::fold(kana), wide);
    for (const auto& [mark, spacingMark] : {std::pair{u'\uFF9E', u'\u309B'}, std::pair{u'\uFF9F', u'\u309C'}}) {
      const QString withMark = kana + QChar(mark);
      const QString composed = withMark.normalized(QString::NormalizationForm_KC);
      const QString expected = composed.size() == 1 ? hiraganaOf(composed) : wide + QChar(spacingMark);
      QCOMPARE(jet::fold(withMark), expected);
      QCOMPARE(jet::compareFolded(withMark, expected), 0);
    }
  }
}

void TestJetLike::like_data() {
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("matches");

  QTest::newRow("star in the middle") << u"a*c"_s << u"abbbc"_s << true;
  QTest::newRow("star takes nothing") << u"a*c"_s << u"ac"_s << true;
  QTest::newRow("star does not skip the end") << u"a*c"_s << u"acd"_s << false;
  QTest::newRow("star needs a retry") << u"*ab"_s << u"aab"_s << true;
  QTest::newRow("two stars retry") << u"a*b*c"_s << u"abxbxcxc"_s << true;
  QTest::newRow("star alone on empty") << u"*"_s << u""_s << true;
  QTest::newRow("question mark") << u"a?c"_s << u"abc"_s << true;
  QTest::newRow("question mark needs one") << u"a?c"_s << u"ac"_s << false;
  QTest::newRow("digit") << u"#-#"_s << u"1-9"_s << true;
  QTest::newRow("full-width digit") << u"#"_s << u"５"_s << true;
  QTest::newRow("letter is no digit") << u"#"_s << u"a"_s << false;
  QTest::newRow("set") << u"[abc]x"_s << u"bx"_s << true;
  QTest::newRow("outside set") << u"[abc]"_s << u"d"_s << false;
  QTest::newRow("range") << u"[a-c][0-9]"_s << u"B7"_s << true;
  QTest::newRow("outside range") << u"[a-c]"_s << u"d"_s << false;
  QTest::newRow("kana range") << u"[ア-オ]*"_s << u"ｲﾄｳ"_s << true;
  QTest::newRow("negated set") << u"[!abc]"_s << u"d"_s << true;
  QTest::newRow("negated set member") << u"[!abc]"_s << u"A"_s << false;
  QTest::newRow("negated range") << u"[!a-c]"_s << u"z"_s << true;
  QTest::newRow("negated range member") << u"[!a-c]"_s << u"b"_s << false;
  QTest::newRow("hyphen first in set") << u"[-a]"_s << u"-"_s << true;
  QTest::newRow("hyphen last in set") << u"[a-]"_s << u"-"_s << true;
  QTest::newRow("reversed range matches nothing") << u"[z-a]"_s << u"m"_s << false;
  QTest::newRow("empty set is the empty text") << u"a[]b"_s << u"ab"_s << true;
  QTest::newRow("bracketed star") << u"a[*]"_s << u"a*"_s << true;
  QTest::newRow("bracketed star is no wildcard") << u"a[*]"_s << u"ab"_s << false;
  QTest::newRow("bracketed question mark") << u"[?]"_s << u"x"_s << false;
  QTest::newRow("bracketed hash") << u"[#]"_s << u"#"_s << true;
  QTest::newRow("bracketed hash is no digit") << u"[#]"_s << u"1"_s << false;
  QTest::newRow("closing bracket alone") << u"a]"_s << u"a]"_s << true;

  QTest::newRow("case") << u"ABC"_s << u"abc"_s << true;
  QTest::newRow("case and width") << u"ABC"_s << u"ａｂｃ"_s << true;
  QTest::newRow("full-width set members") << u"[ＡＢ]"_s << u"b"_s << true;
  QTest::newRow("non-ASCII case") << u"ÉCOLE"_s << u"école"_s << true;
  QTest::newRow("ideographic space") << u"a　b"_s << u"a b"_s << true;
  QTest::newRow("hiragana and katakana") << u"やまだ"_s << u"ヤマダ"_s << true;
  QTest::newRow("katakana and half-width") << u"ヤマダ"_s << u"ﾔﾏﾀﾞ"_s << true;
  QTest::newRow("half-width pattern") << u"ﾔﾏﾀﾞ*"_s << u"やまだたろう"_s << true;
  QTest::newRow("voiced kana is one character") << u"ﾔﾏ?"_s << u"ﾔﾏﾀﾞ"_s << true;
  QTest::newRow("voiced and plain differ") << u"ﾔﾏﾀ"_s << u"やまだ"_s << false;
  QTest::newRow("voiced and semi-voiced differ") << u"ば"_s << u"ﾊﾟ"_s << false;
  QTest::newRow("voiced kana in a set") << u"[ｶﾞｷﾞ]"_s << u"ぎ"_s << true;
  QTest::newRow("prolonged sound mark") << u"ｹｰｷ"_s << u"ケーキ"_s << true;
  QTest::newRow("prolonged sound mark is no hyphen") << u"ー"_s << u"-"_s << false;

  QTest::newRow("full-width star is literal") << u"ａ＊"_s << u"a*"_s << true;
  QTest::newRow("full-width star is no wildcard") << u"ａ＊"_s << u"ab"_s << false;
  QTest::newRow("full-width star matches itself") << u"ａ＊"_s << u"a＊"_s << true;
  QTest::newRow("full-width question mark is literal") << u"？"_s << u"x"_s << false;
  QTest::newRow("full-width brackets are literal") << u"［ａ］"_s << u"[a]"_s << true;
  QTest::newRow("full-width brackets open no set") << u"［ａ］"_s << u"a"_s << false;

  QTest::newRow("empty pattern, empty text") << u""_s << u""_s << true;
  QTest::newRow("empty pattern, some text") << u""_s << u"a"_s << false;
  QTest::newRow("question mark on empty") << u"?"_s << u""_s << false;
  QTest::newRow("unclosed bracket") << u"[abc"_s << u"[abc"_s << true;
  QTest::newRow("unclosed bracket is no set") << u"[abc"_s << u"a"_s << false;
  QTest::newRow("unclosed negation") << u"x[!"_s << u"x[!"_s << true;
  QTest::newRow("apostrophe") << u"o'brien"_s << u"O'Brien"_s << true;
  QTest::newRow("apostrophes around a star") << u"'*'"_s << u"'x'"_s << true;
  QTest::newRow("unpaired surrogate") << u"a?"_s << QString(u'a') + QChar(0xD800) << true;
  QTest::newRow("pair is two characters") << u"??"_s << u"😀"_s << true;

  QTest::newRow("group key found") << u"*友人/*"_s << u"旧友人/仕事/"_s << true;
  QTest::newRow("space key on a space") << u"* *"_s << u" "_s << true;
  QTest::newRow("space key on a name") << u"* *"_s << u"my friends/"_s << true;
  QTest::newRow("group key is whole") << u"*A/*"_s << u"AB/"_s << false;

  // "*text*", a search box's pattern, is looked for directly.
  QTest::newRow("text found after a false start") << u"*aab*"_s << u"aaab"_s << true;
  QTest::newRow("text at the very end") << u"*yz*"_s << u"xyz"_s << true;
  QTest::newRow("text longer than what is left") << u"*xyzw*"_s << u"xyz"_s << false;
  QTest::newRow("text in a voiced kana") << u"*だ*"_s << u"xﾀﾞy"_s << true;
  QTest::newRow("text is not half a voiced kana") << u"*た*"_s << u"ﾀﾞ"_s << false;
}

void TestJetLike::like() {
  QFETCH(QString, pattern);
  QFETCH(QString, text);
  QFETCH(bool, matches);
  QCOMPARE(jet::like(pattern, text), matches);
}

// A pattern that ignores spaces passes over U+0020 and U+3000 on both sides; everything else
// matches as it would with the spaces taken out.
void TestJetLike::spacesIgnored_data() {
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("matches");

  QTest::newRow("space in the text") << u"*すずきはなこ*"_s << u"すずき はなこ"_s << true;
  QTest::newRow("space in the pattern") << u"*鈴木 花子*"_s << u"鈴木花子"_s << true;
  QTest::newRow("full-width space in the text") << u"*鈴木花子*"_s << u"鈴木　花子"_s << true;
  QTest::newRow("full-width space in the pattern") << u"*鈴木　花子*"_s << u"鈴木花子"_s << true;
  QTest::newRow("spaces of both kinds on both sides") << u"* 鈴木　　花子 *"_s << u"　鈴木 　花子"_s << true;
  QTest::newRow("with kana and width") << u"*ｽｽﾞｷﾊﾅｺ*"_s << u"すずき　はなこ"_s << true;
  QTest::newRow("with case and width") << u"*TARO YAMADA*"_s << u"ｔａｒｏｙａｍａｄａ"_s << true;
  QTest::newRow("other text still differs") << u"*すずき はなこ*"_s << u"すずき たろう"_s << false;
  QTest::newRow("question mark takes no space") << u"a?c"_s << u"a c"_s << false;
  QTest::newRow("question mark takes the next character") << u"a?c"_s << u"a bc"_s << true;
  QTest::newRow("set still a set") << u"*[やヤ]まだ*"_s << u"ﾔ まだ"_s << true;
  QTest::newRow("digit still a digit") << u"*#-#*"_s << u"1 - x"_s << false;
  QTest::newRow("pattern of spaces only") << u"*　 *"_s << u"何でも"_s << true;
  QTest::newRow("false start over a space") << u"*aab*"_s << u"a a ab"_s << true;
  QTest::newRow("text ending in spaces") << u"*ab*"_s << u"xa  "_s << false;
}

// Elsewhere (group keys, the details search) a space is a character like any other.
void TestJetLike::spacesCountByDefault() {
  QVERIFY(!jet::Pattern(u"*鈴木花子*"_s).matches(u"鈴木 花子"_s));
  QVERIFY(!jet::like(u"* *"_s, u"鈴木花子"_s));
}

void TestJetLike::spacesIgnored() {
  QFETCH(QString, pattern);
  QFETCH(QString, text);
  QFETCH(bool, matches);
  QCOMPARE(jet::Pattern(pattern, jet::Spaces::Ignored).matches(text), matches);
}

void TestJetLike::pathologicalPatternOnLongText_data() {
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("matches");

  const QString as(100'000, u'a');
  QTest::newRow("missing last letter") << u"*a*a*a*a*b"_s << as << false;
  QTest::newRow("last letter at the end") << u"*a*a*a*a*b"_s << as.left(99'999) + u'b' << true;
  QTest::newRow("question marks between stars") << u"*?*?*?*?*?*b"_s << as << false;
  QTest::newRow("every star matches") << u"a*a*a*a*a"_s << as << true;
}

void TestJetLike::pathologicalPatternOnLongText() {
  QFETCH(QString, pattern);
  QFETCH(QString, text);
  QFETCH(bool, matches);
  QCOMPARE(jet::like(pattern, text), matches);
}

void TestJetLike::compareFolded_data() {
  QTest::addColumn<QString>("a");
  QTest::addColumn<QString>("b");
  QTest::addColumn<int>("order");

  QTest::newRow("hiragana, katakana") << u"やまだ"_s << u"ヤマダ"_s << 0;
  QTest::newRow("hiragana, half-width") << u"やまだ"_s << u"ﾔﾏﾀﾞ"_s << 0;
  QTest::newRow("katakana, half-width") << u"ヤマダ"_s << u"ﾔﾏﾀﾞ"_s << 0;
  QTest::newRow("voiced mark inside") << u"ﾀﾞｲﾊﾞ"_s << u"だいば"_s << 0;
  QTest::newRow("case and width") << u"ABC"_s << u"ａｂｃ"_s << 0;
  QTest::newRow("a before i") << u"あ"_s << u"い"_s << -1;
  QTest::newRow("i before ka") << u"い"_s << u"か"_s << -1;
  QTest::newRow("ka after a") << u"か"_s << u"あ"_s << 1;
  QTest::newRow("katakana a before hiragana i") << u"ア"_s << u"い"_s << -1;
  QTest::newRow("half-width ka after hiragana a") << u"ｶ"_s << u"あ"_s << 1;
  QTest::newRow("plain before voiced") << u"ﾊ"_s << u"ば"_s << -1;
  QTest::newRow("voiced before semi-voiced") << u"ﾊﾞ"_s << u"ぱ"_s << -1;
  QTest::newRow("folded case orders") << u"Z"_s << u"a"_s << 1;
  QTest::newRow("empty before text") << u""_s << u"a"_s << -1;
  QTest::newRow("text after empty") << u"a"_s << u""_s << 1;
  QTest::newRow("both empty") << u""_s << u""_s << 0;
  QTest::newRow("prefix first") << u"ab"_s << u"abc"_s << -1;
  QTest::newRow("combined kana is one unit") << u"ｶﾞｱ"_s << u"がい"_s << -1;
}

void TestJetLike::compareFolded() {
  QFETCH(QString, a);
  QFETCH(QString, b);
  QFETCH(int, order);
  QCOMPARE(sign(jet::compareFolded(a, b)), order);
  QCOMPARE(sign(jet::compareFolded(b, a)), -order);
}

void TestJetLike::sqlFunctionAndCollation() {
  Connection connection;
  QCOMPARE(sqlite3_open(":memory:", &connection.db), SQLITE_OK);
  jet::registerFunctions(connection.db);

  Statement like;
  QCOMPARE(sqlite3_prepare_v2(connection.db, "SELECT jet_like(?, ?)", -1, &like.stmt, nullptr), SQLITE_OK);
  const auto likeResult = [&](const QString& pattern, const QString& text) {
    sqlite3_reset(like.stmt);
    bindText(like.stmt, 1, pattern);
    bindText(like.stmt, 2, text);
    return sqlite3_step(like.stmt) == SQLITE_ROW && sqlite3_column_type(like.stmt, 0) != SQLITE_NULL
               ? QVariant(sqlite3_column_int(like.stmt, 0))
               : QVariant();
  };
  QCOMPARE(likeResult(u"ﾔﾏ*"_s, u"やまだ"_s), QVariant(1));
  QCOMPARE(likeResult(u"ﾔﾏ*"_s, u"たなか"_s), QVariant(0));
  QCOMPARE(likeResult(u"*"_s, QString()), QVariant());
  QCOMPARE(likeResult(QString(), u"やまだ"_s), QVariant());

  QCOMPARE(sqlite3_exec(connection.db,
                        "CREATE TABLE t(x TEXT);"
                        "INSERT INTO t VALUES ('かとう'), ('ｱｵｷ'), ('イトウ'), ('あおき'), ('ｶﾄｳ'),"
                        " ('いとう'), ('アオキ'), (NULL);",
                        nullptr, nullptr, nullptr),
           SQLITE_OK);
  Statement sorted;
  QCOMPARE(sqlite3_prepare_v2(connection.db, "SELECT x FROM t WHERE x IS NOT NULL ORDER BY x COLLATE READING", -1,
                              &sorted.stmt, nullptr),
           SQLITE_OK);
  QStringList readings;
  while (sqlite3_step(sorted.stmt) == SQLITE_ROW) readings << jet::fold(columnText(sorted.stmt, 0));
  QCOMPARE(readings,
           (QStringList{u"あおき"_s, u"あおき"_s, u"あおき"_s, u"いとう"_s, u"いとう"_s, u"かとう"_s, u"かとう"_s}));

  Statement count;
  QCOMPARE(
      sqlite3_prepare_v2(connection.db, "SELECT count(*) FROM t WHERE jet_like('ｱｵｷ', x)", -1, &count.stmt, nullptr),
      SQLITE_OK);
  QCOMPARE(sqlite3_step(count.stmt), SQLITE_ROW);
  QCOMPARE(sqlite3_column_int(count.stmt, 0), 3);
}

// A pattern read from a column changes from row to row; a compiled pattern must not be reused.
void TestJetLike::sqlPatternChangingPerRow() {
  Connection connection;
  QCOMPARE(sqlite3_open(":memory:", &connection.db), SQLITE_OK);
  jet::registerFunctions(connection.db);
  QCOMPARE(sqlite3_exec(connection.db,
                        "CREATE TABLE p(id INTEGER PRIMARY KEY, pattern TEXT);"
                        "INSERT INTO p(pattern) VALUES ('a*'), ('b*'), ('a*'), ('*z');",
                        nullptr, nullptr, nullptr),
           SQLITE_OK);
  Statement matches;
  QCOMPARE(sqlite3_prepare_v2(connection.db, "SELECT jet_like(pattern, 'abc') FROM p ORDER BY id", -1, &matches.stmt,
                              nullptr),
           SQLITE_OK);
  QList<int> results;
  while (sqlite3_step(matches.stmt) == SQLITE_ROW) results << sqlite3_column_int(matches.stmt, 0);
  QCOMPARE(results, (QList<int>{1, 0, 1, 0}));
}

QTEST_APPLESS_MAIN(TestJetLike)
#include "tst_jet_like.moc"
