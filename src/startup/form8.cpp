#include "startup/form8.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/controls.h"
#include "platform/look.h"
#include "platform/secrets.h"
#include "platform/ui_seams.h"
#include "store/module1.h"
#include "store/settings.h"

Form8::Form8(QWidget* mainWindow) : QWidget(nullptr), mainWindow_(mainWindow) {
  controls::setUpWindow(this, QStringLiteral("Form8"), QStringLiteral("パスワード"), 2535, 1695);
  // Over the main window's top-left corner.
  move(mainWindow->pos());

  Label1 = new QLabel(QStringLiteral("パスワードを入力してください。"), this);
  look::place(Label1, QStringLiteral("Label1"), 240, 120, 2055, 495);
  Label1->setFont(look::font(11.25, true));
  Label1->setWordWrap(true);
  QPalette red = Label1->palette();
  red.setColor(QPalette::WindowText, QColor(look::bgr(0x000000FF)));
  Label1->setPalette(red);

  // Any length, as the settings window took it when the password was set.
  Text1 = controls::textBox(this, QStringLiteral("Text1"), QStringLiteral("パスワード"), 120, 720, 2295, 330);
  Text1->setFont(look::font(11.25));
  controls::maskTyping(Text1);

  Command1 = new QPushButton(QStringLiteral("ＯＫ"), this);
  look::place(Command1, QStringLiteral("Command1"), 120, 1200, 1095, 375);
  Command1->setDefault(true);
  Command2 = new QPushButton(QStringLiteral("キャンセル"), this);
  look::place(Command2, QStringLiteral("Command2"), 1320, 1200, 1095, 375);

  controls::onClick(Command1, this, [this] { Command1_Click(); });
  connect(Text1, &QLineEdit::returnPressed, Command1, &QPushButton::click);
  controls::onClick(Command2, this, [this] { close(); });
}

void Form8::Command1_Click() {
  if (Text1->text().isEmpty()) {
    seams::messages().tell(this, QStringLiteral("パスワードが入力されていません。"));
    return;
  }
  // A book without a stored password (possible only for a shared one) lets no one in here.
  const std::optional<QString> stored = settings::read(Module1::db, settings::kStartPassword);
  if (!stored || !secrets::verifyPassword(*stored, Text1->text())) {
    seams::messages().tell(this, QStringLiteral("パスワードが誤っています。"));
    return;
  }
  mainWindow_->show();
  close();
}

void Form8::closeEvent(QCloseEvent* event) {
  event->accept();
  if (!mainWindow_ || !mainWindow_->isVisible()) seams::programExit().endNow();
}
