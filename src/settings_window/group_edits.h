#pragma once
// The group page's edits as a log, so that "Ｏ Ｋ" can apply them to a list another program
// changed meanwhile on a shared book, instead of overwriting that program's changes.
#include <QString>
#include <QStringList>
#include <vector>

namespace group_edits {

struct Edit {
  enum Kind { Add, Rename, Delete, MoveUp, MoveDown } kind;
  QString name;     // the name added, renamed, deleted or moved
  QString newName;  // Rename only
};

// The list with the edits applied in order. Names are found by their first occurrence; an
// edit whose name is no longer there is skipped.
QStringList replay(QStringList list, const std::vector<Edit>& edits);

}  // namespace group_edits
