#pragma once
// One program per book folder: a second start on the same folder brings the first program's window
// to the front and ends, so that two programs never load one local book and write its settings
// and backup over each other; while the first is closing (its backup still being made), the second
// waits for its end and starts. The lock is kept per book folder: programs of other installations
// that open this book as their shared book are not concerned.
#include <QLocalServer>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace startup {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(const QString& folder);
  ~SingleInstance() override;

  // Takes the folder for this program. Nothing when it may go on; else the exit code: 0 when the
  // program that holds the folder took the request to come to the front, 1 when it could not be
  // reached or the lock could not be taken (the user has been told). Waits while the holder is
  // closing.
  std::optional<int> claim();

  // The program is closing: later starts no longer reach it and wait for its end instead. The
  // lock is kept until the program ends.
  void closing();

  // What a later start's request does; until it is set, the window that takes input is raised.
  void onRaise(std::function<void()> raise) { raise_ = std::move(raise); }

  // The file locked while the program runs, in a folder only the user can enter.
  QString lockFile() const { return lockPath_; }

 private:
  // 0 when the folder's lock is ours, else the errno of the failure.
  int lock();
  int openLockFile();
  bool holderIsClosing() const;
  void waitWhileHolderCloses();
  bool askHolderToRaise();
  void listen();
  void answer();

  QString serverName_;
  QString lockPath_;
  int lockFd_ = -1;
  QLocalServer server_;
  std::function<void()> raise_;
};

// Brings forward the window that takes input: the main window when it is shown (a minimized one
// is restored), or the window it opened; a main window hidden behind the start-up password stays
// hidden.
void bringToFront(QWidget* mainWindow);

}  // namespace startup
