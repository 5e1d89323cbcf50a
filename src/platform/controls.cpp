#include "platform/controls.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabBar>
#include <limits>

#include "platform/flex_grid.h"
#include "platform/look.h"
#include "platform/ui_seams.h"

namespace controls {

namespace {

// Qt names a combo box on Linux by its text; ours are named by their captions, as every other
// control is, and give their text as their value.
class CaptionedComboBox : public QAccessibleWidget {
 public:
  explicit CaptionedComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return box()->currentText();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override { return QAccessibleWidget::actionNames() << showMenuAction(); }
  void doAction(const QString& action) override {
    if (action == showMenuAction())
      box()->showPopup();
    else
      QAccessibleWidget::doAction(action);
  }

 private:
  QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

// Our combo boxes, and our windows and dialogs, where Qt tells screen readers that a top-level
// QWidget is a client area.
QAccessibleInterface* ourRoles(const QString& className, QObject* object) {
  if (className == QLatin1String("QComboBox")) return new CaptionedComboBox(static_cast<QComboBox*>(object));
  auto* window = qobject_cast<QWidget*>(object);
  if (!window || !window->isWindow() || qobject_cast<QDialog*>(window)) return nullptr;
  switch (window->windowType()) {
    case Qt::Window:
      return new QAccessibleWidget(window, QAccessible::Window);
    case Qt::Dialog:
      return new QAccessibleWidget(window, QAccessible::Dialog);
    default:
      return nullptr;
  }
}

// The style of password boxes: Qt's own masks show "●".
class StarMask : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

// Enter on the window's controls: a push button takes it when it has the focus, the default button
// otherwise. Qt gives Enter to buttons only in dialogs, and our windows are plain widgets.
class EnterKey : public QObject {
 public:
  EnterKey(QWidget* window, QPushButton* defaultButton)
      : QObject(window), window_(window), defaultButton_(defaultButton) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
      return false;
    auto* focused = qobject_cast<QPushButton*>(window_->focusWidget());
    QPushButton* pressed = focused ? focused : defaultButton_;
    if (!pressed || !pressed->isVisible() || !pressed->isEnabled()) return false;
    pressed->click();
    event->accept();
    return true;
  }

 private:
  QWidget* window_;
  QPushButton* defaultButton_;
};

}  // namespace

void nameWindow(QWidget* window, const QString& name, const QString& caption) {
  // Once per program, before any window is asked for its role.
  [[maybe_unused]] static const bool rolesKnown = (QAccessible::installFactory(ourRoles), true);
  window->setObjectName(name);
  window->setWindowTitle(caption);
  window->setAccessibleName(caption);
}

void setUpWindow(QWidget* window, const QString& name, const QString& caption, int width, int height) {
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowFlags(Qt::Dialog);
  nameWindow(window, name, caption);
  window->setFixedSize(look::px(width), look::px(height));
  new QShortcut(QKeySequence(Qt::Key_Escape), window, window, &QWidget::close);
}

QPushButton* button(QWidget* window, const QString& name, const QString& caption, int left, int top, int width,
                    int height) {
  auto* b = new QPushButton(caption, window);
  look::place(b, name, left, top, width, height);
  return b;
}

QLineEdit* textBox(QWidget* window, const QString& name, const QString& accessibleName, int left, int top, int width,
                   int height) {
  auto* box = new QLineEdit(window);
  look::place(box, name, left, top, width, height);
  box->setAccessibleName(accessibleName);
  keepWhole(box);
  return box;
}

void maskTyping(QLineEdit* box) {
  box->setEchoMode(QLineEdit::Password);
  auto* style = new StarMask;
  style->setParent(box);
  box->setStyle(style);
}

void fitCaption(QAbstractButton* control) {
  // Beyond a fifth, a caption needs a wider control, not a smaller font (see window_layout::fitFont).
  QFont font = control->font();
  const double smallest = font.pointSizeF() * 0.8;
  while (control->sizeHint().width() > control->width() && font.pointSizeF() - 0.25 >= smallest) {
    font.setPointSizeF(font.pointSizeF() - 0.25);
    control->setFont(font);
  }
}

void keepWhole(QLineEdit* box) { box->setMaxLength(std::numeric_limits<int>::max()); }

QLabel* label(QWidget* window, const QString& name, const QString& text, int left, int top, int width, int height) {
  auto* l = new QLabel(text, window);
  look::place(l, name, left, top, width, height);
  return l;
}

QLabel* caption(QWidget* window, const QString& name, const QString& text, int left, int top, int width, int height,
                bool rightAligned) {
  QLabel* l = label(window, name, text, left, top, width, height);
  l->setFont(look::font(11.25));
  l->setAlignment((rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  return l;
}

FlexGrid* grid(QWidget* window, const QString& name, const QString& accessibleName, int left, int top, int width,
               int height) {
  auto* g = new FlexGrid(window);
  look::place(g, name, left, top, width, height);
  g->setAccessibleName(accessibleName);
  return g;
}

void keyboard(QWidget* window, const QList<QWidget*>& tabOrder, QPushButton* defaultButton) {
  for (qsizetype i = 1; i < tabOrder.size(); ++i) QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
  // Drawn as the default, so the user sees which button Enter presses.
  if (defaultButton) defaultButton->setDefault(true);
  // Keys the focused control leaves unused come up to the window.
  window->installEventFilter(new EnterKey(window, defaultButton));
}

void onClick(QPushButton* button, QWidget* window, std::function<void()> handler) {
  QObject::connect(button, &QPushButton::clicked, window,
                   [window, handler = std::move(handler)] { seams::guarded(window, handler); });
}

void onToggle(QAbstractButton* box, QWidget* window, std::function<void()> handler) {
  QObject::connect(box, &QAbstractButton::toggled, window, [box, window, handler = std::move(handler)](bool checked) {
    if (seams::guarded(window, handler)) return;
    const QSignalBlocker quiet(box);
    box->setChecked(!checked);
  });
}

namespace {

template <typename Control>
void followIndex(Control* control, void (Control::*changed)(int), QWidget* window, std::function<void()> handler) {
  QObject::connect(
      control, changed, window,
      [control, window, handler = std::move(handler), followed = control->currentIndex()](int index) mutable {
        if (seams::guarded(window, handler)) {
          followed = index;
          return;
        }
        const QSignalBlocker quiet(control);
        control->setCurrentIndex(followed);
      });
}

}  // namespace

void onIndexChange(QTabBar* tabs, QWidget* window, std::function<void()> handler) {
  followIndex(tabs, &QTabBar::currentChanged, window, std::move(handler));
}

void onIndexChange(QComboBox* box, QWidget* window, std::function<void()> handler) {
  followIndex(box, &QComboBox::currentIndexChanged, window, std::move(handler));
}

}  // namespace controls
