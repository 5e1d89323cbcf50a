#pragma once
// The statement that fills the address list.
#include <QString>
#include <QVariantList>
#include <vector>

namespace address_query {

inline const QString kNoGroup = QStringLiteral("未グループ");
inline const QString kDuplicates = QStringLiteral("重複チェック");

struct Query {
  QString sql;
  QVariantList values;
  // Fields whose reading order the rows are put in afterwards (reading, name, address); none
  // when the statement orders them itself.
  std::vector<int> readingOrder;
};

// A condition on a membership key column: it holds the bound group's whole name ("友人" is not
// found in "旧友人/", "[A]" is no pattern). The key format stays: every name followed by "/".
QString memberOf(const QString& key);
// A condition on a membership key column: no group at all (" ", empty or Null).
QString noGroup(const QString& key);

// Entries not in the selection, filtered by the search text when there is one, else by the
// group choice, in reading order (see readingOrder); or every entry whose address occurs more
// than once, by address. Pattern
// characters in a search text keep their meaning; a group is matched by its whole name. Both
// are bound.
// Fields: 0 ID, 1 名前, 2 アドレス, 3 ふりがな, 4 キー, 5 予備２.
Query build(const QString& group, const QString& search);

}  // namespace address_query
