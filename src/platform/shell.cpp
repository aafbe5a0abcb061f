/*
 * Opens files and addresses through the desktop or by starting them, and sends synthetic key
 * presses to widgets. ShellOpen checks for an address scheme before it looks at the file system.
 * SendKey builds the text that a real key event would carry and sends a press and then a release
 * to the widget that has focus.
 */
#include "shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QUrl>
#include <QWidget>

namespace {

// "scheme:..." with a scheme of two or more letters, so "C:\..." stays a file name.
bool looksLikeAddress(const QString &text)
{
    // The scheme needs two or more characters, so "C:\data.csv" falls through to the file branch
    // while "mailto:x" matches.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(text).hasMatch();
}

QString keyText(int qtKey, Qt::KeyboardModifiers modifiers)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    default:
        break;
    }
    // Qt codes for printable ASCII keys equal their character codes, and letter keys are
    // upper-case, so without Shift the character is lowered: Key_A gives "a".
    if (qtKey >= Qt::Key_Space && qtKey <= Qt::Key_AsciiTilde) {
        const QChar c(qtKey);
        return modifiers.testFlag(Qt::ShiftModifier) ? QString(c) : QString(c.toLower());
    }
    return {};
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
    // An executable is started detached, with its own directory as the working directory, and is
    // not handed to the desktop.
    if (info.isFile() && info.isExecutable()) {
        return QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath()) ? 0 : 1;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? 0 : 1;
}

void SendKey(QWidget *target, int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (!target)
        return;
    // QPointer clears itself if the widget is deleted while the press is handled, which the check
    // after the first send relies on.
    QPointer<QWidget> receiver = target->focusWidget() ? target->focusWidget() : target;
    const QString text = keyText(qtKey, modifiers);
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
    QCoreApplication::sendEvent(receiver, &press);
    // The press may have closed the window.
    if (!receiver)
        return;
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
    QCoreApplication::sendEvent(receiver, &release);
}
