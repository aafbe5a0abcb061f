#pragma once

#include <QTest>
#include <QWidget>
#include <QWindow>

// A click of the mouse as the window system delivers it: to the widget's window, which hands it
// on to the widget, so that Qt's modal blocking applies as it does to the user's click.
// QTest::mouseClick on a widget gives the event to the widget straight, past that blocking.
inline void clickThroughWindow(QWidget *widget, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget *window = widget->window();
    QTest::mouseClick(window->windowHandle(), button, {},
                      widget->mapTo(window, widget->rect().center()));
}
