// Any file's bytes: the encoding decision and the cutting into lines, fields and records never
// crash; the fields of a line joined by commas give the line back, and records written with
// quoting read back field for field. The records found in the bytes and read one at a time are
// those read from the whole text.
#include <cstdlib>

#include "formats/csv_records.h"
#include "formats/csv_text.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString text = csv_text::decode(bytes);
  for (const QStringView line : csv_text::splitLines(text)) {
    if (line.contains(u'\r') || line.contains(u'\n')) abort();
    const QStringList fields = csv_text::parm(line);
    if (fields.size() != csv_text::fieldCount(line) || fields.join(QLatin1Char(',')) != line) abort();
    for (const QString& field : fields) csv_text::srchk(field);
  }

  csv_records::ByteRecords indexed(bytes, csv_text::Encoding::Automatic);
  for (const char16_t delimiter : csv_records::kDelimiters) {
    qsizetype last = 0;
    const std::vector<csv_records::Record> whole = csv_records::read(text, delimiter);
    indexed.cut(delimiter);
    if (indexed.size() != qsizetype(whole.size())) abort();
    for (size_t i = 0; i < whole.size(); ++i) {
      const csv_records::Record& record = whole[i];
      if (record.line <= last || record.fields.isEmpty()) abort();
      last = record.line;
      const csv_records::Record again = indexed.at(qsizetype(i));
      if (again.line != record.line || again.fields != record.fields) abort();
    }
  }
  const std::vector<csv_records::Record> records = csv_records::read(text, u',');
  QString written;
  for (const csv_records::Record& record : records) {
    for (const QString& field : record.fields) {
      csv_records::appendQuoted(written, field);
      written += u',';
    }
    if (!record.fields.isEmpty()) written.chop(1);
    written += QStringLiteral("\r\n");
  }
  const std::vector<csv_records::Record> again = csv_records::read(written, u',');
  if (again.size() != records.size()) abort();
  for (size_t i = 0; i < records.size(); ++i)
    if (again[i].fields != records[i].fields) abort();
  return 0;
}
