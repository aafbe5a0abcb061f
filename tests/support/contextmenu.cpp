#include "contextmenu.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QPoint>
#include <QTest>
#include <QWidget>

#include "testwaits.h"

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
    // The page may not take the first click (its view is still being set up): clicked again
    // each second until the menu shows.
    QDeadlineTimer deadline(TestWaits::eventMs);
    while (!findEntry() && !deadline.hasExpired()) {
        QWidget *surface = widget;
        while (surface->focusProxy())
            surface = surface->focusProxy();
        QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(100, 100));
        QDeadlineTimer again(1000);
        while (!findEntry() && !again.hasExpired())
            QTest::qWait(20);
    }
    if (!entry)
        return false;
    entry->trigger();
    menu->close();
    return true;
}
