#include "contextmenu.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QPoint>
#include <QTest>
#include <QWidget>

#include "testwaits.h"

namespace {

// Right-clicks the widget's surface until a shown menu offers the entry; the menu stays open.
QMenu *menuOffering(QWidget *widget, const QString &text, QAction **entry)
{
    QMenu *menu = nullptr;
    const auto findEntry = [&] {
        for (QWidget *topLevel : QApplication::topLevelWidgets()) {
            auto *shown = qobject_cast<QMenu *>(topLevel);
            if (!shown || !shown->isVisible())
                continue;
            for (QAction *action : shown->actions()) {
                if (action->text() == text) {
                    *entry = action;
                    menu = shown;
                }
            }
        }
        return menu != nullptr;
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
    return menu;
}

} // namespace

bool triggerContextMenuEntry(QWidget *widget, const QString &text)
{
    QAction *entry = nullptr;
    QMenu *menu = menuOffering(widget, text, &entry);
    if (!menu)
        return false;
    entry->trigger();
    menu->close();
    return true;
}

QStringList contextMenuTexts(QWidget *widget, const QString &text)
{
    QAction *entry = nullptr;
    QMenu *menu = menuOffering(widget, text, &entry);
    if (!menu)
        return {};
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator() && action->isVisible())
            texts << action->text();
    }
    menu->close();
    return texts;
}
