#pragma once
// The open window of a kind, as a user would find it on the screen.
#include <QApplication>
#include <QWidget>

template <typename W>
W* shown() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<W*>(w); window && window->isVisible()) return window;
  return nullptr;
}
