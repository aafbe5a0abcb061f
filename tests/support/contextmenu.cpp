#include "contextmenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPoint>
#include <QTest>
#include <QWidget>

bool triggerContextMenuEntry(QWidget *widget, const QString &text)
{
    QAction *entry = nullptr;
    QMenu *menu = nullptr;
    const auto findEntry = [&] {
        for (QWidget *topLevel : QApplication::topLevelWidgets()) {
            auto *shown = qobject_cast<QMenu *>(topLevel);
            if (!shown || !shown->isVisible())
                continue;
            for (QAction *action : shown->actions()) {
                if (action->text() == text) {
                    entry = action;
                    menu = shown;
                }
            }
        }
        return entry != nullptr;
    };
    for (int attempt = 0; attempt < 20 && !findEntry(); ++attempt) {
        QWidget *surface = widget;
        while (surface->focusProxy())
            surface = surface->focusProxy();
        QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(100, 100));
        QTest::qWait(250);
    }
    if (!entry)
        return false;
    entry->trigger();
    menu->close();
    return true;
}
