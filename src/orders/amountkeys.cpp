#include "amountkeys.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include "helpers.h"

AmountKeys::AmountKeys(QLineEdit *edit, QWidget *next) : QObject(edit), m_next(next) {}

void AmountKeys::install(const Controls &c)
{
    const struct {
        QLineEdit *edit;
        QWidget *next;
    } keys[] = {
        {c.discount, c.total},      {c.total, c.colour},         {c.unitPrice, c.quantity},
        {c.quantity, c.model},      {c.productCost, c.postcode}, {c.postcode, nullptr},
        {c.courierCost, c.postage}, {c.postage, c.salesperson},
    };
    for (const auto &key : keys) {
        if (!key.edit)
            continue;
        // Filters run last installed first: Enter is handled before the number-box rule.
        NumericKeyFilter::install(key.edit);
        key.edit->installEventFilter(new AmountKeys(key.edit, key.next));
    }
}

bool AmountKeys::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (m_next)
        m_next->setFocus(Qt::TabFocusReason);
    // Enter is no number key either: the rule swallows it with its beep.
    return FilterNumericKey(QChar(13)).isNull();
}
