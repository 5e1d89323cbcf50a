// The main window's "設定".
#include "main_window/form1.h"

void Form1::Command4_Click() {}
