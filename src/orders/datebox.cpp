/*
 * Attaches a hidden ">>>" button to a date line edit. The button appears while the edit has the
 * focus, opens the date picker, and hides again after every click. The box is also kept wide
 * enough to show a whole date. DateRangeBoxes builds the from and to pair of the statistics
 * windows, chaining from's next focus to the to box.
 */
#include "datebox.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>

#include "clock.h"
#include "datepickerdialog.h"
#include "handlerguard.h"

// The box is the parent, so the DateBox is deleted together with its box.
DateBox::DateBox(QLineEdit *box, QPushButton *button, QWidget *next)
    : QObject(box), m_box(box), m_button(button), m_next(next)
{
    // Fitted once now; the event filter fits the box again when its font or style changes or when
    // it is shown.
    fitWholeDate(m_box);
    m_box->installEventFilter(this);
    m_button->setText(QStringLiteral(">>>"));
    m_button->setVisible(false);
    connectGuarded(m_button, &QPushButton::clicked, this, &DateBox::pick);
    // Listens to focus changes across the whole application, since both losing the focus and
    // moving it to the button must be seen.
    connect(qApp, &QApplication::focusChanged, this, &DateBox::focusChanged);
}

void DateBox::fitWholeDate(QLineEdit *box)
{
    // The box's own margins (frame, the skin's padding, side buttons): its size hint is
    // seventeen "x" wide plus them. Both in the font the box shows, after the skin's polish.
    box->ensurePolished();
    const QFontMetrics metrics = box->fontMetrics();
    // The size hint is seventeen "x" wide plus the margins, so subtracting the x's leaves the
    // margins. For example, a hint of 129 with 7-pixel x's leaves margins of 129 − 119 = 10.
    const int margins = box->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    const int width = metrics.horizontalAdvance(QStringLiteral("8888-88-88")) + margins + 2;
    box->setMinimumWidth(width);
    // The maximum is raised only when it is below the new minimum; a larger maximum is kept.
    if (box->maximumWidth() < width)
        box->setMaximumWidth(width);
}

bool DateBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && (event->type() == QEvent::FontChange ||
                             event->type() == QEvent::StyleChange || event->type() == QEvent::Show))
        fitWholeDate(m_box);
    // The filter only watches; every event still reaches the box.
    return QObject::eventFilter(watched, event);
}

void DateBox::pick()
{
    // The destructor hides the button on every way out of pick, even if pickInto throws.
    struct Hide {
        QPushButton *button;
        ~Hide() { button->setVisible(false); }
    } hide{m_button};
    // The focus moves on only when a day was picked and the next control still exists, since
    // QPointer clears itself when that control is deleted.
    if (DatePickerDialog::pickInto(m_box, m_box->window()) && m_next)
        m_next->setFocus(Qt::OtherFocusReason);
}

void DateBox::focusChanged(QWidget *old, QWidget *now)
{
    // The button shows when the box gains the focus. It is hidden when the focus leaves the box
    // for anything but the button; when the focus goes to the button, pick hides it.
    if (now == m_box)
        m_button->setVisible(true);
    else if (old == m_box && now != m_button)
        m_button->setVisible(false);
}

DateRangeBoxes DateRangeBoxes::make(QWidget *afterTo)
{
    // The edits and buttons are created without parents; the caller must put them in a layout. The
    // object names let them be found by name.
    auto *fromEdit = new QLineEdit;
    fromEdit->setObjectName(QStringLiteral("edit1"));
    auto *toEdit = new QLineEdit;
    toEdit->setObjectName(QStringLiteral("edit2"));
    auto *fromButton = new QPushButton;
    fromButton->setObjectName(QStringLiteral("BitBtn1"));
    auto *toButton = new QPushButton;
    toButton->setObjectName(QStringLiteral("BitBtn2"));

    // The default range runs from 30 days before today to today.
    const QDate today = Clock::today();
    fromEdit->setText(today.addDays(-30).toString(QStringLiteral("yyyy-MM-dd")));
    toEdit->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
    return {new DateBox(fromEdit, fromButton, toEdit), new DateBox(toEdit, toButton, afterTo)};
}
