// "コピー ＆ ペースト": the selection handed to a new message, pasted into an open one, or put on
// the clipboard.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <algorithm>

#include "main_window/main_window.h"
#include "main_window/clipboard_notice.h"
#include "main_window/hand_off.h"
#include "platform/database.h"
#include "main_window/address_list_model.h"
#include "platform/row_list.h"
#include "platform/program_folder.h"
#include "platform/ui_seams.h"
#include "store/apostrophe.h"
#include "store/selection.h"

namespace {

enum Mode { kNewMessage, kOpenMessage, kClipboard };

void putOnClipboard(const QString& text) {
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->clear();
  clipboard->setText(text);
}

}  // namespace

void MainWindow::handOffClicked() {
  const std::vector<selection::Recipient> selected = selection::recipients(book_);
  if (selected.empty()) {
    seams::messages().tell(this, QStringLiteral("メールアドレスが設定されていません。\n設定してください。"));
    return;
  }
  const QString separator = separatorChoice->currentText();
  if (selected.size() > 1 && hand_off::separatorMissing(separator)) {
    seams::messages().tell(this,
                           QStringLiteral("メールアドレスが複数設定されています。\n区切り記号を入力してください"));
    return;
  }
  const int mode = handOffMode->currentIndex();
  std::vector<hand_off::Recipient> recipients;
  recipients.reserve(selected.size());
  for (const selection::Recipient& entry : selected)
    recipients.push_back(
        {apostrophe::shown(entry.name, entry.record, 0), apostrophe::shown(entry.address, entry.record, 1)});
  removeAllClicked();
  if (mode == kNewMessage) {
    const auto field = static_cast<hand_off::Field>(std::max(0, newMessageField->currentIndex()));
    openNewMessage(hand_off::newMessageLink(recipients, separator, field));
    return;
  }
  handOff(hand_off::joinedText(recipients, separator, mode == kClipboard && withNamesBox->isChecked()), mode);
}

void MainWindow::handOff(const QString& text, int mode) {
  switch (mode) {
    case kOpenMessage:
      putOnClipboard(text);
      hide();
      QApplication::processEvents();
      if (!seams::keystroke().sendPaste())
        seams::messages().tell(nullptr,
                               QStringLiteral("貼り付けを送れませんでした。\nアドレスはクリップボードにあります。"));
      show();
      break;
    case kClipboard: {
      putOnClipboard(text);
      auto* notice = new ClipboardNotice(this);
      notice->show();
      setEnabled(false);
      break;
    }
  }
}

// Writes the hand-off page and lets the browser follow its MAILTO: link.
void MainWindow::openNewMessage(const QString& link) {
  const QString page = program_folder::handOffPage();
  const QString failure = hand_off::writePage(page, link);
  if (!failure.isEmpty()) {
    seams::messages().tell(this, QStringLiteral("受け渡しページを書き込めませんでした。\n") + failure);
    return;
  }
  // The link handed on is the one just built, never read back from a file others can replace.
  seams::browser().navigate(page, link);
}

void MainWindow::addressDoubleClicked() {
  openNewMessage(hand_off::mailtoLink(
      addressRows_->index(addressList->currentRow(), AddressListModel::kAddress).data().toString()));
}
