/*
 * Polls the top-level widgets every 5 ms for a visible one with the given object name and hands
 * the first match to the action.
 */
#include "whenshown.h"

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>

QTimer *whenTopLevelShown(const QString &name, std::function<void(QWidget *)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, name, action] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == name && widget->isVisible()) {
                // Stopping first keeps a nested event loop inside the action from running the
                // lookup again.
                timer->stop();
                timer->deleteLater();
                action(widget);
                return;
            }
        }
    });
    timer->start();
    return timer;
}
