// Any record against any text decodes without harm; what the encoder writes decodes back.
#include <cstdlib>

#include "fuzz_input.h"
#include "store/apostrophe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QStringList texts = fuzz_input::parts(data, size, 4);
  for (int index = 0; index < 3; ++index) apostrophe::putBack(texts[0], texts[1], index);

  QString record;
  QString stored[3];
  for (int index = 0; index < 3; ++index)
    stored[index] = apostrophe::takeOut(texts[index + 1], QChar(apostrophe::kFieldLetters[index]), record);
  for (int index = 0; index < 3; ++index)
    if (apostrophe::putBack(stored[index], record, index) != texts[index + 1]) abort();
  return 0;
}
