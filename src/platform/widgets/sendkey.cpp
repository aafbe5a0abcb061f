/*
 * Synthesizes one key press and release for a widget, as a keyboard would deliver them. SendKey
 * sends both events synchronously to the target's focus widget, or to the target itself. keyText
 * gives each event the text a real keystroke would carry.
 */
#include "sendkey.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace {

// Return and Enter, Escape, Tab and Backspace map to their control characters. Keys from Space to
// AsciiTilde give their own character; for letters, Qt's key code is the upper case, so Qt::Key_A
// without Shift gives "a". Any other key gets empty text.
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
    if (qtKey >= Qt::Key_Space && qtKey <= Qt::Key_AsciiTilde) {
        const QChar c(qtKey);
        return modifiers.testFlag(Qt::ShiftModifier) ? QString(c) : QString(c.toLower());
    }
    return {};
}

} // namespace

void SendKey(QWidget *target, int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (!target)
        return;
    // Held in a QPointer, so the check after the press sees null if a handler of the press deleted
    // the widget.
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
