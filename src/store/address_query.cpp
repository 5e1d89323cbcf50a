#include "store/address_query.h"

namespace address_query {

QString memberOf(const QString& key) { return QStringLiteral("instr('/' || %1, '/' || ? || '/') > 0").arg(key); }

}  // namespace address_query
