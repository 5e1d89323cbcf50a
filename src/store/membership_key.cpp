#include "store/membership_key.h"

namespace membership_key {

namespace {

const QString kSeparator = QStringLiteral("/");

}  // namespace

QString build(const QStringList& names) {
  QString key;
  for (const QString& name : names) {
    if (!name.isEmpty()) key += name + kSeparator;
  }
  return key.isEmpty() ? kNoGroup : key;
}

QStringList read(const QString& key) {
  if (key.isEmpty() || key == kNoGroup) return {};
  // An empty piece ("A//B/") names no group; build() never writes one.
  return key.split(kSeparator, Qt::SkipEmptyParts);
}

QString rewrite(const QString& key, const QString& oldName, const QString& newName) {
  // No group has an empty name; matching "//" would conjure one out of an empty piece.
  if (oldName.isEmpty()) return key;
  const QString replacement = newName.isEmpty() ? QString() : newName + kSeparator;
  QString result = key;
  result.replace(kSeparator + oldName + kSeparator, kSeparator + replacement, Qt::CaseSensitive);
  const QString leading = oldName + kSeparator;
  if (result.startsWith(leading, Qt::CaseSensitive)) result.replace(0, leading.size(), replacement);
  return result.isEmpty() ? kNoGroup : result;
}

}  // namespace membership_key
