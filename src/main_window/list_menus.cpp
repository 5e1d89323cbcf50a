// The lists' context menus: what the buttons beside them do, and what acts on the rows picked.
// Each menu is one table of items, so that an item is one more line.
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <functional>
#include <vector>

#include "main_window/main_window.h"
#include "platform/row_list.h"
#include "platform/ui_seams.h"

namespace {

struct MenuItem {
  QString text;
  bool enabled;
  std::function<void()> handler;
};

// Items run as clicks do: a failure is shown, and nothing runs while a dialog of ours is open.
QMenu* menuOf(QWidget* window, const std::vector<MenuItem>& items) {
  auto* menu = new QMenu(window);
  for (const MenuItem& item : items) {
    QAction* action = menu->addAction(item.text);
    action->setEnabled(item.enabled);
    QObject::connect(action, &QAction::triggered, window,
                     [window, handler = item.handler] { seams::guarded(window, handler); });
  }
  return menu;
}

// The menu a right-click on a list asks for, made afresh so that it shows what applies now.
void onContextMenu(RowList* list, QWidget* window, std::function<QMenu*()> makeMenu) {
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(list, &RowList::customContextMenuRequested, window, [list, makeMenu](const QPoint& at) {
    QMenu* menu = makeMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(list->viewport()->mapToGlobal(at));
  });
}

std::function<void()> press(QPushButton* button) {
  return [button] { button->click(); };
}

}  // namespace

QMenu* MainWindow::addressMenu() {
  const bool picked = !addressList->selectedRows().empty();
  return menuOf(
      this,
      {
          {QStringLiteral("新規"), newButton->isEnabled(), press(newButton)},
          // A read-only book opens the editor read-only, as 編集 does.
          {QStringLiteral("編集"), editButton->isEnabled() && !currentEntryId().isEmpty(), press(editButton)},
          {QStringLiteral("削除"), picked && takesChanges(), [this] { deleteSelectedClicked(); }},
          {QStringLiteral("選択アドレスに追加"), addSelectedButton->isEnabled() && picked, press(addSelectedButton)},
          {QStringLiteral("アドレスをコピー"), picked, [this] { copyAddresses(addressRecipients()); }},
          {QStringLiteral("この人にメール"), picked, [this] { mailTo(addressRecipients()); }},
          {QStringLiteral("元に戻す"), takesChanges(), [this] { undoClicked(); }},
          {QStringLiteral("やり直す"), takesChanges(), [this] { redoClicked(); }},
      });
}

QMenu* MainWindow::selectionMenu() {
  const bool picked = !selectionList->selectedRows().empty();
  return menuOf(
      this,
      {
          {QStringLiteral("選択から外す"), removeSelectedButton->isEnabled() && picked, press(removeSelectedButton)},
          {QStringLiteral("アドレスをコピー"), picked, [this] { copyAddresses(selectionRecipients()); }},
      });
}

void MainWindow::connectListMenus() {
  onContextMenu(addressList, this, [this] { return addressMenu(); });
  onContextMenu(selectionList, this, [this] { return selectionMenu(); });
}
