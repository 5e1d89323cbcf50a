#pragma once
// Text files in the Japanese ANSI code page (CP932, Shift_JIS with the Windows extensions).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace text_codec {

// Linux input methods type some characters in their JIS form, which CP932 holds under another
// code point (WAVE DASH 〜 is CP932's ～, and so on). Returns the text with those replaced.
QString toCp932Forms(const QString& text);

// True when every character of text (after toCp932Forms) has a CP932 code.
bool fitsCp932(const QString& text);

// The text in CP932 after toCp932Forms; characters without a code become '?'.
QByteArray encodeCp932(const QString& text);

// Lines joined with CR LF (each line ended by one) and written in CP932 through a temporary
// file renamed into place. Returns the reason on failure, empty on success.
QString writeCp932Lines(const QString& path, const QStringList& lines);

// CP932 bytes as text (the JIS-form characters come back as their CP932 code points). Bytes that
// do not decode, a character cut off at the end among them, come back as the decoder's marks.
QString decodeCp932(const QByteArray& bytes);

// The text in CP932 after toCp932Forms; nothing when a character has no code.
std::optional<QByteArray> toCp932(const QString& text);

}  // namespace text_codec
