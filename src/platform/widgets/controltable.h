#pragma once

#include <cstddef>
#include <stdexcept>
#include <type_traits>
#include <variant>

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include "handlerguard.h"

// One control of a window as its table names it: the enumerator the code knows it by, the
// objectName that tests find it by, its caption (what screen readers read) and the handler
// its click runs. Each window keeps one such table, so an object name is written once and
// leads to the code that serves it. The handler is a member of the window; a window whose
// commands are served by its parts may take a function of the window instead.
template <typename Window, typename Id, typename Handler = void (Window::*)()> struct ControlInfo {
    Id id;
    const char *objectName;
    const char *caption = nullptr; // UTF-8; nullptr or "": the control shows none of its own
    Handler handler = nullptr;     // nullptr: no click is handled
};

// The entry of a control in its window's table.
template <typename Window, typename Id, typename Handler, std::size_t N>
const ControlInfo<Window, Id, Handler> &
controlInfo(const ControlInfo<Window, Id, Handler> (&table)[N], Id id)
{
    for (const ControlInfo<Window, Id, Handler> &info : table) {
        if (info.id == id)
            return info;
    }
    throw std::logic_error("control missing from its window's table");
}

template <typename Window, typename Id, typename Handler, std::size_t N>
QString controlName(const ControlInfo<Window, Id, Handler> (&table)[N], Id id)
{
    return QString::fromLatin1(controlInfo(table, id).objectName);
}

template <typename Window, typename Id, typename Handler, std::size_t N>
QString controlCaption(const ControlInfo<Window, Id, Handler> (&table)[N], Id id)
{
    return QString::fromUtf8(controlInfo(table, id).caption);
}

// Names a control made by the window after its table entry.
template <typename Window, typename Id, typename Handler, std::size_t N, typename Widget>
Widget *named(const ControlInfo<Window, Id, Handler> (&table)[N], Id id, Widget *widget)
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

// A window may know a control by the member that holds it instead of an enumerator: the row's
// id is then a member pointer of one of the window's kinds of control, and the table makes the
// controls itself.
template <class Window, class... Controls>
using ControlMember = std::variant<Controls * Window::*...>;
template <class Window, class... Controls>
using MemberControlInfo = ControlInfo<Window, ControlMember<Window, Controls...>>;

// The control the member holds.
template <class Window, class Member>
QWidget *memberControl(const Window *window, const Member &member)
{
    return std::visit([&](auto pointer) -> QWidget * { return window->*pointer; }, member);
}

// Makes the control the member stands for on the parent, names it and stores it in the member.
// The window's layouts place it later.
template <class Window, class Member>
QWidget *makeMemberControl(Window *window, QWidget *parent, const Member &member,
                           const char *objectName)
{
    return std::visit(
        [&](auto pointer) -> QWidget * {
            using Control = std::remove_pointer_t<std::remove_cvref_t<decltype(window->*pointer)>>;
            auto *control = new Control(parent);
            control->setObjectName(QString::fromLatin1(objectName));
            window->*pointer = control;
            return control;
        },
        member);
}

// Makes every control of a member table in its order (the order Tab follows unless the window
// sets another), on the parent: buttons and labels get their caption, a button's click runs its
// handler through the handler guard.
template <class Window, class Table>
void makeMemberControls(Window *window, const Table &table, QWidget *parent)
{
    for (const auto &row : table) {
        QWidget *made = makeMemberControl(window, parent, row.id, row.objectName);
        const QString caption = QString::fromUtf8(row.caption);
        if (auto *button = qobject_cast<QAbstractButton *>(made)) {
            button->setText(caption);
            if (row.handler)
                connectGuarded(button, &QAbstractButton::clicked, window, row.handler);
        } else if (auto *label = qobject_cast<QLabel *>(made)) {
            label->setText(caption);
        }
    }
}

// The same on a window that is a widget itself.
template <class Window, class Table> void makeMemberControls(Window *window, const Table &table)
{
    makeMemberControls(window, table, window);
}

// The caption of the control in a member table; empty for a control the table does not hold.
template <class Window, class Table>
QString memberCaption(const Window *window, const Table &table, const QWidget *control)
{
    for (const auto &row : table) {
        if (memberControl(window, row.id) == control)
            return QString::fromUtf8(row.caption);
    }
    return QString();
}
