/*
 * Makes each button or menu action with the caption and object name for its control, and stores it
 * by control. Making the same control twice keeps only the later pointer.
 */
#include "controlbuttons.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

QPushButton *ControlButtons::make(ShippingControl control, QWidget *parent)
{
    auto *b = named(control, new QPushButton(captionOf(control), parent));
    m_buttons.insert(control, b);
    return b;
}

QAction *ControlButtons::makeAction(ShippingControl control, QMenu *menu)
{
    QAction *action = named(control, menu->addAction(captionOf(control)));
    m_actions.insert(control, action);
    return action;
}
