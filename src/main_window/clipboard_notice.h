#pragma once
// The short notice after a copy to the clipboard: gone after a moment, and the main window takes
// input again.
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

class ClipboardNotice : public QWidget {
  Q_OBJECT
 public:
  // The copy's own word, gone after one second.
  explicit ClipboardNotice(QWidget* mainWindow);
  // Where a paste could not be sent: the user pastes with Ctrl+V, and has time to read how.
  static ClipboardNotice* pasteYourself(QWidget* mainWindow);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // widthTwips: the window's width; the text keeps its margins.
  ClipboardNotice(QWidget* mainWindow, const QString& text, int pointSize, int widthTwips, int shownMs);
  void closeAndEnableMainWindow();

  QLabel* message_;
  QTimer closeTimer_;
  QPointer<QWidget> mainWindow_;
};
