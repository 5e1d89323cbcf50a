#include "platform/safe_file.h"

#include <QFile>
#include <QSaveFile>

namespace safe_file {

QString copyOver(const QString& source, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return in.errorString();
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) return out.errorString();
  constexpr qint64 kChunk = 1 << 20;
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(kChunk);
    if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
      out.cancelWriting();
      return in.errorString();
    }
    if (out.write(chunk) != chunk.size()) {
      out.cancelWriting();
      return out.errorString();
    }
  }
  if (!out.commit()) return out.errorString();
  return QString();
}

}  // namespace safe_file
