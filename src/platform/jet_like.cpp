#include "platform/jet_like.h"

#include <sqlite3.h>

#include <QChar>
#include <QtGlobal>

#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace jet {
namespace {

constexpr char16_t kFirstHalfWidthKana = 0xFF61;
constexpr char16_t kLastHalfWidthKana = 0xFF9F;
constexpr char16_t kHalfWidthVoicedMark = 0xFF9E;
constexpr char16_t kHalfWidthSemiVoicedMark = 0xFF9F;

// U+FF61..U+FF9F in their full-width forms.
constexpr char16_t kHalfWidthKanaAsFullWidth[] = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ',     u'ォ',     u'ャ', u'ュ',
    u'ョ', u'ッ', u'ー', u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ',     u'ク',     u'ケ', u'コ',
    u'サ', u'シ', u'ス', u'セ', u'ソ', u'タ', u'チ', u'ツ', u'テ', u'ト',     u'ナ',     u'ニ', u'ヌ',
    u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ', u'マ', u'ミ', u'ム',     u'メ',     u'モ', u'ヤ',
    u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ', u'ン', u'\u309B', u'\u309C',
};
static_assert(std::size(kHalfWidthKanaAsFullWidth) == kLastHalfWidthKana - kFirstHalfWidthKana + 1);

bool isHalfWidthKana(char16_t c) { return c >= kFirstHalfWidthKana && c <= kLastHalfWidthKana; }

// The kana a half-width voiced or semi-voiced mark turns `kana` into, or 0 when there is none.
char16_t kanaWithMark(char16_t kana, char16_t mark) {
  // The voiced kana follows its plain one in the code chart, the semi-voiced one comes next.
  constexpr std::u16string_view takesVoicedMark = u"カキクケコサシスセソタチツテトハヒフヘホ";
  constexpr std::u16string_view takesSemiVoicedMark = u"ハヒフヘホ";
  if (mark == kHalfWidthVoicedMark) {
    if (takesVoicedMark.find(kana) != std::u16string_view::npos) return kana + 1;
    switch (kana) {
      case u'ウ':
        return u'ヴ';
      case u'ワ':
        return u'ヷ';
      case u'ヲ':
        return u'ヺ';
      default:
        return 0;
    }
  }
  if (mark == kHalfWidthSemiVoicedMark && takesSemiVoicedMark.find(kana) != std::u16string_view::npos) return kana + 2;
  return 0;
}

char16_t asciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c; }

// Folds one code unit; half-width kana have already been widened.
char16_t computeFoldedUnit(char16_t c) {
  if (c < 0x80) return asciiLower(c);
  if (c >= 0xFF01 && c <= 0xFF5E)  // full-width ASCII forms
    return asciiLower(char16_t(c - 0xFEE0));
  if (c == 0x3000)  // ideographic space
    return u' ';
  if (c >= 0x30A1 && c <= 0x30F6)  // katakana that have a hiragana
    return char16_t(c - 0x60);
  // Simple lower-case mappings of BMP characters stay in the BMP; surrogates map to themselves.
  return char16_t(QChar::toLower(char32_t(c)));
}

// Every unit folded once: a search or a sort folds each unit of a large book, and a look-up is
// far quicker than the case mapping.
char16_t foldUnit(char16_t c) {
  static const std::unique_ptr<char16_t[]> folded = [] {
    auto table = std::make_unique<char16_t[]>(0x10000);
    for (char32_t unit = 0; unit < 0x10000; ++unit) table[unit] = computeFoldedUnit(char16_t(unit));
    return table;
  }();
  return folded[c];
}

class FoldingReader {
 public:
  explicit FoldingReader(QStringView text) : text_(text) {}
  bool atEnd() const { return pos_ >= text_.size(); }
  char16_t next() { return nextFolded(text_, pos_); }

 private:
  QStringView text_;
  qsizetype pos_ = 0;
};

struct CharRange {
  char16_t first;
  char16_t last;
};

struct PatternItem {
  enum class Kind : quint8 { Literal, AnyChar, Digit, AnyRun, Set };
  Kind kind;
  char16_t literal = 0;
  bool negated = false;
  qsizetype firstRange = 0;  // into CompiledPattern::ranges_
  qsizetype rangeCount = 0;
};

// A LIKE pattern parsed once, with its literal characters and set members folded.
class CompiledPattern {
 public:
  explicit CompiledPattern(QStringView pattern, Spaces spaces = Spaces::Count);
  bool matches(QStringView text) const;

 private:
  void addSet(QStringView members);
  bool matchesOne(const PatternItem& item, char16_t c) const;
  bool inSet(const PatternItem& item, char16_t c) const;
  bool holdsLiteral(QStringView text) const;

  std::vector<PatternItem> items_;
  std::vector<CharRange> ranges_;
  bool ignoresSpaces_;
  // For "*text*", the pattern a search box makes: the folded text, looked for directly.
  std::u16string literal_;
};

// The units that fold to a space.
bool isSpace(char16_t c) { return c == u' ' || c == 0x3000; }

CompiledPattern::CompiledPattern(QStringView pattern, Spaces spaces) : ignoresSpaces_(spaces == Spaces::Ignored) {
  using Kind = PatternItem::Kind;
  qsizetype pos = 0;
  while (pos < pattern.size()) {
    const char16_t c = pattern[pos].unicode();
    const qsizetype setEnd = c == u'[' ? pattern.indexOf(u']', pos + 1) : -1;
    if (c == u'*') {
      if (items_.empty() || items_.back().kind != Kind::AnyRun) items_.push_back({Kind::AnyRun});
      ++pos;
    } else if (c == u'?') {
      items_.push_back({Kind::AnyChar});
      ++pos;
    } else if (c == u'#') {
      items_.push_back({Kind::Digit});
      ++pos;
    } else if (setEnd >= 0) {
      addSet(pattern.sliced(pos + 1, setEnd - pos - 1));
      pos = setEnd + 1;
    } else {
      // Everything else, an unclosed '[' included, is itself.
      const char16_t literal = nextFolded(pattern, pos);
      if (!ignoresSpaces_ || !isSpace(literal)) items_.push_back({Kind::Literal, literal});
    }
  }
  const bool anyRunAround =
      items_.size() > 2 && items_.front().kind == Kind::AnyRun && items_.back().kind == Kind::AnyRun;
  if (anyRunAround && std::all_of(items_.begin() + 1, items_.end() - 1,
                                  [](const PatternItem& item) { return item.kind == Kind::Literal; }))
    for (auto item = items_.begin() + 1; item != items_.end() - 1; ++item) literal_ += item->literal;
}

void CompiledPattern::addSet(QStringView members) {
  const bool negated = members.startsWith(u'!');
  if (negated) members = members.sliced(1);
  const qsizetype firstRange = qsizetype(ranges_.size());
  qsizetype pos = 0;
  while (pos < members.size()) {
    const char16_t first = nextFolded(members, pos);
    char16_t last = first;
    // A '-' first or last in the set is a member.
    if (pos + 1 < members.size() && members[pos] == u'-') {
      ++pos;
      last = nextFolded(members, pos);
    }
    ranges_.push_back({first, last});
  }
  const qsizetype rangeCount = qsizetype(ranges_.size()) - firstRange;
  if (rangeCount == 0 && !negated) return;  // "[]" stands for the empty text
  items_.push_back({PatternItem::Kind::Set, 0, negated, firstRange, rangeCount});
}

bool CompiledPattern::inSet(const PatternItem& item, char16_t c) const {
  for (qsizetype i = item.firstRange; i < item.firstRange + item.rangeCount; ++i) {
    if (c >= ranges_[i].first && c <= ranges_[i].last) return true;
  }
  return false;
}

bool CompiledPattern::matchesOne(const PatternItem& item, char16_t c) const {
  switch (item.kind) {
    case PatternItem::Kind::Literal:
      return c == item.literal;
    case PatternItem::Kind::AnyChar:
      return true;
    case PatternItem::Kind::Digit:
      return c >= u'0' && c <= u'9';
    case PatternItem::Kind::Set:
      return inSet(item, c) != item.negated;
    case PatternItem::Kind::AnyRun:
      break;
  }
  return false;
}

// Every item but '*' takes exactly one character, so on a mismatch it is enough to let the last
// '*' take one character more: O(pattern × text) at worst, never exponential.
// Whether text holds literal_ (spaces passed over as matches() passes them), each unit folded once
// as a place to start: a search over a large book asks this of every name, address and reading.
bool CompiledPattern::holdsLiteral(QStringView text) const {
  const auto skipSpaces = [&](qsizetype& pos) {
    while (ignoresSpaces_ && pos < text.size() && isSpace(text[pos].unicode())) ++pos;
  };
  qsizetype start = 0;
  skipSpaces(start);
  while (start < text.size()) {
    qsizetype pos = start;
    const bool firstMatches = nextFolded(text, pos) == literal_.front();
    const qsizetype nextStart = pos;
    size_t matched = firstMatches ? 1 : 0;
    while (firstMatches && matched < literal_.size()) {
      skipSpaces(pos);
      if (pos >= text.size() || nextFolded(text, pos) != literal_[matched]) break;
      ++matched;
    }
    if (matched == literal_.size()) return true;
    start = nextStart;
    skipSpaces(start);
  }
  return false;
}

bool CompiledPattern::matches(QStringView text) const {
  if (!literal_.empty()) return holdsLiteral(text);
  // Folded as it is read: positions are in the text, one folded unit read at a time.
  const qsizetype itemCount = qsizetype(items_.size());
  qsizetype item = 0;
  qsizetype pos = 0;
  qsizetype lastRun = -1;
  qsizetype lastRunEnd = 0;
  while (pos < text.size()) {
    if (ignoresSpaces_ && isSpace(text[pos].unicode())) {
      ++pos;
      continue;
    }
    if (item < itemCount && items_[item].kind == PatternItem::Kind::AnyRun) {
      lastRun = item++;
      lastRunEnd = pos;
      continue;
    }
    qsizetype next = pos;
    if (item < itemCount && matchesOne(items_[item], nextFolded(text, next))) {
      ++item;
      pos = next;
    } else if (lastRun >= 0) {
      item = lastRun + 1;
      nextFolded(text, lastRunEnd);
      pos = lastRunEnd;
    } else {
      return false;
    }
  }
  while (item < itemCount && items_[item].kind == PatternItem::Kind::AnyRun) ++item;
  return item == itemCount;
}

// SQLite hands out UTF-16 from its own buffers; an odd address is copied so that no char16_t is
// read unaligned.
QStringView utf16Argument(sqlite3_value* value, QString& copy) {
  const void* data = sqlite3_value_text16(value);
  const qsizetype length = sqlite3_value_bytes16(value) / qsizetype(sizeof(char16_t));
  if (!data) return {};
  if (reinterpret_cast<quintptr>(data) % alignof(char16_t) == 0)
    return QStringView(static_cast<const char16_t*>(data), length);
  copy.resize(length);
  std::memcpy(copy.data(), data, size_t(length) * sizeof(char16_t));
  return copy;
}

void deleteCompiledPattern(void* pattern) { delete static_cast<CompiledPattern*>(pattern); }

void jetLikeFunction(sqlite3_context* context, int, sqlite3_value** args) {
  if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  try {
    QString textCopy;
    const QStringView text = utf16Argument(args[1], textCopy);
    if (const auto* cached = static_cast<const CompiledPattern*>(sqlite3_get_auxdata(context, 0))) {
      sqlite3_result_int(context, cached->matches(text) ? 1 : 0);
      return;
    }
    QString patternCopy;
    auto compiled = std::make_unique<CompiledPattern>(utf16Argument(args[0], patternCopy));
    sqlite3_result_int(context, compiled->matches(text) ? 1 : 0);
    // Kept for the next row while the pattern is a constant; SQLite may free it at once, so
    // it is not touched after this.
    sqlite3_set_auxdata(context, 0, compiled.release(), deleteCompiledPattern);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(context);
  }
}

int compareReadings(void*, int bytesA, const void* a, int bytesB, const void* b) {
  // Registered as SQLITE_UTF16_ALIGNED, so both are aligned native-order UTF-16.
  return compareFolded(QStringView(static_cast<const char16_t*>(a), bytesA / qsizetype(sizeof(char16_t))),
                       QStringView(static_cast<const char16_t*>(b), bytesB / qsizetype(sizeof(char16_t))));
}

void warnIfFailed(sqlite3* db, int result, const char* what) {
  if (result != SQLITE_OK) qWarning("Cannot register %s: %s", what, sqlite3_errmsg(db));
}

}  // namespace

char16_t nextFolded(QStringView text, qsizetype& pos) {
  const char16_t c = text[pos++].unicode();
  if (!isHalfWidthKana(c)) return foldUnit(c);
  const char16_t kana = kHalfWidthKanaAsFullWidth[c - kFirstHalfWidthKana];
  if (pos < text.size()) {
    if (const char16_t combined = kanaWithMark(kana, text[pos].unicode())) {
      ++pos;
      return foldUnit(combined);
    }
  }
  return foldUnit(kana);
}

QString fold(QStringView text) {
  QString folded;
  folded.reserve(text.size());
  FoldingReader reader(text);
  while (!reader.atEnd()) folded.append(QChar(reader.next()));
  return folded;
}

bool like(QStringView pattern, QStringView text) { return CompiledPattern(pattern).matches(text); }

class Pattern::Compiled : public CompiledPattern {
  using CompiledPattern::CompiledPattern;
};

Pattern::Pattern(QStringView pattern, Spaces spaces) : compiled_(std::make_unique<const Compiled>(pattern, spaces)) {}

Pattern::~Pattern() = default;

bool Pattern::matches(QStringView text) const { return compiled_->matches(text); }

int compareFolded(QStringView a, QStringView b) {
  FoldingReader left(a);
  FoldingReader right(b);
  while (!left.atEnd() && !right.atEnd()) {
    const char16_t x = left.next();
    const char16_t y = right.next();
    if (x != y) return x < y ? -1 : 1;
  }
  return int(!left.atEnd()) - int(!right.atEnd());
}

void registerFunctions(sqlite3* db) {
  warnIfFailed(db,
               sqlite3_create_function_v2(db, "jet_like", 2, SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                          nullptr, jetLikeFunction, nullptr, nullptr, nullptr),
               "jet_like");
  warnIfFailed(db, sqlite3_create_collation_v2(db, "READING", SQLITE_UTF16_ALIGNED, nullptr, compareReadings, nullptr),
               "READING");
}

}  // namespace jet
