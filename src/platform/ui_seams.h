#pragma once
// What a test cannot click: message boxes, file dialogs, the paste keystroke, the mail program
// and ending the program. Windows reach them through seams::…(); tests install recording
// versions (TestSeams below).
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

class QWidget;

namespace seams {

inline const QString kMessageTitle = QStringLiteral("メッセージ");

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  virtual void tell(QWidget* parent, const QString& text) = 0;  // one OK button
  virtual bool ask(QWidget* parent, const QString& text) = 0;   // Yes (true) or No
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // filter as "description|pattern"; nothing when cancelled.
  virtual std::optional<QString> openFile(QWidget* parent, const QString& filter) = 0;
  virtual std::optional<QString> saveFile(QWidget* parent, const QString& filter) = 0;
};

class Keystroke {
 public:
  virtual ~Keystroke() = default;
  // Sends Ctrl+V to the focused window and returns once the desktop has taken it; false when it
  // could not be sent (no display, no way the desktop allows, or the user's refusal).
  virtual bool sendPaste() = 0;
};

class Browser {
 public:
  virtual ~Browser() = default;
  // Shows the hand-off page written at pagePath and follows its link, mailtoLink; only a mailto:
  // link is ever handed to the desktop.
  virtual void navigate(const QString& pagePath, const QString& mailtoLink) = 0;
};

class ProgramExit {
 public:
  virtual ~ProgramExit() = default;
  // Ends the program at once, without the main window's unload sequence.
  virtual void endNow() = 0;
};

MessageBoxes& messages();
FileDialogs& fileDialogs();
Keystroke& keystroke();
Browser& browser();
ProgramExit& programExit();

// Replaces the seams (nullptr restores the real one); the caller keeps ownership.
void install(MessageBoxes* messages);
void install(FileDialogs* dialogs);
void install(Keystroke* keystroke);
void install(Browser* browser);
void install(ProgramExit* exit);

// Lives while a message, question, file dialog or progress dialog of ours is open. Its nested
// event loop still delivers what assistive technology does to the windows it blocks (modality
// does not stop it), so guarded() ignores every handler meanwhile: no window closes under its
// own question or acts twice. messages() and fileDialogs() count themselves.
class DialogOpen {
 public:
  DialogOpen();
  ~DialogOpen();
  DialogOpen(const DialogOpen&) = delete;
  DialogOpen& operator=(const DialogOpen&) = delete;
};

// Runs an event handler, unless a dialog of ours is open. Whatever it throws (a statement the
// book refuses, a failure of the secrets library) is shown to the user instead of escaping into
// the event loop and ending the program. False when it failed or did not run.
bool guarded(QWidget* parent, const std::function<void()>& handler);

// True for a mailto: link (in any letter case): the only kind the desktop is asked to open.
bool isMailtoLink(const QString& link);

// Recording versions for tests: every call is noted, answers come from queues.
class TestSeams : public MessageBoxes, public FileDialogs, public Keystroke, public Browser, public ProgramExit {
 public:
  TestSeams();            // installs itself
  ~TestSeams() override;  // restores the real seams

  void tell(QWidget* parent, const QString& text) override;
  bool ask(QWidget* parent, const QString& text) override;
  std::optional<QString> openFile(QWidget* parent, const QString& filter) override;
  std::optional<QString> saveFile(QWidget* parent, const QString& filter) override;
  bool sendPaste() override;
  void navigate(const QString& pagePath, const QString& mailtoLink) override;
  void endNow() override;

  QStringList told;                          // texts of tell() and ask(), in order
  std::deque<bool> answers;                  // ask() answers; No when empty
  std::deque<std::optional<QString>> paths;  // dialog results; cancelled when empty
  QStringList filters;                       // filters the dialogs were given
  int pastes = 0;
  bool hasDisplay = true;
  QStringList navigated;  // page paths
  QStringList links;      // the links followed
  int exits = 0;
  // Runs once, inside the next message, question or file dialog: what the user does while it is
  // open (assistive technology still reaches the windows that the dialog blocks).
  std::function<void()> whileOpen;

 private:
  void actWhileOpen();
};

}  // namespace seams
