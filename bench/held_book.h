#pragma once
// The floors of start-up and the list clicks: the book as a plain program would hold it, read
// once with its texts folded once, and each list picked from it in memory. Nothing of the
// program's store or windows; the answers are checked against the program's.
#include <QString>
#include <unordered_set>
#include <vector>

namespace bench {

class BareConnection;

namespace floors {

using Ids = std::vector<qint64>;

// The entries picked into the selection, read from the book as the program reads them at every
// refill.
std::unordered_set<qint64> selectedIds(BareConnection& bare);

class HeldBook {
 public:
  // Start-up's floor: every entry read once, its reading, name and address folded once, and the
  // entries sorted by them (then by ID).
  explicit HeldBook(BareConnection& bare);

  // The list clicks' floors, in reading order without the selection (read anew): every entry, a
  // group's members by its whole name, the entries of no group, those whose name, address or
  // reading holds text (spaces aside, folded; text has no pattern character). A search typed on
  // from one shown before looks only at the entries that one found.
  Ids all(BareConnection& bare) const;
  Ids group(BareConnection& bare, const QString& name) const;
  Ids noGroup(BareConnection& bare) const;
  Ids search(BareConnection& bare, const QString& text, const Ids* shownBefore = nullptr) const;
  // Every entry whose address occurs more than once, ASCII letter case aside, by that address and
  // then ID; the selection's too. A hash of the held addresses.
  Ids duplicates() const;
  // What a change of the selection redraws: a list shown before, the selection read anew.
  static Ids withoutSelection(BareConnection& bare, const Ids& shown);

 private:
  struct Entry {
    qint64 id;
    QString key;
    QString address;
    QString folded[3];  // reading, name, address
  };
  template <class Picks>
  Ids picked(BareConnection& bare, Picks picks) const;

  std::vector<Entry> entries_;  // in reading order
};

}  // namespace floors

}  // namespace bench
