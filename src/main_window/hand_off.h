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

// The header field of a new message that gets the addresses.
enum class Field { To, Cc, Bcc };

// The link that opens a new message: To as mailtoLink of the joined addresses, exactly as ever;
// Cc and Bcc as "MAILTO:?cc=…" / "MAILTO:?bcc=…", the addresses joined by ',' and each
// percent-encoded as a mailto header value must be (all but letters, digits and -._~!$'()*+,;:@).
QString newMessageLink(const std::vector<Recipient>& recipients, const QString& separator, Field field);

// The eight lines of the hand-off page that follows a link.
QStringList pageLines(const QString& link);

// Writes the page for a link in CP932 with CR LF line ends, as a new private file renamed into
// place (whatever stood under the name is replaced, never written through). Returns the reason
// on failure, empty on success.
QString writePage(const QString& path, const QString& link);

}  // namespace hand_off
