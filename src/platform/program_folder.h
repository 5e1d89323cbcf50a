#pragma once
// Where the book, its backup and the hand-off page live.
#include <QString>

namespace program_folder {

// $NUBRELO_HOME when set; else the executable's folder when it holds data.mdb (a portable
// install); else $XDG_DATA_HOME/nubrelo (~/.local/share/nubrelo). Created when missing.
QString path();

// Whether a binary in this folder may keep its book beside it: not an installed one (/usr/bin,
// /usr/local/bin, /bin), whose folder is shared by every user.
bool mayHoldPortableBook(const QString& executableFolder);

QString dataFile();     // data.mdb
QString backupFile();   // bkup.mdb
QString handOffPage();  // dat

}  // namespace program_folder
