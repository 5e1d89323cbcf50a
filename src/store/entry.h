#pragma once
// One entry (メール) as the store reads and writes it.
#include <QString>
#include <optional>

namespace entries {

struct Entry {
  // The columns of メール, in the order book::tables() defines them.
  enum Column { kId, kName, kAddress, kReading, kKey, kRosterLink, kRecord, kColumns };

  qint64 id = 0;
  QString name;
  QString address;
  QString reading;
  QString key;  // membership key
  // The roster row the entry links to (予備１): none for an imported entry without details, " "
  // once cut.
  std::optional<QString> rosterLink;
  // The apostrophe record (予備２): none for an entry the editor never wrote.
  std::optional<QString> record;
};

// An entry's membership key as a group rename found it and as it wrote it.
struct RewrittenKey {
  qint64 id = 0;
  QString before;
  QString after;
};

}  // namespace entries
