#pragma once
// The short notice after a copy to the clipboard: gone after one second, and the main window
// takes input again.
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

class ClipboardNotice : public QWidget {
  Q_OBJECT
 public:
  explicit ClipboardNotice(QWidget* mainWindow);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void closeAndEnableMainWindow();

  QLabel* message_;
  QTimer closeTimer_;
  QPointer<QWidget> mainWindow_;
};
