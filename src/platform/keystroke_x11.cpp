#include "platform/keystroke_x11.h"

#include <QGuiApplication>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace x11 {

namespace {

void press(Display* display, KeySym symbol, bool down) {
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down ? True : False, CurrentTime);
}

}  // namespace

bool sendCtrlV() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  const bool available = XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor);
  if (available) {
    // The window manager needs a moment to give the focus back to the mail program once the
    // main window is hidden.
    XSync(display, False);
    usleep(150000);
    press(display, XK_Control_L, true);
    press(display, XK_v, true);
    press(display, XK_v, false);
    press(display, XK_Control_L, false);
    // Returns once the server has handled every request above.
    XSync(display, False);
  }
  XCloseDisplay(display);
  return available;
}

}  // namespace x11
