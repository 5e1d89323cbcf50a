// The main window's "設定".
#include "main_window/main_window.h"
#include "settings_window/settings_window.h"

void MainWindow::settingsClicked() {
  setEnabled(false);
  auto* settingsWindow = new SettingsWindow(this);
  settingsWindow->show();
}
