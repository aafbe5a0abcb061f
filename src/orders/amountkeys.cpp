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
        {c.seditzzk, c.sedithjje},  {c.sedithjje, c.ComboBox2}, {c.seditxsdj, c.seditgmsl},
        {c.seditgmsl, c.sedit9},    {c.seditcpcb, c.sEdit11},   {c.sEdit11, nullptr},
        {c.seditkdcb, c.seditkdfy}, {c.seditkdfy, c.ComboBox5},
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
