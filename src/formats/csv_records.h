#pragma once
// The records of a delimited text file. A line that holds no double quote is cut at every
// delimiter exactly as csv_text::parm cuts it, so our own exports read back as they always have;
// a field that starts with a quote is read the way other programs write it (RFC 4180): quotes
// doubled inside, delimiters and line ends kept in the field.
#include <QByteArray>
#include <QChar>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <vector>

#include "formats/csv_text.h"
#include "formats/file_pieces.h"

namespace csv_records {

// The delimiters a file may use, in the order the preview offers them.
inline constexpr char16_t kDelimiters[] = {u',', u'\t', u';'};

struct Record {
  qsizetype line = 0;  // the line of the file it starts on, from 1, for messages
  QStringList fields;
  QStringList details = {};  // a vCard's details (vcard::Card::details), or none
};

// The delimiter of the first line (outside quotes): comma when it holds one, so that our own
// exports always read as before; else tab, else semicolon when it holds one; a line with none of
// them is one column, which the comma reads as well as any.
QChar detectDelimiter(QStringView text);

// The records of the text. CR LF, LF and CR alone end a line, outside quotes; a line end at the
// very end adds no record, so the empty text has none. A quote that opens a field and never
// closes, or only after more than a thousand lines, does not swallow the rest of the file: its
// line is cut as if it held no quote.
std::vector<Record> read(QStringView text, QChar delimiter);

// The most fields a record has, and the line of the first record that has them.
struct Widest {
  qsizetype fields = 0;
  qsizetype line = 0;
  void take(qsizetype recordFields, qsizetype recordLine) {
    if (recordFields > fields) *this = {recordFields, recordLine};
  }
};

// Records read one at a time, so that a large file never has every field in memory at once.
class Records {
 public:
  virtual ~Records() = default;
  virtual qsizetype size() const = 0;
  virtual Record at(qsizetype index) const = 0;
  virtual qsizetype widest() const = 0;      // the most fields a record has
  virtual qsizetype widestLine() const = 0;  // the line of the first record that has them
  // Why the file could not be read, once a read fell short; empty while it could.
  virtual QString readError() const { return {}; }
};

// Records already read.
class HeldRecords : public Records {
 public:
  explicit HeldRecords(std::vector<Record> records);
  qsizetype size() const override { return qsizetype(records_.size()); }
  Record at(qsizetype index) const override { return records_[size_t(index)]; }
  qsizetype widest() const override { return widest_.fields; }
  qsizetype widestLine() const override { return widest_.line; }

 private:
  std::vector<Record> records_;
  Widest widest_;
};

// The records of a file's bytes as read() gives them from its text, decoding a record only when
// asked for. The bytes are read from the file a piece at a time as they are needed, so that a
// large file is never held whole. Line ends, quotes and delimiters are the same single bytes in
// CP932 and UTF-8, and never part of another character, so a record's bytes are found without
// decoding the lines that hold no quote. UTF-16 is held as UTF-8.
class ByteRecords : public Records {
 public:
  // The file, open for reading.
  ByteRecords(std::unique_ptr<QIODevice> file, csv_text::Encoding encoding);
  ByteRecords(const QByteArray& bytes, csv_text::Encoding encoding);
  // The text's first lines, to find the delimiter from.
  QString head() const;
  // Finds the records; until then there are none. It stops where the file could not be read.
  void cut(QChar delimiter);
  qsizetype size() const override { return qsizetype(starts_.size()); }
  Record at(qsizetype index) const override;
  qsizetype widest() const override { return widest_.fields; }
  qsizetype widestLine() const override { return widest_.line; }
  QString readError() const override { return text_.readError(); }

 private:
  struct Start {
    qsizetype offset;
    qsizetype line;
  };
  struct Span {
    qsizetype end;  // past the record's line end
    qsizetype fields;
    qsizetype lines;
  };
  QString decoded(qsizetype from, qsizetype to) const;
  qsizetype afterLines(qsizetype start, qsizetype lines) const;
  Span spanAt(qsizetype start, QChar delimiter) const;

  csv_text::Encoding encoding_;  // the one the text is read in
  FilePieces text_;
  QChar delimiter_;
  std::vector<Start> starts_;
  Widest widest_;
};

// Appends the field as other programs read it: between quotes, with every quote doubled, when it
// holds a comma, a quote, a CR or a LF; else as it is.
void appendQuoted(QString& line, QStringView field);

}  // namespace csv_records
