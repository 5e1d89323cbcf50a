#include "platform/desktop_session.h"

#include <QGuiApplication>

namespace desktop_session {

Kind kindOf(const QString& platformName, const QString& waylandDisplay, const QString& sessionType) {
  if (platformName.startsWith(QLatin1String("wayland"))) return Kind::Wayland;
  if (platformName != QLatin1String("xcb")) return Kind::None;
  const bool onWayland = !waylandDisplay.isEmpty() || sessionType == QLatin1String("wayland");
  return onWayland ? Kind::XWayland : Kind::X11;
}

Kind current() {
  return kindOf(QGuiApplication::platformName(), qEnvironmentVariable("WAYLAND_DISPLAY"),
                qEnvironmentVariable("XDG_SESSION_TYPE"));
}

}  // namespace desktop_session
