#pragma once

#include <cstddef>
#include <stdexcept>

#include <QAbstractButton>
#include <QPushButton>
#include <QString>

#include "handlerguard.h"

// One control of a window as its table names it: the enumerator the code knows it by, the
// objectName that tests and screen readers find it by, its caption and the handler its click
// runs. Each window keeps one such table, so an object name is written once and leads to the
// code that serves it.
template <typename Window, typename Id> struct ControlInfo {
    Id id;
    const char *objectName;
    const char *caption = nullptr;       // UTF-8; nullptr: the control shows none of its own
    void (Window::*handler)() = nullptr; // nullptr: no click is handled
};

// The entry of a control in its window's table.
template <typename Window, typename Id, std::size_t N>
const ControlInfo<Window, Id> &controlInfo(const ControlInfo<Window, Id> (&table)[N], Id id)
{
    for (const ControlInfo<Window, Id> &info : table) {
        if (info.id == id)
            return info;
    }
    throw std::logic_error("control missing from its window's table");
}

template <typename Window, typename Id, std::size_t N>
QString controlName(const ControlInfo<Window, Id> (&table)[N], Id id)
{
    return QString::fromLatin1(controlInfo(table, id).objectName);
}

template <typename Window, typename Id, std::size_t N>
QString controlCaption(const ControlInfo<Window, Id> (&table)[N], Id id)
{
    return QString::fromUtf8(controlInfo(table, id).caption);
}

// Names a control made by the window after its table entry.
template <typename Window, typename Id, std::size_t N, typename Widget>
Widget *named(const ControlInfo<Window, Id> (&table)[N], Id id, Widget *widget)
{
    widget->setObjectName(controlName(table, id));
    return widget;
}

// A control of the table that shows its caption: a label, check box, radio button, group box,
// action or button.
template <typename Widget, typename Window, typename Id, std::size_t N, typename Parent>
Widget *makeCaptioned(const ControlInfo<Window, Id> (&table)[N], Id id, Parent *parent)
{
    auto *widget = new Widget(controlCaption(table, id), parent);
    widget->setObjectName(controlName(table, id));
    return widget;
}

// Wires a button's click to the handler its table entry names, through the handler guard.
template <typename Window, typename Id, std::size_t N>
void connectClick(const ControlInfo<Window, Id> (&table)[N], Id id, QAbstractButton *button,
                  Window *window)
{
    const ControlInfo<Window, Id> &info = controlInfo(table, id);
    if (info.handler)
        connectGuarded(button, &QAbstractButton::clicked, window, info.handler);
}

// The same for a handler that reports its own failures: the click calls it directly.
template <typename Window, typename Id, std::size_t N>
void connectClickDirect(const ControlInfo<Window, Id> (&table)[N], Id id, QAbstractButton *button,
                        Window *window)
{
    const ControlInfo<Window, Id> &info = controlInfo(table, id);
    if (info.handler)
        QObject::connect(button, &QAbstractButton::clicked, window, info.handler);
}

// A push button of the table whose click calls its handler directly; it keeps Qt's default-button
// behaviour.
template <typename Window, typename Id, std::size_t N>
QPushButton *makePlainButton(const ControlInfo<Window, Id> (&table)[N], Id id, Window *window)
{
    auto *button = makeCaptioned<QPushButton>(table, id, window);
    connectClickDirect(table, id, button, window);
    return button;
}

// A push button of the table: its object name, caption and click handler. Enter in the
// window's boxes does not press it.
template <typename Window, typename Id, std::size_t N>
QPushButton *makeButton(const ControlInfo<Window, Id> (&table)[N], Id id, Window *window)
{
    auto *button = makeCaptioned<QPushButton>(table, id, window);
    button->setAutoDefault(false);
    connectClick(table, id, button, window);
    return button;
}
