// Any file's bytes: the encoding decision and the cutting into lines and fields never crash,
// and the fields of a line joined by commas give the line back.
#include <cstdlib>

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
  return 0;
}
