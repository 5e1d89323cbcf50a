#pragma once
// The short notice after a copy to the clipboard: gone after one second, and the main window
// takes input again.
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

class Form5 : public QWidget {
  Q_OBJECT
 public:
  explicit Form5(QWidget* mainWindow);

  QLabel* Label1;
  QTimer Timer1;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Timer1_Timer();

  QPointer<QWidget> mainWindow_;
};
