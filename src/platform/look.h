#pragma once
// Geometry, colours and fonts as the windows are designed: places in twips, colours as
// &H00BBGGRR& values, the Japanese window font.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>

class QApplication;
class QWidget;

namespace look {

// The font the windows are designed in; mapped to an installed Japanese font.
inline const QString kWindowFont = QStringLiteral("ＭＳ Ｐゴシック");
// The application font's size in the design.
constexpr double kWindowPoints = 9;

// 15 twips are one pixel at 96 dpi; Qt scales pixels for HiDPI.
constexpr int px(int twips) { return (twips + 7) / 15; }
constexpr int twips(int pixels) { return pixels * 15; }
inline QRect rect(int left, int top, int width, int height) { return QRect(px(left), px(top), px(width), px(height)); }

// &H00BBGGRR&
constexpr QRgb bgr(unsigned value) {
  return qRgb(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

// The text colour that reads on a background: black on a light one, white on a dark one.
QColor textOn(const QColor& background);

// Gives a control a fixed background (Window or Base) with a text colour that reads on it, so a
// dark desktop palette never puts its light text on our light colours.
void setBackground(QWidget* control, const QColor& background, QPalette::ColorRole role = QPalette::Window);

// The window font at a point size, optionally bold.
QFont font(double points, bool bold = false);

// Font substitution, the application font, Qt's Japanese texts for standard buttons, the icon.
void setUp(QApplication& app);

// Places a control: its name for tools and screen readers, and its rectangle in twips.
void place(QWidget* control, const QString& name, int left, int top, int width, int height);

}  // namespace look
