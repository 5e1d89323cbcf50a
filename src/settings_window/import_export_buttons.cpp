// "アドレスインポート" and "アドレスエクスポート".
#include "settings_window/form6.h"

void Form6::Command10_Click() {}

void Form6::Command11_Click() {}
