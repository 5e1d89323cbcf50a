#include "platform/look.h"

#include <QApplication>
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

void setUp(QApplication& app) {
  // IPAPGothic has the metrics the windows were laid out with; Noto is the fallback.
  QFont::insertSubstitutions(kWindowFont, {QStringLiteral("IPAPGothic"),
                                           QStringLiteral("Noto Sans CJK JP")});
  app.setFont(font(9));
  auto* translator = new QTranslator(&app);
  if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(translator);
}

void place(QWidget* control, const QString& name, int left, int top, int width, int height) {
  control->setObjectName(name);
  control->setGeometry(rect(left, top, width, height));
}

}  // namespace look
