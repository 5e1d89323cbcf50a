#include "held_book.h"

#include <QStringView>
#include <algorithm>

#include "bare_sqlite.h"
#include "platform/jet_like.h"

namespace bench::floors {

namespace {

// Whether folded holds needle (folded, without spaces), the spaces of folded passed over.
bool holdsIgnoringSpaces(QStringView folded, QStringView needle) {
  if (needle.isEmpty()) return true;
  for (qsizetype start = 0; start < folded.size(); ++start) {
    qsizetype at = start, matched = 0;
    while (at < folded.size() && matched < needle.size()) {
      if (folded[at] == QLatin1Char(' ')) {
        ++at;
        continue;
      }
      if (folded[at] != needle[matched]) break;
      ++at;
      ++matched;
    }
    if (matched == needle.size()) return true;
  }
  return false;
}

// The engine's lower() folds ASCII letters only.
char16_t lowerAscii(QChar c) {
  const char16_t u = c.unicode();
  return u >= u'A' && u <= u'Z' ? char16_t(u + 0x20) : u;
}

struct LoweredHash {
  size_t operator()(QStringView text) const {
    size_t hash = 14695981039346656037ull;
    for (const QChar c : text) hash = (hash ^ lowerAscii(c)) * 1099511628211ull;
    return hash;
  }
};

int compareLowered(QStringView a, QStringView b) {
  for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return lowerAscii(a[i]) < lowerAscii(b[i]) ? -1 : 1;
  return int(a.size() > b.size()) - int(a.size() < b.size());
}

}  // namespace

std::unordered_set<qint64> selectedIds(BareConnection& bare) {
  std::unordered_set<qint64> ids;
  BareStatement select(bare.handle(), QStringLiteral("SELECT ID2 FROM クローン"));
  while (select.step()) ids.insert(select.text(0).toLongLong());
  return ids;
}

HeldBook::HeldBook(BareConnection& bare) {
  BareStatement select(bare.handle(), QStringLiteral("SELECT ID, 名前, アドレス, ふりがな, キー FROM メール"));
  while (select.step()) {
    const QString address = select.text(2);
    entries_.push_back({select.text(0).toLongLong(),
                        select.text(4),
                        address,
                        {jet::fold(select.text(3)), jet::fold(select.text(1)), jet::fold(address)}});
  }
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    for (int field = 0; field < 3; ++field)
      if (const int c = QStringView(a.folded[field]).compare(QStringView(b.folded[field]))) return c < 0;
    return a.id < b.id;
  });
}

template <class Picks>
Ids HeldBook::picked(BareConnection& bare, Picks picks) const {
  const std::unordered_set<qint64> selected = selectedIds(bare);
  Ids ids;
  for (const Entry& entry : entries_)
    if (picks(entry) && !selected.contains(entry.id)) ids.push_back(entry.id);
  return ids;
}

Ids HeldBook::all(BareConnection& bare) const {
  return picked(bare, [](const Entry&) { return true; });
}

Ids HeldBook::group(BareConnection& bare, const QString& name) const {
  const QString inside = QLatin1Char('/') + name + QLatin1Char('/');
  return picked(bare, [&](const Entry& entry) {
    return entry.key.startsWith(QStringView(inside).mid(1)) || entry.key.contains(inside);
  });
}

Ids HeldBook::noGroup(BareConnection& bare) const {
  return picked(bare, [](const Entry& entry) {
    return std::ranges::all_of(entry.key, [](QChar c) { return c == QLatin1Char(' '); });
  });
}

Ids HeldBook::search(BareConnection& bare, const QString& text, const Ids* shownBefore) const {
  QString needle = jet::fold(text);
  needle.remove(QLatin1Char(' '));
  const std::unordered_set<qint64> before =
      shownBefore ? std::unordered_set<qint64>(shownBefore->begin(), shownBefore->end()) : std::unordered_set<qint64>();
  return picked(bare, [&](const Entry& entry) {
    if (shownBefore && !before.contains(entry.id)) return false;
    return std::ranges::any_of(entry.folded,
                               [&](const QString& folded) { return holdsIgnoringSpaces(folded, needle); });
  });
}

Ids HeldBook::duplicates() const {
  // Every address hashed without letter case, the hashes sorted: only addresses whose hash
  // repeats are compared.
  std::vector<std::pair<size_t, const Entry*>> hashed;
  hashed.reserve(entries_.size());
  for (const Entry& entry : entries_) hashed.emplace_back(LoweredHash{}(entry.address), &entry);
  std::sort(hashed.begin(), hashed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<const Entry*> alike;
  for (size_t first = 0, end; first < hashed.size(); first = end) {
    for (end = first + 1; end < hashed.size() && hashed[end].first == hashed[first].first;) ++end;
    if (end - first > 1)
      for (size_t k = first; k < end; ++k) alike.push_back(hashed[k].second);
  }
  const auto earlier = [](const Entry* a, const Entry* b) {
    const int order = compareLowered(a->address, b->address);
    return order ? order < 0 : a->id < b->id;
  };
  std::sort(alike.begin(), alike.end(), earlier);
  Ids ids;
  for (size_t first = 0, end; first < alike.size(); first = end) {
    for (end = first + 1; end < alike.size() && compareLowered(alike[first]->address, alike[end]->address) == 0;) ++end;
    if (end - first > 1)
      for (size_t k = first; k < end; ++k) ids.push_back(alike[k]->id);
  }
  return ids;
}

Ids HeldBook::withoutSelection(BareConnection& bare, const Ids& shown) {
  const std::unordered_set<qint64> selected = selectedIds(bare);
  Ids ids;
  for (const qint64 id : shown)
    if (!selected.contains(id)) ids.push_back(id);
  return ids;
}

}  // namespace bench::floors
