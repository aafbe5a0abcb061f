/*
 * Resolves the program folder and the shared program-files folder from an environment variable
 * when it is set, else from the executable's folder or the generic data location. Each is returned
 * as an absolute, cleaned path, and the file helpers join a relative path onto it.
 */
#include "paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {

QString cleanFolder(const QString &folder)
{
    // A relative value from the environment is resolved against the current directory. cleanPath
    // also drops a trailing slash.
    return QDir::cleanPath(QDir(folder).absolutePath());
}

} // namespace

namespace Paths {

QString programFolder()
{
    const QString home = qEnvironmentVariable(programFolderVariable);
    if (!home.isEmpty())
        return cleanFolder(home);
    return cleanFolder(QCoreApplication::applicationDirPath());
}

QString programFile(const QString &relative)
{
    // cleanPath folds ".." in the relative part too: "a/../b.ini" gives the folder's "b.ini".
    return QDir::cleanPath(programFolder() + QLatin1Char('/') + relative);
}

QString programFilesFolder()
{
    const QString folder = qEnvironmentVariable("KESTROW_PROGRAM_FILES");
    if (!folder.isEmpty())
        return cleanFolder(folder);
    // Shared by both programs, so not the per-application data folder.
    return cleanFolder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                       QLatin1String("/kestrow"));
}

QString programFilesFile(const QString &relative)
{
    return QDir::cleanPath(programFilesFolder() + QLatin1Char('/') + relative);
}

} // namespace Paths
