#include "startup/password_prompt.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/database.h"
#include "platform/controls.h"
#include "platform/look.h"
#include "platform/secrets.h"
#include "platform/ui_seams.h"
#include "platform/window_layout.h"
#include "store/settings.h"

PasswordPrompt::PasswordPrompt(Database& book, QWidget* mainWindow)
    : QWidget(nullptr), book_(book), mainWindow_(mainWindow) {
  controls::setUpWindow(this, QStringLiteral("Form8"), QStringLiteral("パスワード"), 2535, 1695);
  // Over the main window's top-left corner.
  move(mainWindow->pos());

  heading_ = new QLabel(QStringLiteral("パスワードを入力してください。"), this);
  look::place(heading_, QStringLiteral("Label1"), 240, 120, 2055, 495);
  heading_->setFont(look::font(11.25, true));
  heading_->setWordWrap(true);
  QPalette red = heading_->palette();
  red.setColor(QPalette::WindowText, QColor(look::bgr(0x000000FF)));
  heading_->setPalette(red);

  // Any length, as the settings window took it when the password was set.
  passwordBox = controls::textBox(this, QStringLiteral("Text1"), QStringLiteral("パスワード"), 120, 720, 2295, 330);
  passwordBox->setFont(look::font(11.25));
  controls::maskTyping(passwordBox);

  okButton = new QPushButton(QStringLiteral("ＯＫ"), this);
  look::place(okButton, QStringLiteral("Command1"), 120, 1200, 1095, 375);
  cancelButton = new QPushButton(QStringLiteral("キャンセル"), this);
  look::place(cancelButton, QStringLiteral("Command2"), 1320, 1200, 1095, 375);

  controls::onClick(okButton, this, [this] { checkPassword(); });
  controls::keyboard(this, {passwordBox, okButton, cancelButton}, okButton);
  window_layout::fitFont(this);
  controls::onClick(cancelButton, this, [this] { close(); });
}

void PasswordPrompt::checkPassword() {
  if (passwordBox->text().isEmpty()) {
    seams::messages().tell(this, QStringLiteral("パスワードが入力されていません。"));
    return;
  }
  // A book without a stored password (possible only for a shared one) lets no one in here.
  const std::optional<QString> stored = settings::read(book_, settings::kStartPassword);
  if (!stored || !secrets::verifyPassword(*stored, passwordBox->text())) {
    seams::messages().tell(this, QStringLiteral("パスワードが誤っています。"));
    return;
  }
  mainWindow_->show();
  close();
}

void PasswordPrompt::closeEvent(QCloseEvent* event) {
  event->accept();
  if (!mainWindow_ || !mainWindow_->isVisible()) seams::programExit().endNow();
}
