#include "main_window/clipboard_notice.h"

#include <QLabel>
#include <QPainter>

#include "platform/look.h"
#include "platform/ui_seams.h"
#include "platform/window_layout.h"

ClipboardNotice::ClipboardNotice(QWidget* mainWindow)
    : ClipboardNotice(mainWindow, QStringLiteral("クリップボードへコピーしました"), 24, 3735, 1000) {}

ClipboardNotice* ClipboardNotice::pasteYourself(QWidget* mainWindow) {
  return new ClipboardNotice(
      mainWindow,
      QStringLiteral("アドレスをクリップボードへコピーしました。\nメールの宛先で Ctrl+V を押して貼り付けてください。"),
      10, 5400, 5000);
}

ClipboardNotice::ClipboardNotice(QWidget* mainWindow, const QString& text, int pointSize, int widthTwips, int shownMs)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), mainWindow_(mainWindow) {
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setObjectName(QStringLiteral("Form5"));
  setFixedSize(look::px(widthTwips), look::px(1455));
  move(mainWindow->pos() + QPoint(look::px(2000), look::px(2000)));
  look::setBackground(this, Qt::white);

  message_ = new QLabel(text, this);
  look::place(message_, QStringLiteral("Label1"), 120, 240, widthTwips - 240, 975);
  message_->setFont(look::font(pointSize, true));
  message_->setWordWrap(true);
  window_layout::fitFont(this);

  closeTimer_.setInterval(shownMs);
  closeTimer_.setSingleShot(true);
  // The notice never closes under an open dialog of ours; it waits a tick more.
  connect(&closeTimer_, &QTimer::timeout, this, [this] {
    if (!seams::guarded(this, [this] { closeAndEnableMainWindow(); })) closeTimer_.start();
  });
  closeTimer_.start();
}

void ClipboardNotice::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(QPen(QColor(look::bgr(0x00FF0000)), 5));
  painter.drawRect(rect().adjusted(2, 2, -3, -3));
}

void ClipboardNotice::closeAndEnableMainWindow() {
  if (mainWindow_) mainWindow_->setEnabled(true);
  close();
}
