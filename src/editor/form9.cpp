#include "editor/form9.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>

#include "platform/controls.h"
#include "platform/ui_seams.h"
#include "store/groups.h"
#include "store/module1.h"

using Module1::db;

Form9::Form9(QWidget* editor) : QWidget(nullptr), editor_(editor) {
  controls::setUpWindow(this, QStringLiteral("Form9"), QStringLiteral("グループ追加"), 2895, 975);
  move(editor->pos());

  Text1 = controls::textBox(this, QStringLiteral("Text1"), QStringLiteral("グループ名"), 120, 120, 2655, 270);
  Command1 = controls::button(this, QStringLiteral("Command1"), QStringLiteral("追加"), 2040, 480, 735, 375);
  controls::onClick(Command1, this, [this] { Command1_Click(); });
  connect(Text1, &QLineEdit::returnPressed, Command1, &QPushButton::click);
}

void Form9::Command1_Click() {
  const QString name = Text1->text();
  if (name.isEmpty()) {
    seams::messages().tell(this, QStringLiteral("グループ名が未入力です。"));
    return;
  }
  // "/" ends a name in the membership key; the full-width "／" is an ordinary character.
  if (name.contains(u'/')) {
    seams::messages().tell(this, QStringLiteral("グループ名に'/'は入力できません。"));
    return;
  }
  if (groups::exists(db, name)) {
    seams::messages().tell(this, QStringLiteral("グループ名は、既に登録済みです。"));
    return;
  }
  groups::add(db, name);
  emit groupAdded(name);
  close();
}

void Form9::closeEvent(QCloseEvent* event) {
  if (editor_) editor_->setEnabled(true);
  event->accept();
}
