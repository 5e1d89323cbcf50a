#pragma once
// The settings window's pending renames: rows of コード with 区分 '変換', 予備１ the name before
// and 予備２ the name after (empty: deleted), carried into the keys by "Ｏ Ｋ" in the order
// recorded. Programs sharing a book edit groups at once, so each window tags its rows in キー
// as "<window> <end of its lease, seconds since the epoch>" and renews the lease while it is
// open. A window gone without removing its rows (the program was killed) renews nothing, and
// the first window to open after its lease has ended removes them.
#include <QString>
#include <optional>
#include <vector>

class Database;

namespace pending_renames {

// Long against the renewals (every edit, and every few minutes), so that the clocks of the
// computers on a shared book, or one that sleeps a night, never cost a live window its rows.
inline constexpr qint64 kLeaseSeconds = 24 * 60 * 60;

struct Rename {
  QString oldName;
  QString newName;
};

// The rows of one window.
class Owner {
 public:
  Owner();  // a new window: a name of its own, no rows yet

  // Records one rename (an added group as itself, a deleted one with no new name) and renews
  // the lease of all the window's rows.
  void record(Database& db, const QString& oldName, const QString& newName, qint64 now);
  // The window's rows are vouched for until kLeaseSeconds after now.
  void renew(Database& db, qint64 now);
  // The renames in the order recorded; nothing when some rows are gone (the lease ran out,
  // and another window removed them).
  std::optional<std::vector<Rename>> renames(Database& db) const;
  void removeAll(Database& db);

 private:
  QString window_;
  QString tag_;
  qsizetype recorded_ = 0;
};

// Removes the rows of windows that are gone: untagged rows, which no window of ours writes, and
// rows whose lease ended before now. A tag without a lease may belong to a live window of an
// older program on the same book, so its rows stay.
void removeAbandoned(Database& db, qint64 now);

}  // namespace pending_renames
