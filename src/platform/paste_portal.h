#pragma once
// Ctrl+V typed through the desktop's remote-desktop portal (org.freedesktop.portal.RemoteDesktop),
// the way a Wayland desktop lets one program type into another: a keyboard-only session that the
// user allows once, restored afterwards with the token the portal hands back.
#include <QDBusConnection>
#include <QString>

namespace paste_portal {

// How long the user may take over the portal's question, the first time it is asked.
inline constexpr int kAnswerMs = 120000;

// Sends Ctrl+V to the window that has the focus. tokenFile keeps the portal's restore token
// between runs (private; replaced at every grant, since a token serves once). False when the
// bus has no portal, the user refused, or the portal did not answer in time.
bool sendCtrlV(const QDBusConnection& bus, const QString& tokenFile, int answerMs = kAnswerMs);

// Where this installation keeps its token: beside its book.
QString tokenFile();

}  // namespace paste_portal
