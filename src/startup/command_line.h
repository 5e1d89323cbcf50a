#pragma once
// What the command line asks for before any window can open. It is read without an application
// object, so that --help and --version answer where no display can be reached.
#include <QProcessEnvironment>
#include <QStringList>
#include <optional>

namespace startup {

// A reply that ends the program before its window: the text goes to standard output when the
// exit code is 0, else to standard error.
struct EarlyExit {
  int exitCode = 0;
  QString text;
};

// --help, --version, an option or argument the program does not take, or no display to open a
// window on. Nothing when the program may start; Qt's own options (-platform, -style …) are left
// to QApplication.
std::optional<EarlyExit> readCommandLine(const QStringList& arguments, const QProcessEnvironment& environment);

// Prints the reply of readCommandLine for argv and the process environment, if there is one, and
// returns its exit code.
std::optional<int> answerBeforeWindow(int argc, char* argv[]);

}  // namespace startup
