#pragma once
// What kind of desktop the program runs on, which decides how a paste can reach another program.
#include <QString>

namespace desktop_session {

enum class Kind {
  X11,       // an X11 session: XTest reaches every window
  XWayland,  // an X11 program on a Wayland desktop: XTest reaches X11 windows only
  Wayland,   // a native Wayland program: only the desktop's portal can type for it
  None,      // no display (offscreen)
};

// From Qt's platform plugin and the session's variables (WAYLAND_DISPLAY, XDG_SESSION_TYPE).
Kind kindOf(const QString& platformName, const QString& waylandDisplay, const QString& sessionType);

// This program's.
Kind current();

}  // namespace desktop_session
