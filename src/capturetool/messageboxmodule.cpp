/*
 * Finds the message-box module by trying each folder in the order given and resolving the exported
 * entry there, collecting one reason for each folder that fails.
 */
#include "messageboxmodule.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include "captureinstall.h"

namespace MessageBoxModule {

QString fileName()
{
    return CaptureInstall::messageBoxModule();
}

ShowBoxes load(const QStringList &folders, QString *error)
{
    QStringList reasons;
    for (const QString &folder : folders) {
        // An empty folder is skipped without a reason, so a list of only empty folders reports
        // that there was no folder to look in.
        if (folder.isEmpty())
            continue;
        const QString path = QDir(folder).filePath(fileName());
        if (!QFileInfo::exists(path)) {
            reasons << path + QStringLiteral(": not found");
            continue;
        }
        // Stays loaded to the end of the process: the application it makes lives in it.
        QLibrary module(path);
        // QLibrary's destructor does not unload the library, so the returned pointer stays usable
        // after module goes out of scope.
        if (const QFunctionPointer entry = module.resolve(entryName))
            return reinterpret_cast<ShowBoxes>(entry);
        // The reason covers both a module that would not load and a missing entry.
        reasons << module.errorString();
    }
    if (error)
        *error = reasons.isEmpty() ? QStringLiteral("no folder to look in")
                                   : reasons.join(QStringLiteral("; "));
    return nullptr;
}

} // namespace MessageBoxModule
