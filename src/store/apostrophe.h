#pragma once
// The apostrophe record kept in メール.予備２: the editor takes apostrophes out of the name,
// address and reading and notes where each stood, e.g. "N2N4F2".
#include <QString>
#include <QVariant>
#include <optional>

namespace apostrophe {

// Field letters by index: 0 name "N", 1 address "A", 2 reading "F".
inline constexpr char16_t kFieldLetters[3] = {u'N', u'A', u'F'};

// Removes every apostrophe from text and appends one item per removed apostrophe to record
// (letter, then its 1-based position in the text as entered). Returns the text without them.
QString takeOut(const QString& text, QChar letter, QString& record);

// Puts the apostrophes of field `index` (0, 1, 2) back into text from record. Items whose
// letter has no digits or whose position is 0 are skipped; a position past the end appends.
QString putBack(const QString& text, const QString& record, int index);

// A stored field as shown: a Null record means the entry never had one (an imported entry).
QString shown(const QVariant& field, const QVariant& record, int index);
QString shown(const QString& field, const std::optional<QString>& record, int index);

}  // namespace apostrophe
