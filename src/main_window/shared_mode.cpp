// Working on another installation's book, and the way back.
#include <QLabel>
#include <QPushButton>

#include "main_window/main_window.h"
#include "platform/database.h"
#include "platform/ui_seams.h"
#include "platform/window_layout.h"
#include "startup/shared_book.h"
#include "store/presented_passwords.h"
#include "store/read_only_guard.h"
#include "store/settings.h"

// Tried when this installation stores a shared path or a password to present.
void MainWindow::trySharedBook() {
  const QString path = settings::read(book_, settings::kSharedPath).value_or(QString());
  std::optional<QString> access;
  std::optional<QString> update;
  try {
    access = presented_passwords::read(book_, settings::kSharedAccessPassword);
    update = presented_passwords::read(book_, settings::kSharedUpdatePassword);
  } catch (const presented_passwords::KeyNotFound& missing) {
    // Not a wrong password: the one stored cannot be opened any more, so it must be typed again.
    // The local book stays open.
    seams::messages().tell(this, QString::fromUtf8(missing.what()));
    return;
  }
  if (path.isEmpty() && !access && !update) return;
  const shared_book::Opened opened =
      shared_book::open(book_, path, access.value_or(QString()), update.value_or(QString()));
  const QString& status = opened.status;
  if (status == shared_book::kError || status == shared_book::kAccessRefused) {
    QString message =
        status == shared_book::kError
            ? QStringLiteral("共有パス名に誤りがあるため、共有データにアクセスできませんでした。")
            : QStringLiteral("アクセスパスワードに誤りがあるため、共有データにアクセスできませんでした。");
    if (!opened.reason.isEmpty()) message += QLatin1Char('\n') + opened.reason;
    seams::messages().tell(this, message);
    openLocalBook();
    return;
  }
  checkWritable();
  modeIndicator->setText(QStringLiteral("共有モード"));
  handOffButton->resize(window_layout::px(this, 1950), handOffButton->height());
  localBookButton->show();
  if (status == shared_book::kReadOnly) {
    newButton->setEnabled(false);
    settingsButton->setEnabled(false);
    access_ = BookAccess::ReadOnly;
    // A server refuses the reading role's changes itself.
    if (!book_.guardsReadOnlyItself()) read_only_guard::install(book_);
  }
}

void MainWindow::localBookClicked() {
  showLocalMode();
  if (!openLocalBook()) return;
  checkWritable();
  fillGroupFilter();
  showAddresses();
  selectAddressRow(0);
  selectSelectionRow(0);
}
