#include "datebox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>

#include "brdateform.h"
#include "handlerguard.h"

DateBox::DateBox(QLineEdit *box, QPushButton *button, QWidget *next)
    : QObject(box), m_box(box), m_button(button), m_next(next)
{
    fitWholeDate(m_box);
    m_button->setText(QStringLiteral(">>>"));
    m_button->setVisible(false);
    connectGuarded(m_button, &QPushButton::clicked, this, &DateBox::pick);
    connect(qApp, &QApplication::focusChanged, this, &DateBox::focusChanged);
}

void DateBox::fitWholeDate(QLineEdit *box)
{
    // The box's own margins (frame, the skin's padding, side buttons): its size hint is
    // seventeen "x" wide plus them.
    const QFontMetrics metrics = box->fontMetrics();
    const int margins = box->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    const int width = metrics.horizontalAdvance(QStringLiteral("8888-88-88")) + margins + 2;
    box->setMinimumWidth(width);
    if (box->maximumWidth() < width)
        box->setMaximumWidth(width);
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
