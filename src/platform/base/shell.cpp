#include "shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include "paths.h"

namespace {

// "scheme:..." with a scheme of two or more letters, so "C:\..." stays a file name.
bool looksLikeAddress(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(text).hasMatch();
}

} // namespace

int ShellOpen(const QString &file)
{
    const QString target = file.trimmed();
    if (target.isEmpty())
        return 2;
    if (looksLikeAddress(target))
        return QDesktopServices::openUrl(QUrl(target)) ? 0 : 1;

    const QFileInfo info(target);
    if (!info.exists())
        return 2;
    if (info.isFile() && info.isExecutable()) {
        return QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath()) ? 0 : 1;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? 0 : 1;
}

bool StartProgramFor(const QString &program, const QString &programFolder)
{
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable())
        return false;
    const QString folder = QDir::cleanPath(QDir(programFolder).absolutePath());
    QProcess process;
    process.setProgram(info.absoluteFilePath());
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(Paths::programFolderVariable), folder);
    process.setProcessEnvironment(environment);
    return process.startDetached();
}
