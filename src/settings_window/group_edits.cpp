#include "settings_window/group_edits.h"

namespace group_edits {

namespace {

void move(QStringList& list, const QString& name, int step) {
  const qsizetype from = list.indexOf(name);
  const qsizetype to = from + step;
  if (from < 0 || to < 0 || to >= list.size()) return;
  list.swapItemsAt(from, to);
}

}  // namespace

QStringList replay(QStringList list, const std::vector<Edit>& edits) {
  for (const Edit& edit : edits) {
    switch (edit.kind) {
      case Edit::Add:
        list << edit.name;
        break;
      case Edit::Rename:
        if (const qsizetype at = list.indexOf(edit.name); at >= 0) list[at] = edit.newName;
        break;
      case Edit::Delete:
        list.removeOne(edit.name);
        break;
      case Edit::MoveUp:
        move(list, edit.name, -1);
        break;
      case Edit::MoveDown:
        move(list, edit.name, 1);
        break;
    }
  }
  return list;
}

}  // namespace group_edits
