#include "editor/group_add.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>

#include "platform/database.h"
#include "platform/controls.h"
#include "platform/ui_seams.h"
#include "platform/window_layout.h"
#include "store/groups.h"

GroupAdd::GroupAdd(Database& book, QWidget* editor) : QWidget(nullptr), book_(book), editor_(editor) {
  controls::setUpWindow(this, QStringLiteral("Form9"), QStringLiteral("グループ追加"), 2895, 975);
  move(editor->pos());

  nameBox = controls::textBox(this, QStringLiteral("Text1"), QStringLiteral("グループ名"), 120, 120, 2655, 270);
  addButton = controls::button(this, QStringLiteral("Command1"), QStringLiteral("追加"), 2040, 480, 735, 375);
  controls::onClick(addButton, this, [this] { addGroup(); });
  controls::keyboard(this, {nameBox, addButton}, addButton);
  window_layout::fitFont(this);
}

void GroupAdd::addGroup() {
  const QString name = nameBox->text();
  if (name.isEmpty()) {
    seams::messages().tell(this, QStringLiteral("グループ名が未入力です。"));
    return;
  }
  // "/" ends a name in the membership key; the full-width "／" is an ordinary character.
  if (name.contains(u'/')) {
    seams::messages().tell(this, QStringLiteral("グループ名に'/'は入力できません。"));
    return;
  }
  if (groups::exists(book_, name)) {
    seams::messages().tell(this, QStringLiteral("グループ名は、既に登録済みです。"));
    return;
  }
  groups::add(book_, name);
  emit groupAdded(name);
  close();
}

void GroupAdd::closeEvent(QCloseEvent* event) {
  if (editor_) editor_->setEnabled(true);
  event->accept();
}
