#include "platform/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/safe_file.h"

namespace program_folder {

namespace {

QString chooseFolder() {
  const QString home = qEnvironmentVariable("NUBRELO_HOME");
  if (!home.isEmpty()) return home;
  const QString executableFolder = QCoreApplication::applicationDirPath();
  if (mayHoldPortableBook(executableFolder) && QFileInfo::exists(executableFolder + QStringLiteral("/data.mdb")))
    return executableFolder;
  QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  if (dataHome.isEmpty()) dataHome = QDir::homePath() + QStringLiteral("/.local/share");
  return dataHome + QStringLiteral("/nubrelo");
}

QString inFolder(const char* name) { return path() + QLatin1Char('/') + QLatin1String(name); }

}  // namespace

bool mayHoldPortableBook(const QString& executableFolder) {
  if (executableFolder.isEmpty()) return false;
  const QString folder = QDir::cleanPath(executableFolder) + QLatin1Char('/');
  for (const char* system : {"/usr/", "/bin/", "/sbin/"})
    if (folder.startsWith(QLatin1String(system))) return false;
  return true;
}

QString path() {
  const QString folder = QDir(chooseFolder()).absolutePath();
  safe_file::makePrivateFolder(folder);
  return folder;
}

QString dataFile() { return inFolder("data.mdb"); }
QString backupFile() { return inFolder("bkup.mdb"); }
QString handOffPage() { return inFolder("dat"); }

}  // namespace program_folder
