#pragma once

class QWidget;

namespace startup {

// Makes sure the program's folder holds a book before the main window opens it: restores the
// backup when the user wants it, or creates a new empty book, as an installer would. False when
// neither worked (the user has been told).
bool prepareLocalBook(QWidget* parent);

}  // namespace startup
