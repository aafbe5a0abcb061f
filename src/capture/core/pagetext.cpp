/*
 * Resolves scratch-file names under the nvsoft folder and reads a file as GBK lines, turning any
 * bounded read failure into a ScratchFileError with a UTF-8 message.
 */
#include "pagetext.h"

#include <QDir>
#include <QFile>

#include "boundedfile.h"
#include "gbktext.h"
#include "paths.h"

namespace ScratchFile {

QString path(const QString &name)
{
    return Paths::programFilesFile(QStringLiteral("nvsoft/") + name);
}

QList<QByteArray> readLines(const QString &name)
{
    try {
        return Gbk::lines(BoundedFile::read(path(name), BoundedFile::handOverLimit));
    } catch (const BoundedFile::ReadError &error) {
        throw ScratchFileError(error.message().toUtf8().toStdString());
    }
}

} // namespace ScratchFile
