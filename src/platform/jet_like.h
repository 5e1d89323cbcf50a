#pragma once
// Matching and ordering the way a Japanese-locale Jet database does it: letter case, kana type
// (hiragana/katakana) and character width (full-/half-width) are ignored.
#include <QString>
#include <QStringView>
#include <memory>

struct sqlite3;

namespace jet {

// The text as it is compared: ASCII letters lower-case, full-width ASCII forms and the
// ideographic space as ASCII, half-width katakana (with a following voiced or semi-voiced mark
// combined) as full-width, katakana as hiragana.
QString fold(QStringView text);

// The folded unit at pos, which moves past it: one code unit, or two for a half-width kana with
// its voiced mark. For folding without a copy.
char16_t nextFolded(QStringView text, qsizetype& pos);

// Jet LIKE: '*' any run, '?' one character, '#' one digit, '[abc]', '[a-z]', '[!abc]'.
// Both sides compared folded; pattern characters keep their meaning only in the pattern.
bool like(QStringView pattern, QStringView text);

// Whether spaces, U+0020 and the ideographic U+3000, take part in a match.
enum class Spaces { Count, Ignored };

// The same matching with the pattern parsed once, for many texts. With Spaces::Ignored the
// spaces of both sides are passed over, so "鈴木花子" and "鈴木 花子" find each other.
class Pattern {
 public:
  explicit Pattern(QStringView pattern, Spaces spaces = Spaces::Count);
  ~Pattern();
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;
  bool matches(QStringView text) const;

 private:
  class Compiled;
  std::unique_ptr<const Compiled> compiled_;
};

// Order of folded texts, by code point; texts that fold alike compare equal. Allocates nothing.
int compareFolded(QStringView a, QStringView b);

// Registers jet_like(pattern, text) (a Null on either side never matches) and the collation
// READING (compareFolded) on a connection.
void registerFunctions(sqlite3* db);

}  // namespace jet
