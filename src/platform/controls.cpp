#include "platform/controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

#include "platform/flex_grid.h"
#include "platform/look.h"
#include "platform/ui_seams.h"

namespace controls {

void setUpWindow(QWidget* window, const QString& name, const QString& caption, int width, int height) {
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setObjectName(name);
  window->setWindowTitle(caption);
  window->setFixedSize(look::px(width), look::px(height));
}

QPushButton* button(QWidget* window, const QString& name, const QString& caption, int left, int top,
                    int width, int height) {
  auto* b = new QPushButton(caption, window);
  look::place(b, name, left, top, width, height);
  return b;
}

QLineEdit* textBox(QWidget* window, const QString& name, const QString& accessibleName, int left,
                   int top, int width, int height) {
  auto* box = new QLineEdit(window);
  look::place(box, name, left, top, width, height);
  box->setAccessibleName(accessibleName);
  keepWhole(box);
  return box;
}

void keepWhole(QLineEdit* box) { box->setMaxLength(std::numeric_limits<int>::max()); }

QLabel* label(QWidget* window, const QString& name, const QString& text, int left, int top, int width,
             int height) {
  auto* l = new QLabel(text, window);
  look::place(l, name, left, top, width, height);
  return l;
}

QLabel* caption(QWidget* window, const QString& name, const QString& text, int left, int top,
                int width, int height, bool rightAligned) {
  QLabel* l = label(window, name, text, left, top, width, height);
  l->setFont(look::font(11.25));
  l->setAlignment((rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  return l;
}

FlexGrid* grid(QWidget* window, const QString& name, const QString& accessibleName, int left, int top,
               int width, int height) {
  auto* g = new FlexGrid(window);
  look::place(g, name, left, top, width, height);
  g->setAccessibleName(accessibleName);
  return g;
}

void onClick(QPushButton* button, QWidget* window, std::function<void()> handler) {
  QObject::connect(button, &QPushButton::clicked, window,
                   [window, handler = std::move(handler)] { seams::guarded(window, handler); });
}

}  // namespace controls
