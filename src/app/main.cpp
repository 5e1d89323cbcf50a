#include <QApplication>

#include "main_window/form1.h"
#include "platform/look.h"
#include "platform/program_folder.h"
#include "platform/wait_notice.h"
#include "startup/command_line.h"
#include "startup/program_folder_setup.h"
#include "startup/single_instance.h"

int main(int argc, char* argv[]) {
  if (const std::optional<int> exitCode = startup::answerBeforeWindow(argc, argv)) return *exitCode;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("nubrelo"));
  QApplication::setDesktopFileName(QStringLiteral("io.github.nubrelo.Nubrelo"));
  look::setUp(app);
  wait_notice::install();
  startup::SingleInstance instance(program_folder::path());
  if (const std::optional<int> exitCode = instance.claim()) return *exitCode;
  if (!startup::prepareLocalBook(nullptr)) return 1;
  Form1 form1;
  instance.onRaise([&form1] { startup::bringToFront(&form1); });
  if (!form1.Form_Load()) return 1;
  return app.exec();
}
