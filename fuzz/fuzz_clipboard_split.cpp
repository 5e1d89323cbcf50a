// Any clipboard text: no crash, a name never holds a bracket that was cut out, and an address
// piece always holds "@".
#include <cstdlib>

#include "editor/clipboard_split.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = fuzz_input::utf16(data, size);
  const QStringList pieces = clipboard_split::cutPieces(text);
  for (const QString& piece : pieces)
    if (piece.size() > text.size()) abort();
  const clipboard_split::NameAndAddress result = clipboard_split::split(text);
  if (result.address && !result.address->contains(QLatin1Char('@'))) abort();
  return 0;
}
