#include "startup/program_folder_setup.h"

#include <QFileInfo>

#include "platform/database.h"
#include "platform/program_folder.h"
#include "platform/safe_file.h"
#include "platform/ui_seams.h"
#include "store/book.h"

namespace startup {

bool prepareLocalBook(QWidget* parent) {
  const QString data = program_folder::dataFile();
  if (QFileInfo::exists(data)) return true;
  const QString backup = program_folder::backupFile();
  if (QFileInfo::exists(backup) &&
      seams::messages().ask(parent, QStringLiteral("アドレス帳（data.mdb）がありません。\n"
                                                   "バックアップ（bkup.mdb）から復元しますか？"))) {
    const QString failure = safe_file::copyOver(backup, data);
    if (failure.isEmpty()) return true;
    seams::messages().tell(parent, QStringLiteral("バックアップから復元できませんでした。\n") + failure);
    return false;
  }
  try {
    book::create(data, bookFilePassword());
  } catch (const DbError& error) {
    seams::messages().tell(parent, QStringLiteral("新しいアドレス帳を作成できませんでした。\n") +
                                       error.message());
    return false;
  }
  return true;
}

}  // namespace startup
