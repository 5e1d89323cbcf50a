// Any pattern against any text: no crash, a pattern without wildcards matches itself, and a text
// folded as it is read matches as the same text folded beforehand.
#include <cstdlib>

#include "fuzz_input.h"
#include "platform/jet_like.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QStringList texts = fuzz_input::parts(data, size, 2);
  if (jet::like(texts[0], texts[1]) != jet::like(texts[0], jet::fold(texts[1]))) abort();
  jet::compareFolded(texts[0], texts[1]);
  const QString& plain = texts[1];
  static const QString kPatternCharacters = QStringLiteral("*?#[");
  bool hasPatternCharacter = false;
  for (const QChar c : plain) hasPatternCharacter |= kPatternCharacters.contains(c);
  if (!hasPatternCharacter && !jet::like(plain, plain)) abort();
  if (jet::compareFolded(plain, plain) != 0) abort();
  return 0;
}
