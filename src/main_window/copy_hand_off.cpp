// "コピー ＆ ペースト": the selection handed to a new message, pasted into an open one, or put on
// the clipboard.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <algorithm>
#include <iterator>

#include "main_window/main_window.h"
#include "main_window/clipboard_notice.h"
#include "main_window/hand_off.h"
#include "platform/database.h"
#include "main_window/address_list_model.h"
#include "main_window/selection_list_model.h"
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

// The name and address with their apostrophes put back.
hand_off::Recipient shown(const selection::Recipient& entry) {
  return {apostrophe::shown(entry.name, entry.record, 0), apostrophe::shown(entry.address, entry.record, 1)};
}

}  // namespace

// False, with the user told, when several addresses would be joined by no separator.
bool MainWindow::separatorReady(size_t addresses) {
  if (addresses < 2 || !hand_off::separatorMissing(separatorChoice->currentText())) return true;
  seams::messages().tell(this, QStringLiteral("メールアドレスが複数設定されています。\n区切り記号を入力してください"));
  return false;
}

hand_off::Field MainWindow::newMessageFieldChosen() const {
  return static_cast<hand_off::Field>(std::max(0, newMessageField->currentIndex()));
}

void MainWindow::handOffClicked() {
  const std::vector<selection::Recipient> selected = selection::recipients(book_, entryList_);
  if (selected.empty()) {
    seams::messages().tell(this, QStringLiteral("メールアドレスが設定されていません。\n設定してください。"));
    return;
  }
  if (!separatorReady(selected.size())) return;
  const QString separator = separatorChoice->currentText();
  const int mode = handOffMode->currentIndex();
  std::vector<hand_off::Recipient> recipients;
  recipients.reserve(selected.size());
  std::ranges::transform(selected, std::back_inserter(recipients), shown);
  removeAllClicked();
  if (mode == kNewMessage) {
    openNewMessage(hand_off::newMessageLink(recipients, separator, newMessageFieldChosen()));
    return;
  }
  handOff(hand_off::joinedText(recipients, separator, mode == kClipboard && withNamesBox->isChecked()), mode);
}

void MainWindow::handOff(const QString& text, int mode) {
  switch (mode) {
    case kOpenMessage: {
      putOnClipboard(text);
      hide();
      QApplication::processEvents();
      const bool pasted = seams::keystroke().sendPaste();
      show();
      // A paste that could not be sent is never passed over in silence: the user pastes.
      if (!pasted) showNotice(ClipboardNotice::pasteYourself(this));
      break;
    }
    case kClipboard:
      putOnClipboard(text);
      showNotice(new ClipboardNotice(this));
      break;
  }
}

void MainWindow::showNotice(QWidget* notice) {
  notice->show();
  setEnabled(false);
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

// The picked rows of the address list, top to bottom.
std::vector<hand_off::Recipient> MainWindow::addressRecipients() const {
  std::vector<hand_off::Recipient> recipients;
  for (const int row : addressList->selectedRows())
    recipients.push_back({addressRows_->index(row, AddressListModel::kName).data().toString(),
                          addressRows_->index(row, AddressListModel::kAddress).data().toString()});
  return recipients;
}

// The picked rows of the selection list, top to bottom.
std::vector<hand_off::Recipient> MainWindow::selectionRecipients() {
  std::vector<qint64> positions;
  for (const int row : selectionList->selectedRows())
    positions.push_back(selectionRows_->index(row, 0).data(SelectionListModel::kSortRole).toLongLong());
  std::vector<hand_off::Recipient> recipients;
  for (const selection::Recipient& entry : selection::recipients(book_, entryList_))
    if (std::ranges::binary_search(positions, entry.position)) recipients.push_back(shown(entry));
  return recipients;
}

void MainWindow::copyAddresses(const std::vector<hand_off::Recipient>& recipients) {
  if (recipients.empty() || !separatorReady(recipients.size())) return;
  putOnClipboard(hand_off::joinedText(recipients, separatorChoice->currentText(), false));
}

// A new message to these, as the hand-off's 新規メッセージ opens one; the selection stays.
void MainWindow::mailTo(const std::vector<hand_off::Recipient>& recipients) {
  if (recipients.empty() || !separatorReady(recipients.size())) return;
  openNewMessage(hand_off::newMessageLink(recipients, separatorChoice->currentText(), newMessageFieldChosen()));
}

void MainWindow::addressDoubleClicked() {
  openNewMessage(hand_off::mailtoLink(
      addressRows_->index(addressList->currentRow(), AddressListModel::kAddress).data().toString()));
}
