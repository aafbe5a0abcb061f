/*
 * ShellOpen trims the text, sends anything with a scheme to the desktop as an address, starts
 * executable files detached in their own folder, and hands any other existing path to the desktop
 * as a file URL. It returns 0 on success, 1 when opening fails, and 2 for empty or missing
 * targets.
 */
#include "shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

namespace {

// "scheme:..." with a scheme of two or more letters, so "C:\..." stays a file name.
bool looksLikeAddress(const QString &text)
{
    // "mailto:x" matches; "C:\data" does not, because the scheme needs at least two characters.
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
        // Started with no arguments and with the file's own folder as its working directory.
        return QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath()) ? 0 : 1;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? 0 : 1;
}
