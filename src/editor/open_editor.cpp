// The main window's "新規" and "編集".
#include "main_window/form1.h"

void Form1::Command2_Click() {}

void Form1::Command11_Click() {}
