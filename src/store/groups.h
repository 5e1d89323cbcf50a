#pragma once
// The group list: rows of コード with 区分 'メール', one name each, in the order they were added.
#include <QStringList>

class Database;

namespace groups {

QStringList list(Database& db);
bool exists(Database& db, const QString& name);
void add(Database& db, const QString& name);
// The whole list replaced by names, in their order.
void replaceAll(Database& db, const QStringList& names);

}  // namespace groups
