#include "editor/clipboard_split.h"

namespace clipboard_split {

QStringList cutPieces(const QString& text) {
  static constexpr std::pair<char16_t, char16_t> kBrackets[] = {{u'"', u'"'}, {u'<', u'>'}, {u'[', u']'}, {u'(', u')'}};
  QString rest = text;
  QStringList pieces;
  for (const auto& [open, close] : kBrackets) {
    for (qsizetype start = rest.indexOf(QChar(open)); start >= 0; start = rest.indexOf(QChar(open))) {
      const qsizetype end = rest.indexOf(QChar(close), start + 1);
      if (end < 0) {
        pieces << rest.mid(start + 1);
        rest.truncate(start);
      } else {
        pieces << rest.mid(start + 1, end - start - 1);
        rest.remove(start, end - start + 1);
      }
    }
  }
  // Copied lines often end in a line break, so all white space goes, not only spaces.
  rest = rest.trimmed();
  if (!rest.isEmpty()) pieces << rest;
  return pieces;
}

NameAndAddress sortPieces(const QStringList& pieces) {
  NameAndAddress result;
  for (const QString& piece : pieces.mid(0, kPiecesUsed)) {
    if (piece.isEmpty()) continue;
    (piece.contains(u'@') ? result.address : result.name) = piece;
  }
  return result;
}

}  // namespace clipboard_split
