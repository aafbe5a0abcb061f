#include "datebox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "brdateform.h"
#include "handlerguard.h"

DateBox::DateBox(QLineEdit *box, QPushButton *button, QWidget *next)
    : QObject(box), m_box(box), m_button(button), m_next(next)
{
    m_button->setText(QStringLiteral(">>>"));
    m_button->setVisible(false);
    connectGuarded(m_button, &QPushButton::clicked, this, &DateBox::pick);
    connect(qApp, &QApplication::focusChanged, this, &DateBox::focusChanged);
}

void DateBox::pick()
{
    struct Hide {
        QPushButton *button;
        ~Hide() { button->setVisible(false); }
    } hide{m_button};
    if (TBrDateForm::pickInto(m_box, m_box->window()) && m_next)
        m_next->setFocus(Qt::OtherFocusReason);
}

void DateBox::focusChanged(QWidget *old, QWidget *now)
{
    if (now == m_box)
        m_button->setVisible(true);
    else if (old == m_box && now != m_button)
        m_button->setVisible(false);
}
