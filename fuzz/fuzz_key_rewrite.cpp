// Renames and deletions of any names on any key: whole names only, and a key built from names
// reads back as those names.
#include <cstdlib>

#include "fuzz_input.h"
#include "store/membership_key.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QStringList texts = fuzz_input::parts(data, size, 3);
  const QString rewritten = membership_key::rewrite(texts[0], texts[1], texts[2]);
  if (!texts[0].isEmpty() && rewritten.isEmpty()) abort();
  membership_key::read(rewritten);

  QStringList names = texts[0].split(QLatin1Char('/'), Qt::SkipEmptyParts);
  names.removeAll(QStringLiteral(" "));
  const QString key = membership_key::build(names);
  if (!names.isEmpty() && membership_key::read(key) != names) abort();
  return 0;
}
