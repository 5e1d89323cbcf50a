#include "startup/closing_backup.h"

#include <exception>

#include "platform/ui_seams.h"

namespace startup {

namespace {

std::function<void()>& startObserver() {
  static std::function<void()> observer;
  return observer;
}

}  // namespace

void ClosingBackup::start(const QString& bookPath, const QString& backupPath, const QString& filePassword,
                          const QDate& today) {
  finish();
  if (startObserver()) startObserver()();
  running_ = std::async(std::launch::async, [=] {
    try {
      return backup::atClose(bookPath, backupPath, filePassword, today);
    } catch (const std::exception& error) {
      // Told like any other failure instead of ending the program from its worker thread.
      return backup::Outcome{
          false, false, QStringLiteral("バックアップを作成できませんでした。\n") + QString::fromUtf8(error.what())};
    }
  });
}

void ClosingBackup::finish() {
  if (!running_.valid()) return;
  const QString failure = running_.get().failure;
  if (!failure.isEmpty()) seams::messages().tell(nullptr, failure);
}

void ClosingBackup::onStart(std::function<void()> observer) { startObserver() = std::move(observer); }

}  // namespace startup
