#pragma once
// Turns a fuzzer's bytes into texts: UTF-16 code units taken as they come, so unpaired
// surrogates and every other oddity reach the code under test.
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

namespace fuzz_input {

inline QString utf16(const uint8_t* data, size_t size) {
  QString text;
  text.resize(qsizetype(size / 2));
  for (size_t i = 0; i + 1 < size; i += 2) text[qsizetype(i / 2)] = QChar(char16_t(data[i] | (data[i + 1] << 8)));
  return text;
}

// The input as texts separated by U+0000.
inline QStringList parts(const uint8_t* data, size_t size, int count) {
  QStringList result = utf16(data, size).split(QChar(u'\0'));
  while (result.size() < count) result << QString();
  return result;
}

}  // namespace fuzz_input
