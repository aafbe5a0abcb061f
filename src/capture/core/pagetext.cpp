#include "pagetext.h"

#include <QDir>
#include <QFile>

#include "gbktext.h"
#include "paths.h"

namespace ScratchFile {

QString path(const QString &name)
{
    return Paths::programFilesFile(QStringLiteral("nvsoft/") + name);
}

QList<QByteArray> readLines(const QString &name)
{
    QFile in(path(name));
    if (!in.open(QIODevice::ReadOnly))
        throw ScratchFileError(QStringLiteral("The file %1 could not be read: %2")
                                   .arg(QDir::toNativeSeparators(in.fileName()), in.errorString())
                                   .toStdString());
    return Gbk::lines(in.readAll());
}

} // namespace ScratchFile
