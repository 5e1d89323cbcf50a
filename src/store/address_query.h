#pragma once
// The statement that fills the address list.
#include <QString>
#include <QVariantList>

namespace address_query {

inline const QString kNoGroup = QStringLiteral("未グループ");
inline const QString kDuplicates = QStringLiteral("重複チェック");

struct Query {
  QString sql;
  QVariantList values;
};

// A condition on a membership key column: it holds the bound group's whole name ("友人" is not
// found in "旧友人/", "[A]" is no pattern). The key format stays: every name followed by "/".
QString memberOf(const QString& key);
// A condition on a membership key column: no group at all (" ", empty or Null).
QString noGroup(const QString& key);

// The IDs of the entries filtered by the search text when there is one, else by the group
// choice (to be shown in reading order without the selection's). Pattern characters in a search
// text keep their meaning; a group is matched by its whole name. Both are bound. kDuplicates is
// no group here: the kept entries are checked in memory (entries::EntryList).
// Fields: 0 ID.
Query build(const QString& group, const QString& search);

}  // namespace address_query
