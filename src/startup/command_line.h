#pragma once
// What the command line asks for before any window can open. It is read without an application
// object, so that --help and --version answer where no display can be reached.
#include <QProcessEnvironment>
#include <QStringList>
#include <optional>

#include "store/server_book.h"

namespace startup {

// A reply that ends the program before its window: the text goes to standard output when the
// exit code is 0, else to standard error.
struct EarlyExit {
  int exitCode = 0;
  QString text;
  QString serverBookUrl;  // --create-server-book: that work instead of the window, then the end
  QString upgradeUrl;     // --upgrade-server-book: likewise
  // --add-server-user: likewise.
  struct ServerUser {
    QString url;
    QString user;
    server_book::Group group;
  };
  std::optional<ServerUser> serverUser;
};

// --help, --version, an option or argument the program does not take, or no display to open a
// window on. Nothing when the program may start; Qt's own options (-platform, -style …) are left
// to QApplication.
std::optional<EarlyExit> readCommandLine(const QStringList& arguments, const QProcessEnvironment& environment);

// Prints the reply of readCommandLine for argv and the process environment, or does the work it
// names, if there is one, and returns its exit code.
std::optional<int> answerBeforeWindow(int argc, char* argv[]);

}  // namespace startup
