// The main window's "設定".
#include "main_window/form1.h"
#include "settings_window/form6.h"

void Form1::Command4_Click() {
  setEnabled(false);
  auto* settingsWindow = new Form6(this);
  settingsWindow->show();
}
