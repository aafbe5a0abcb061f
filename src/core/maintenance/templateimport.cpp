/*
 * Copies the source file in 64 KiB chunks through QSaveFile into the folder under the source's own
 * file name, and returns the target path or an empty text. Every failure goes through fail, which
 * writes the reason when error is given; on success error is cleared.
 */
#include "templateimport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString TemplateImport::copyInto(const QString &source, const QString &folder, QString *error)
{
    // Returns an empty text, so each failure can be written as return fail(...).
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return QString();
    };

    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isFile())
        return fail(QStringLiteral("找不到文件“%1”。").arg(source));
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法读取文件“%1”：%2").arg(source, input.errorString()));

    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("无法创建文件夹“%1”。").arg(folder));
    const QString target = QDir(folder).filePath(sourceInfo.fileName());
    // Copying a file onto itself is skipped. A missing target has an empty canonical path, which
    // cannot match the existing source's.
    if (QFileInfo(target).canonicalFilePath() == sourceInfo.canonicalFilePath())
        return target; // already the template in the folder

    // QSaveFile writes beside the target and renames over it on commit.
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("无法写入文件“%1”：%2").arg(target, output.errorString()));
    // The 64 KiB buffer is on the stack; each loop step moves at most that much.
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = input.read(buffer, sizeof buffer);
        // A negative count is a read error; cancelWriting keeps the old target untouched.
        if (read < 0) {
            output.cancelWriting();
            return fail(QStringLiteral("无法读取文件“%1”：%2").arg(source, input.errorString()));
        }
        if (read == 0)
            break;
        // A short write counts as a failure as well.
        if (output.write(buffer, read) != read) {
            output.cancelWriting();
            return fail(QStringLiteral("无法写入文件“%1”：%2").arg(target, output.errorString()));
        }
    }
    // Only the commit replaces the target; before it, the folder still holds the old template.
    if (!output.commit())
        return fail(QStringLiteral("无法写入文件“%1”：%2").arg(target, output.errorString()));
    if (error)
        error->clear();
    return target;
}
