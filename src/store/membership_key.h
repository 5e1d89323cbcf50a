#pragma once
// The membership key (メール.キー): every group name followed by "/", or " " for no group.
#include <QString>
#include <QStringList>

namespace membership_key {

inline const QString kNoGroup = QStringLiteral(" ");

// Joins the non-empty names, each followed by "/"; no name gives " ".
QString build(const QStringList& names);

// The names of a key in order; " ", the empty text and a Null key give none. A last piece
// without a "/" after it is a name too.
QStringList read(const QString& key);

// Applies one pending rename (oldName -> newName; an empty newName deletes the group, since no
// group has an empty name while " " may be one) to a key: every "/old/" becomes "/new/" (or
// "/"), a leading "old/" becomes "new/" (or nothing); a key left empty becomes " ". Only whole
// names change.
QString rewrite(const QString& key, const QString& oldName, const QString& newName);

}  // namespace membership_key
