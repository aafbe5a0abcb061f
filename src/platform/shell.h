#pragma once

#include <Qt>

class QString;
class QWidget;

// Opens a file with the program the desktop associates with it, starts it when it is an
// executable program, or opens an address ("http://...", "mailto:...") in its program.
// Returns 0 on success and non-zero otherwise (2 when the file does not exist).
int ShellOpen(const QString &file);

// Presses and releases a key in a window, as a user would: the events go to the window's focus
// widget (or the window itself) and have been handled when SendKey returns.
void SendKey(QWidget *target, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
