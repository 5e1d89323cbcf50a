#pragma once
// The settings rows of パラメータ: one row per code, value as text.
#include <QString>
#include <QStringList>
#include <optional>

class Database;

namespace settings {

// Codes, character for character (several are full-width).
inline const QString kTopX = QStringLiteral("ＴＯＰx");
inline const QString kTopY = QStringLiteral("ＴＯＰy");
// The main window's size in twips; no row while it keeps its least size.
inline const QString kSizeX = QStringLiteral("ＳＩＺＥx");
inline const QString kSizeY = QStringLiteral("ＳＩＺＥy");
inline const QString kSeparator = QStringLiteral("char");
inline const QString kCopyWithNames = QStringLiteral("chk");
inline const QString kHandOffMode = QStringLiteral("cmod");
// 宛先, CC or BCC: where a new message puts the addresses.
inline const QString kNewMessageField = QStringLiteral("cfld");
// The settings the main window writes at every close, also on a read-only shared book.
inline const QStringList kWindowSettings = {kTopX,      kTopY,          kSizeX,       kSizeY,
                                            kSeparator, kCopyWithNames, kHandOffMode, kNewMessageField};
inline const QString kStartPassword = QStringLiteral("パスワード");
inline const QString kSharedPath = QStringLiteral("ｓｈｒｐａｔｈ");
// The user's own login on a server book, kept as typed (a name is no secret); without it the
// book's shared reading and writing roles log in.
inline const QString kSharedUser = QStringLiteral("ｓｈｒｕｓｅｒ");
inline const QString kSharedAccessPassword = QStringLiteral("ｓｈｒｐａｓｓ１");
inline const QString kSharedUpdatePassword = QStringLiteral("ｓｈｒｐａｓｓ２");
// This installation's own ID, which marks its steps in a shared book's undo journal.
inline const QString kInstallationId = QStringLiteral("ｉｎｓｔｉｄ");
inline const QString kAccessPassword = QStringLiteral("ａｃｃｐａｓｓ１");
inline const QString kUpdatePassword = QStringLiteral("ａｃｃｐａｓｓ２");

// The stored value; nothing when the row is absent.
std::optional<QString> read(Database& db, const QString& code);
// Adds a row (used for defaults that are missing).
void insert(Database& db, const QString& code, const QString& value);
// Changes an existing row; creates none.
void update(Database& db, const QString& code, const QString& value);
// Deletes the row, then stores value unless it is empty (an empty value clears the setting).
void replace(Database& db, const QString& code, const QString& value);

}  // namespace settings
