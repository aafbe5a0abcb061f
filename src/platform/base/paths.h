#pragma once

#include <QString>

// Where the program's files are.
namespace Paths {

// The environment variable that names the program folder.
inline constexpr char programFolderVariable[] = "KESTROW_HOME";

// The program folder: $KESTROW_HOME when set, else the executable's folder. No trailing slash.
QString programFolder();
// A file or folder inside the program folder.
QString programFile(const QString &relative);
// The stand-in for "C:\Program Files": $KESTROW_PROGRAM_FILES or the user's data folder.
QString programFilesFolder();
QString programFilesFile(const QString &relative);

} // namespace Paths
