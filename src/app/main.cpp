#include <QApplication>

#include "main_window/main_window.h"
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
  // Goes before the instance: its destruction waits for the close's backup, and only then is the
  // folder free for another start.
  MainWindow mainWindow;
  instance.onRaise([&mainWindow] { startup::bringToFront(&mainWindow); });
  QObject::connect(&mainWindow, &MainWindow::closing, &instance, &startup::SingleInstance::closing);
  if (!mainWindow.load()) return 1;
  return app.exec();
}
