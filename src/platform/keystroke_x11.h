#pragma once

namespace x11 {

// Sends Ctrl+V to the focused window through XTest and waits until the X server has processed
// it. False when the program does not run on an X11 display (or it lacks XTest).
bool sendCtrlV();

}  // namespace x11
