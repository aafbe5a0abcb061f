#include "capture/pagetext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "capture/gbktext.h"
#include "platform/paths.h"

namespace ScratchFile {

QString path(const QString &name)
{
    return Paths::programFilesFile(QStringLiteral("nvsoft/") + name);
}

void write(const QString &name, const std::optional<QString> &pageText)
{
    const QString file = path(name);
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder))
        throw ScratchFileError(QStringLiteral("The folder %1 could not be created.")
                                   .arg(QDir::toNativeSeparators(folder))
                                   .toStdString());
    QByteArray bytes;
    if (pageText)
        bytes = Gbk::encode(*pageText) + "\r\n";
    // Written aside and renamed, so that a reader never sees half a page.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw ScratchFileError(QStringLiteral("The file %1 could not be written: %2")
                                   .arg(QDir::toNativeSeparators(file), out.errorString())
                                   .toStdString());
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
