#include "platform/terminal.h"

#include <cstdio>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace terminal {

std::optional<QString> readSecret(const QString& prompt) {
  std::fputs(prompt.toLocal8Bit().constData(), stderr);
  std::fflush(stderr);
  termios saved{};
  const bool hidden = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (hidden) {
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    quiet.c_lflag |= ECHONL;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string line;
  int c = 0;
  while ((c = std::fgetc(stdin)) != EOF && c != '\n') line.push_back(char(c));
  if (hidden) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  if (c == EOF && line.empty()) return std::nullopt;
  return QString::fromLocal8Bit(line);
}

}  // namespace terminal
