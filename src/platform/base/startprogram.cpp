// Apart from the desktop's openers in shell.cpp, so that a program that only starts programs
// does not load the GUI library.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include "paths.h"
#include "shell.h"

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
