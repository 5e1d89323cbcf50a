#pragma once

namespace x11 {

// Sends Ctrl+V to the focused window through XTest and waits until the X server has processed
// it. False when the program does not run on an X11 display (or it lacks XTest).
bool sendCtrlV();

// Once the window manager has given the focus back, whether an X11 window has it. On a Wayland
// desktop a native window's focus shows as none: XTest would reach nothing there.
bool focusOnX11Window();

}  // namespace x11
