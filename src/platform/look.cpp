#include "platform/look.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

namespace look {

QFont font(double points, bool bold) {
  QFont f(kWindowFont);
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

QColor textOn(const QColor& background) {
  return qGray(background.rgb()) >= 128 ? QColor(Qt::black) : QColor(Qt::white);
}

void setBackground(QWidget* control, const QColor& background, QPalette::ColorRole role) {
  QPalette palette = control->palette();
  palette.setColor(role, background);
  palette.setColor(role == QPalette::Base ? QPalette::Text : QPalette::WindowText, textOn(background));
  control->setPalette(palette);
  if (role == QPalette::Window) control->setAutoFillBackground(true);
}

void setUp(QApplication& app) {
  // IPAPGothic has the metrics the windows were laid out with; Noto is the fallback.
  QFont::insertSubstitutions(kWindowFont, {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
  app.setFont(font(kWindowPoints));
  auto* translator = new QTranslator(&app);
  if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(translator);
  // Drawn for each size the desktop shows; PNGs, since Qt's SVG plugin may not be installed.
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/icons/nubrelo-%1.png").arg(size), QSize(size, size));
  app.setWindowIcon(icon);
}

void place(QWidget* control, const QString& name, int left, int top, int width, int height) {
  control->setObjectName(name);
  control->setGeometry(rect(left, top, width, height));
}

}  // namespace look
