#include <QApplication>

#include "main_window/form1.h"
#include "platform/look.h"
#include "startup/program_folder_setup.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("nubrelo"));
  look::setUp(app);
  if (!startup::prepareLocalBook(nullptr)) return 1;
  Form1 form1;
  if (!form1.Form_Load()) return 1;
  return app.exec();
}
