#pragma once

#include <type_traits>
#include <variant>

#include <QString>
#include <QWidget>

// A window's control table names each control once: the member that holds it, its object name
// (which tests and screen readers find it by), its caption and, for a button, its handler. A
// table row holds the member as a variant of member pointers, one per kind of control.
namespace ControlTable {

// Makes the control the member stands for, names it and stores it in the member. The window's
// layouts place it later.
template <class Window, class Member>
QWidget *make(Window *window, const Member &member, const char *objectName)
{
    return std::visit(
        [&](auto pointer) -> QWidget * {
            using Control = std::remove_pointer_t<std::remove_cvref_t<decltype(window->*pointer)>>;
            auto *control = new Control(window);
            control->setObjectName(QString::fromLatin1(objectName));
            window->*pointer = control;
            return control;
        },
        member);
}

// The control the member holds.
template <class Window, class Member> QWidget *control(const Window *window, const Member &member)
{
    return std::visit([&](auto pointer) -> QWidget * { return window->*pointer; }, member);
}

} // namespace ControlTable
