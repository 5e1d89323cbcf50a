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

// The window manager needs a moment to give the focus back to the mail program once the main
// window is hidden.
void waitForFocus(Display* display) {
  XSync(display, False);
  usleep(150000);
}

Display* openDisplay() {
  return QGuiApplication::platformName() == QLatin1String("xcb") ? XOpenDisplay(nullptr) : nullptr;
}

}  // namespace

bool focusOnX11Window() {
  Display* display = openDisplay();
  if (!display) return false;
  waitForFocus(display);
  Window focus = None;
  int revertTo = 0;
  XGetInputFocus(display, &focus, &revertTo);
  const bool onWindow = focus != None && focus != PointerRoot && focus != DefaultRootWindow(display);
  XCloseDisplay(display);
  return onWindow;
}

bool sendCtrlV() {
  Display* display = openDisplay();
  if (!display) return false;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  const bool available = XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor);
  if (available) {
    waitForFocus(display);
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
