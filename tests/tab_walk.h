#pragma once
// Tab pressed through an active window, as the user walks its controls.
#include <QApplication>
#include <QtTest>

namespace tab_walk {

// The control a focused part belongs to: a combo box for its text box, for instance.
inline QString controlName(QWidget* focused) {
  QWidget* w = focused;
  while (w && (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))) w = w->parentWidget();
  return w ? w->objectName() : QString();
}

// The controls Tab reaches from the window's control named first, once round: the walk ends
// where it started when no other control takes the focus.
inline QStringList walk(QWidget* window, const QString& first, int presses) {
  QWidget* start = window->findChild<QWidget*>(first);
  if (!start) return {};
  start->setFocus(Qt::TabFocusReason);
  QStringList names{controlName(QApplication::focusWidget())};
  for (int i = 0; i < presses; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    names << controlName(QApplication::focusWidget());
  }
  return names;
}

}  // namespace tab_walk
