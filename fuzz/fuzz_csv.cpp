// Any file's bytes: the encoding decision and the cutting into lines, fields and records never
// crash; the fields of a line joined by commas give the line back, and records written with
// quoting read back field for field.
#include <cstdlib>

#include "csv_import/csv_records.h"
#include "csv_import/csv_text.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = csv_text::decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  for (const QStringView line : csv_text::splitLines(text)) {
    if (line.contains(u'\r') || line.contains(u'\n')) abort();
    const QStringList fields = csv_text::parm(line);
    if (fields.size() != csv_text::fieldCount(line) || fields.join(QLatin1Char(',')) != line) abort();
    for (const QString& field : fields) csv_text::srchk(field);
  }

  for (const char16_t delimiter : csv_records::kDelimiters) {
    qsizetype last = 0;
    for (const csv_records::Record& record : csv_records::read(text, delimiter)) {
      if (record.line <= last || record.fields.isEmpty()) abort();
      last = record.line;
    }
  }
  const std::vector<csv_records::Record> records = csv_records::read(text, u',');
  QString written;
  for (const csv_records::Record& record : records) {
    QStringList fields;
    for (const QString& field : record.fields) fields << csv_records::quoted(field);
    written += fields.join(u',') + QStringLiteral("\r\n");
  }
  const std::vector<csv_records::Record> again = csv_records::read(written, u',');
  if (again.size() != records.size()) abort();
  for (size_t i = 0; i < records.size(); ++i)
    if (again[i].fields != records[i].fields) abort();
  return 0;
}
