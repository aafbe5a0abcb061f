#include "usertabswitch.h"

#include <QEvent>
#include <QTabBar>
#include <QTabWidget>

UserTabSwitch::UserTabSwitch(QTabWidget *tabs) : QObject(tabs), m_tabs(tabs)
{
    tabs->installEventFilter(this);
    tabs->tabBar()->installEventFilter(this);
    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_userInput > 0)
            Q_EMIT changed(index);
    });
}

bool UserTabSwitch::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        break;
    default:
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && watched == m_tabs->tabBar())
        Q_EMIT pressed();
    // Deliver the event here, so that a tab change it causes is known to come from the user.
    // Whether it was accepted still decides, as usual, whether it goes on to the parent.
    ++m_userInput;
    watched->event(event);
    --m_userInput;
    return true;
}
