#include "store/address_query.h"

namespace address_query {

QString memberOf(const QString& key) { return QStringLiteral("instr('/' || %1, '/' || ? || '/') > 0").arg(key); }

QString noGroup(const QString& key) { return QStringLiteral("(%1 IS NULL OR trim(%1) = '')").arg(key); }

Query build(const QString& group) {
  Query query{QStringLiteral("SELECT メール.ID FROM メール"), {}};
  if (group == kNoGroup) {
    query.sql += QStringLiteral(" WHERE ") + noGroup(QStringLiteral("メール.キー"));
  } else if (!group.isEmpty()) {
    query.sql += QStringLiteral(" WHERE ") + memberOf(QStringLiteral("メール.キー"));
    query.values << group;
  }
  query.sql += QStringLiteral(" ;");
  return query;
}

}  // namespace address_query
