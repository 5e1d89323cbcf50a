#pragma once
// Reading a CSV address file: its encoding, its lines and the fields of a line. Fields are cut
// at every comma and nothing else, so an exported file reads back column for column.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace csv_text {

// The encodings the preview offers, in its order.
enum class Encoding { Automatic, Utf8, Cp932, Utf16 };

// The file's text in the chosen encoding, without its byte-order mark. Automatic takes UTF-8 or
// UTF-16 (either byte order) when the file starts with their byte-order mark; UTF-16 also when
// every other byte is mostly NUL, as text of a few letters and digits is; UTF-8 when the file is
// valid UTF-8 and holds non-ASCII bytes (files from other programs); CP932 otherwise. UTF-16
// without a mark is little-endian unless its NULs say otherwise. Bytes that do not decode come
// back as replacement characters, which readable() refuses.
QString decode(const QByteArray& bytes, Encoding encoding = Encoding::Automatic);

// The encoding Automatic takes for the file, as decode describes it; a file is read a piece at a
// time, from its start.
Encoding detect(const QByteArray& bytes);
Encoding detect(QIODevice& file);

// True when the file is UTF-8 throughout, a character cut off at the end not. Read a piece at a
// time from its start, so that a large file is never held, nor held a second time as text.
bool validUtf8(QIODevice& file);

// Why a line is refused whose text did not decode, for messages.
inline const QString kUnreadable = QStringLiteral("文字を読み取れませんでした。（文字コードが違う可能性があります）");

// False when the line holds what decoding makes of bytes that are not text in the file's
// encoding: the replacement character, or a control character other than tab and the line ends
// that a quoted field may hold (NUL, U+001A, …).
bool readable(QStringView line);

// The lines of a text. CR LF, LF and CR alone each end a line; a line end at the very end adds
// no empty line, so the empty text has no line at all. The views point into text.
std::vector<QStringView> splitLines(QStringView text);

// The fields of one line: k delimiters give k + 1 fields; quotes and spaces are ordinary characters.
QStringList parm(QStringView line, QChar delimiter = u',');

// How many fields parm gives for the line, without cutting it.
inline qsizetype fieldCount(QStringView line) { return line.count(u',') + 1; }

// A group name with every "/" (the key's separator) replaced by the full-width "／".
QString srchk(QString text);

}  // namespace csv_text
