#pragma once
// Where the book, its backup and the hand-off page live.
#include <QString>

namespace program_folder {

// $NUBRELO_HOME when set; else the executable's folder when it holds data.mdb (a portable
// install); else $XDG_DATA_HOME/nubrelo (~/.local/share/nubrelo). Created when missing.
QString path();

QString dataFile();    // data.mdb
QString backupFile();  // bkup.mdb
QString handOffPage(); // dat

}  // namespace program_folder
