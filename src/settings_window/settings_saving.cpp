// "Ｏ Ｋ": passwords and sharing, the pending renames carried into the keys, the group list.
#include <QCheckBox>
#include <QLineEdit>
#include <functional>
#include <optional>

#include "window_link/main_window_link.h"
#include "platform/database.h"
#include "platform/flex_grid.h"
#include "platform/secrets.h"
#include "platform/ui_seams.h"
#include "settings_window/settings_window.h"
#include "store/entries.h"
#include "store/groups.h"
#include "store/presented_passwords.h"
#include "store/server_book.h"
#include "store/settings.h"
#include "store/undo_journal.h"

namespace {

const QString kStoredMark = QStringLiteral("********");

// What one password box asks for: nothing while it shows "********", else the row replaced by
// the stored form of its text (an empty text removes the row).
struct SettingChange {
  QString code;
  QString stored;
};

std::optional<SettingChange> passwordChange(const QString& code, const QString& typed,
                                            const std::function<QString(const QString&)>& storedForm) {
  if (typed == kStoredMark) return std::nullopt;
  return SettingChange{code, typed.isEmpty() ? QString() : storedForm(typed)};
}

// Passwords this book demands: only their hash is kept; a server book keeps the two that its
// roles log in with as those roles' passwords.
std::optional<SettingChange> demandedChange(Database& book, const QString& code, const QString& typed) {
  if (server_book::demandedByRole(book, code))
    return passwordChange(
        code, typed, [&book, &code](const QString& text) { return server_book::rolePasswordForm(book, code, text); });
  return passwordChange(code, typed, secrets::hashPassword);
}
// Passwords presented to a shared book must be recoverable: sealed.
QString presented(const QString& typed) { return presented_passwords::sealed(typed); }
QString asTyped(const QString& typed) { return typed; }

// The rows the password and sharing pages replace, each with its stored form already made.
std::vector<SettingChange> secretChanges(Database& book, const SettingsWindow& form) {
  std::vector<std::optional<SettingChange>> changes;
  changes.push_back(demandedChange(book, settings::kStartPassword, form.startPasswordBox->text()));
  if (form.shareBox->isChecked()) {
    changes.push_back(demandedChange(book, settings::kAccessPassword, form.accessPasswordBox->text()));
    changes.push_back(demandedChange(book, settings::kUpdatePassword, form.updatePasswordBox->text()));
  } else {
    changes.push_back(SettingChange{settings::kAccessPassword, QString()});
    changes.push_back(SettingChange{settings::kUpdatePassword, QString()});
  }
  if (form.useSharedBox->isChecked()) {
    // The path is shown as it is; an emptied box keeps the stored one.
    if (!form.sharedPathBox->text().isEmpty())
      changes.push_back(SettingChange{settings::kSharedPath, asTyped(form.sharedPathBox->text())});
    changes.push_back(SettingChange{settings::kSharedUser, form.serverUser->text().trimmed()});
    changes.push_back(passwordChange(settings::kSharedAccessPassword, form.presentedAccessBox->text(), presented));
    changes.push_back(passwordChange(settings::kSharedUpdatePassword, form.presentedUpdateBox->text(), presented));
  } else {
    for (const QString& code : {settings::kSharedPath, settings::kSharedUser, settings::kSharedAccessPassword,
                                settings::kSharedUpdatePassword})
      changes.push_back(SettingChange{code, QString()});
  }
  std::vector<SettingChange> made;
  for (const auto& change : changes)
    if (change) made.push_back(*change);
  return made;
}

}  // namespace

void SettingsWindow::applyRenames(const std::vector<pending_renames::Rename>& renames,
                                  undo_journal::Recording& journal) {
  for (const auto& [oldName, newName] : renames) journal.keysRewritten(entries::renameInKeys(book_, oldName, newName));
}

void SettingsWindow::storeGroupList() {
  // Another program on a shared book may have changed the list since this window read it; its
  // changes stay, and this window's edits are made on top of them.
  const QStringList stored = groups::list(book_);
  groups::replaceAll(book_, stored == openedList_ ? listedGroups() : group_edits::replay(stored, edits_));
}

void SettingsWindow::okClicked() {
  // Hashing takes a moment, so every stored form is made before the book is locked for writing:
  // other programs on a shared book do not wait for it.
  const std::vector<SettingChange> passwords = secretChanges(book_, *this);
  renewLease();
  const std::optional<std::vector<pending_renames::Rename>> renames = pending_.renames(book_);
  if (!renames) {
    // Half the edits would leave entries in groups the list no longer has.
    seams::messages().tell(this, QStringLiteral("この画面を開いている間に、グループの変更の記録が削除されました。\n"
                                                "変更は保存しません。もう一度設定してください。"));
    close();
    return;
  }
  {
    // All or nothing: keys are never left renamed without the group list, nor the list deleted
    // without being written again.
    Database::Transaction transaction(book_);
    for (const SettingChange& change : passwords) {
      if (server_book::demandedByRole(book_, change.code))
        server_book::setRolePassword(book_, change.code, change.stored);
      else
        settings::replace(book_, change.code, change.stored);
    }
    undo_journal::Recording journal(book_, QStringLiteral("グループの変更"));
    journal.watchGroups();
    applyRenames(*renames, journal);
    storeGroupList();
    journal.save();
    transaction.commit();
  }
  MainWindowLink* mainWindow = mainWindow_;
  const bool restart = useSharedBox->isChecked();
  close();
  if (restart)
    mainWindow->restart();
  else
    mainWindow->refreshGroups();
}
