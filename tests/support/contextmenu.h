#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Right-clicks the surface a widget draws on (the end of its focus proxies) until a shown pop-up
// menu offers an entry with the text, then triggers that entry and closes the menu. A page just
// loaded may not take input until its first frame is drawn, so the click is repeated for a
// while. Returns false when no menu offered the entry.
bool triggerContextMenuEntry(QWidget *widget, const QString &text);

// Right-clicks as above until a menu offers the entry, and gives the texts of every entry that
// menu shows (separators left out), then closes it without picking one. Empty when no menu
// offered the entry.
QStringList contextMenuTexts(QWidget *widget, const QString &text);
