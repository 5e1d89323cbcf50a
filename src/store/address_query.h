#pragma once
// The address list's own choices and the conditions that pick a group's members.
#include <QString>

namespace address_query {

// The entries of no group at all: a key of spaces only, empty or Null.
inline const QString kNoGroup = QStringLiteral("未グループ");
inline const QString kDuplicates = QStringLiteral("重複チェック");

// A condition on a membership key column: it holds the bound group's whole name ("友人" is not
// found in "旧友人/", "[A]" is no pattern). The key format stays: every name followed by "/".
QString memberOf(const QString& key);

}  // namespace address_query
