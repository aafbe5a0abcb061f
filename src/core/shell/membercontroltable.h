#pragma once

#include <type_traits>
#include <variant>

#include <QAbstractButton>
#include <QLabel>
#include <QString>
#include <QWidget>

#include "handlerguard.h"

// A window's control table names each control once: the member that holds it, its object name
// (which tests and screen readers find it by), its caption and the handler its click runs.
namespace ControlTable {

// One row; the member is a member pointer of one of the window's kinds of control.
template <class Window, class... Controls> struct Row {
    std::variant<Controls * Window::*...> member;
    const char *objectName;
    const char *caption = "";            // a button's or label's text, or the label of a box
    void (Window::*handler)() = nullptr; // run through the handler guard on a click
};

// The control the member holds.
template <class Window, class Member> QWidget *control(const Window *window, const Member &member)
{
    return std::visit([&](auto pointer) -> QWidget * { return window->*pointer; }, member);
}

// Makes the control the member stands for on the parent, names it and stores it in the member.
// The window's layouts place it later.
template <class Window, class Member>
QWidget *make(Window *window, QWidget *parent, const Member &member, const char *objectName)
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

// Makes every control of the table in its order (the order Tab follows unless the window sets
// another), on the parent: buttons and labels get their caption, a button's click runs its
// handler.
template <class Window, class Table>
void makeAll(Window *window, const Table &table, QWidget *parent)
{
    for (const auto &row : table) {
        QWidget *made = make(window, parent, row.member, row.objectName);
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
template <class Window, class Table> void makeAll(Window *window, const Table &table)
{
    makeAll(window, table, window);
}

// The caption of the control in the table; empty for a control the table does not hold.
template <class Window, class Table>
QString captionOf(const Window *window, const Table &table, const QWidget *control)
{
    for (const auto &row : table) {
        if (ControlTable::control(window, row.member) == control)
            return QString::fromUtf8(row.caption);
    }
    return QString();
}

} // namespace ControlTable
