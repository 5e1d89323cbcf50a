#pragma once
// Building the windows: controls placed in twips, named for tools and screen readers, buttons
// whose handlers show a refused statement instead of letting it escape.
#include <QList>
#include <QString>
#include <functional>

class FlexGrid;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QWidget;

namespace controls {

// A top-level window's name for tools and its caption, also its name for screen readers, which
// are told it is a window, or a dialog when it has the dialog window type.
void nameWindow(QWidget* window, const QString& name, const QString& caption);

// A dialog of fixed size in twips, deleted when closed: no minimise or maximise button, and
// Escape closes it as its close button does.
void setUpWindow(QWidget* window, const QString& name, const QString& caption, int width, int height);

QPushButton* button(QWidget* window, const QString& name, const QString& caption, int left, int top, int width,
                    int height);

// accessibleName: the caption of the label beside the box, or its role where there is none.
// The box keeps any text whole (see keepWhole).
QLineEdit* textBox(QWidget* window, const QString& name, const QString& accessibleName, int left, int top, int width,
                   int height);

// A password box: each typed character shows as "*", whatever mask the desktop's style uses.
void maskTyping(QLineEdit* box);

// A check box or button caption shown whole in the control's width: the font gives up what the
// style's indicator and spacing take.
void fitCaption(QAbstractButton* control);

// Qt cuts a box's text at 32,767 characters without a word, so a long pasted text would be
// stored cut; the windows take any length instead.
void keepWhole(QLineEdit* box);

QLabel* label(QWidget* window, const QString& name, const QString& text, int left, int top, int width, int height);

// A caption in the window font at 11.25 pt.
QLabel* caption(QWidget* window, const QString& name, const QString& text, int left, int top, int width, int height,
                bool rightAligned);

FlexGrid* grid(QWidget* window, const QString& name, const QString& accessibleName, int left, int top, int width,
               int height);

// The window's keys: Tab takes the controls in this order, the window's layout read from top to
// bottom and left to right; Enter or Return presses the focused push button, or else
// defaultButton where there is one.
void keyboard(QWidget* window, const QList<QWidget*>& tabOrder, QPushButton* defaultButton);

// Clicks run handler through seams::guarded with window as the message's parent.
void onClick(QPushButton* button, QWidget* window, std::function<void()> handler);

// Toggles and changes of the current tab or item run handler the same way. A change that the
// window did not follow (a dialog of ours was open, or the handler failed) is undone, so that
// the control never shows what the window did not do.
void onToggle(QAbstractButton* box, QWidget* window, std::function<void()> handler);
void onIndexChange(QTabBar* tabs, QWidget* window, std::function<void()> handler);
void onIndexChange(QComboBox* box, QWidget* window, std::function<void()> handler);

}  // namespace controls
