#include "main_window/form5.h"

#include <QLabel>
#include <QPainter>

#include "platform/look.h"
#include "platform/ui_seams.h"

Form5::Form5(QWidget* mainWindow)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), mainWindow_(mainWindow) {
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setObjectName(QStringLiteral("Form5"));
  setFixedSize(look::px(3735), look::px(1455));
  move(mainWindow->pos() + QPoint(look::px(2000), look::px(2000)));
  look::setBackground(this, Qt::white);

  Label1 = new QLabel(QStringLiteral("クリップボードへコピーしました"), this);
  look::place(Label1, QStringLiteral("Label1"), 120, 240, 3495, 975);
  Label1->setFont(look::font(24, true));
  Label1->setWordWrap(true);

  Timer1.setInterval(1000);
  Timer1.setSingleShot(true);
  // The notice never closes under an open dialog of ours; it waits a tick more.
  connect(&Timer1, &QTimer::timeout, this, [this] {
    if (!seams::guarded(this, [this] { Timer1_Timer(); })) Timer1.start();
  });
  Timer1.start();
}

void Form5::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(QPen(QColor(look::bgr(0x00FF0000)), 5));
  painter.drawRect(rect().adjusted(2, 2, -3, -3));
}

void Form5::Timer1_Timer() {
  if (mainWindow_) mainWindow_->setEnabled(true);
  close();
}
