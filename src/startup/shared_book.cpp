// Working on another installation's book, and the way back.
#include "main_window/form1.h"

void Form1::Command10_Click() {}
