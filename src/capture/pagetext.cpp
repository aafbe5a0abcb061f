/*
 * Locates the scratch files in the program-files "nvsoft" folder and reads one back as GBK lines.
 */
#include "capture/pagetext.h"

#include "capture/gbktext.h"
#include "platform/boundedfile.h"
#include "platform/paths.h"

namespace ScratchFile {

QString path(const QString &name)
{
    return Paths::programFilesFile(QStringLiteral("nvsoft/") + name);
}

QList<QByteArray> readLines(const QString &name)
{
    try {
        // The read is capped at BoundedFile::handOverLimit, and a failing read's message becomes
        // the text of a ScratchFileError.
        return Gbk::lines(BoundedFile::read(path(name), BoundedFile::handOverLimit));
    } catch (const BoundedFile::ReadError &error) {
        throw ScratchFileError(error.message().toUtf8().toStdString());
    }
}

} // namespace ScratchFile
