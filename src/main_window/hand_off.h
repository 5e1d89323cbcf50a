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

// The eight lines of the hand-off page for an address text. Characters that would end the
// link's string or the script, '%', '?', '#' and characters the page's code page lacks are
// percent-encoded, which a mail program reads as the same addresses.
QStringList pageLines(const QString& addressText);

// Writes the page for an address text in CP932 with CR LF line ends. Returns the reason on
// failure, empty on success.
QString writePage(const QString& path, const QString& addressText);

}  // namespace hand_off
