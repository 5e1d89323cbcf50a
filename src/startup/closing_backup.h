#pragma once
// The local book's backup at close, made on a thread of its own once the main window is gone: the
// user does not wait for it, only the end of the program does.
#include <QDate>
#include <QString>
#include <functional>
#include <future>

#include "store/backup.h"

namespace startup {

class ClosingBackup {
 public:
  ClosingBackup() = default;
  ~ClosingBackup() { finish(); }
  ClosingBackup(const ClosingBackup&) = delete;
  ClosingBackup& operator=(const ClosingBackup&) = delete;

  // Starts backup::atClose of the book at bookPath; a backup still running is finished first.
  void start(const QString& bookPath, const QString& backupPath, const QString& filePassword, const QDate& today);

  // Waits for the running backup, if any, and tells its failure to the user, with no window to
  // stand on: the main window is gone by then.
  void finish();

  // For tests and the bench: called on the thread that starts a backup, just before it starts.
  static void onStart(std::function<void()> observer);

 private:
  std::future<backup::Outcome> running_;
};

}  // namespace startup
