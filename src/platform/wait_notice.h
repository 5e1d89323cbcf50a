#pragma once
// While a statement waits for another program's write to a shared book, a small window says so
// after a moment: a start or a click beside a busy book never looks hung, and the wait ends
// with the book's own message.
#include <QString>

namespace wait_notice {

// The notice's text.
QString text();

// From now on the notice shows during every wait of the program's thread that lasts half a
// second, and goes when the waiting is over.
void install();

}  // namespace wait_notice
