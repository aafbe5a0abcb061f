#include "amountkeys.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include "helpers.h"

AmountKeys::AmountKeys(QLineEdit *edit, const QString &next) : QObject(edit), m_next(next) {}

void AmountKeys::install(QWidget *page)
{
    static const struct {
        const char *edit;
        const char *next;
    } keys[] = {
        {"seditzzk", "sedithjje"},  // zzk
        {"sedithjje", "ComboBox2"}, // hjje, then the colour
        {"seditxsdj", "seditgmsl"}, // xsdj
        {"seditgmsl", "sedit9"},    // gmsl
        {"seditcpcb", "sEdit11"},   // cpcbj
        {"sEdit11", ""},            // yzbm: the key rule only
        {"seditkdcb", "seditkdfy"}, // kdcbfy
        {"seditkdfy", "ComboBox5"}, // kdfy, then the salesperson
    };
    for (const auto &key : keys) {
        auto *edit = page->findChild<QLineEdit *>(QString::fromLatin1(key.edit));
        if (!edit)
            continue;
        // Filters run last installed first: Enter is handled before the number-box rule.
        NumericKeyFilter::install(edit);
        edit->installEventFilter(new AmountKeys(edit, QString::fromLatin1(key.next)));
    }
}

bool AmountKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    auto *edit = static_cast<QWidget *>(watched);
    if (!m_next.isEmpty()) {
        if (auto *next = edit->window()->findChild<QWidget *>(m_next))
            next->setFocus(Qt::TabFocusReason);
    }
    // Enter is no number key either: the rule swallows it with its beep.
    return FilterNumericKey(QChar(13)).isNull();
}
