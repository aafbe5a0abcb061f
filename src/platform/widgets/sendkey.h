#pragma once

#include <Qt>

class QWidget;

// Presses and releases a key in a window, as a user would: the events go to the window's focus
// widget (or the window itself) and have been handled when SendKey returns.
void SendKey(QWidget *target, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
