#pragma once
// Questions asked on the terminal, for the work the program does without a window.
#include <QString>
#include <optional>

namespace terminal {

// Shows prompt on standard error and reads one line from standard input, not echoed when it is
// a terminal. Nothing at the end of the input.
std::optional<QString> readSecret(const QString& prompt);

}  // namespace terminal
