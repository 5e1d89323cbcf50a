#include "store/module1.h"

#include "store/apostrophe.h"

namespace Module1 {

QString aprest(const QString& text, const QString& record, int index) {
  return apostrophe::aprest(text, record, index);
}

QString shown(const QVariant& field, const QVariant& record, int index) {
  const QString text = field.toString();
  return record.isNull() ? text : aprest(text, record.toString(), index);
}

}  // namespace Module1
