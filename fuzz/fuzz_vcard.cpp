// Any file's bytes as a vCard: the reader never crashes, the preview's rows are its cards', and
// every card it finds, written again, reads back with the same name, addresses, reading, groups
// and details.
#include <cstdlib>

#include "formats/vcard.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  vcard::isVCard(bytes);
  const std::vector<vcard::Card> cards = vcard::read(bytes);
  // The preview's rows, each card read again from where it lies, are those of the cards.
  const vcard::CardRecords records(FilePieces::held(bytes), csv_text::Encoding::Automatic);
  qsizetype row = 1;
  for (const vcard::Card& card : cards) {
    for (const QString& address : card.addresses) {
      const csv_records::Record record = records.at(row++);
      if (record.line != card.line || record.fields.value(1) != address || record.details != card.details) abort();
    }
  }
  if (row != records.size()) abort();
  for (const vcard::Card& card : cards) {
    // The writer's own forms: a text without CR, surrogates whole, no blank values; only a note
    // keeps its line breaks, the other texts have none.
    const auto plain = [](const QString& text, bool lines) {
      return !text.contains(u'\r') && (lines || !text.contains(u'\n')) && QString::fromUtf8(text.toUtf8()) == text &&
             text.trimmed() == text && text != u" ";
    };
    bool writable = plain(card.name, false) && plain(card.reading, false);
    for (const QString& address : card.addresses) writable = writable && plain(address, false) && !address.isEmpty();
    for (const QString& group : card.groups) writable = writable && plain(group, false) && !group.isEmpty();
    for (qsizetype i = 0; i < card.details.size(); ++i) writable = writable && plain(card.details[i], i == vcard::Note);
    if (!writable) continue;
    const std::vector<vcard::Card> again = vcard::read(vcard::write(card).toUtf8());
    if (again.size() != 1 || again[0].name != card.name || again[0].addresses != card.addresses ||
        again[0].reading != card.reading || again[0].groups != card.groups || again[0].details != card.details)
      abort();
  }
  return 0;
}
