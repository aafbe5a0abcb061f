#pragma once

#include <QString>

class QWidget;

// Right-clicks the surface a widget draws on (the end of its focus proxies) until a shown pop-up
// menu offers an entry with the text, then triggers that entry and closes the menu. A page just
// loaded may not take input until its first frame is drawn, so the click is repeated for a
// while. Returns false when no menu offered the entry.
bool triggerContextMenuEntry(QWidget *widget, const QString &text);
