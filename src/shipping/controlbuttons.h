#pragma once

#include <QList>
#include <QMap>

#include "shippingcontrols.h"

class QAction;
class QMenu;
class QPushButton;
class QWidget;

// The buttons and menu items of the auto-shipping window by control, made with their object
// names and captions from the table; the window wires each to its handler by pointer.
class ControlButtons {
public:
    QPushButton *make(ShippingControl control, QWidget *parent);
    QAction *makeAction(ShippingControl control, QMenu *menu);
    QPushButton *button(ShippingControl control) const { return m_buttons.value(control); }
    QAction *action(ShippingControl control) const { return m_actions.value(control); }
    const QMap<ShippingControl, QPushButton *> &buttons() const { return m_buttons; }

private:
    QMap<ShippingControl, QPushButton *> m_buttons;
    QMap<ShippingControl, QAction *> m_actions;
};
