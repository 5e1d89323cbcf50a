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

// The IDs of the entries of the group choice (to be shown in reading order without the
// selection's); a group is matched by its whole name, bound. A search and kDuplicates are no
// statement: the kept entries are checked in memory (entries::EntryList).
// Fields: 0 ID.
Query build(const QString& group);

}  // namespace address_query
