#pragma once
// What the main window hands to the mail program: the joined addresses and the page whose
// MAILTO: link opens a new message.
#include <QString>
#include <QStringList>
#include <vector>

namespace hand_off {

struct Recipient {
  QString name;
  QString address;
};

// One space or nothing counts as no separator.
bool separatorMissing(const QString& separator);

// "address" + separator for each, or "name <address> " + separator with names; the trailing
// separator is cut off.
QString joinedText(const std::vector<Recipient>& recipients, const QString& separator, bool withNames);

// The MAILTO: link for an address text. Characters that would end the link's string or the
// page's script, '%', '?', '#' and characters the page's code page lacks are percent-encoded,
// which a mail program reads as the same addresses.
QString mailtoLink(const QString& addressText);

// The eight lines of the hand-off page for an address text, with its mailtoLink.
QStringList pageLines(const QString& addressText);

// Writes the page for an address text in CP932 with CR LF line ends, as a new private file
// renamed into place (whatever stood under the name is replaced, never written through).
// Returns the reason on failure, empty on success.
QString writePage(const QString& path, const QString& addressText);

}  // namespace hand_off
