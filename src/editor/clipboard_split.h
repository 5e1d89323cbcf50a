#pragma once
// "ＣＢ貼付": a copied "name <address>" text cut into pieces for the name and address boxes.
#include <QString>
#include <QStringList>
#include <optional>

namespace clipboard_split {

// The contents of every bracketed part, without the brackets, the kinds taken in this order:
// double quotes, <>, [], (); within a kind from the left, each part cut out before the next is
// looked for. An opening bracket without its closing one takes the rest of the text. What is
// left outside all brackets, trimmed, comes last (when anything is left).
QStringList cutPieces(const QString& text);

// Only the first ten pieces are used, however many there are: that is what a text of up to
// eleven pieces always got, and further pieces are usually more names and addresses of a list,
// not the one entry being typed.
inline constexpr int kPiecesUsed = 10;

// What the paste writes: a piece with "@" goes to the address, any other non-empty piece to the
// name, a later piece replacing an earlier one. Nothing where no piece fits.
struct NameAndAddress {
  std::optional<QString> name;
  std::optional<QString> address;
};
NameAndAddress sortPieces(const QStringList& pieces);

inline NameAndAddress split(const QString& text) { return sortPieces(cutPieces(text)); }

}  // namespace clipboard_split
