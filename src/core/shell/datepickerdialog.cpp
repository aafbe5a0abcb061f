/*
 * Builds a modal date picker from a calendar, a row of year, month and day labels, and a column of
 * step, OK and close buttons. The calendar's selection is the only store of the date, and
 * pickedDate reads it back. Calendar clicks, the step buttons and setDate all end in
 * showPickedDate, which copies that date into the three labels and turns the calendar to its
 * month. pickInto runs the whole round trip for a line edit.
 */
#include "datepickerdialog.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "clock.h"

namespace {

QPushButton *makeButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QLabel *makeLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

DatePickerDialog::DatePickerDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BrDateForm"));
    setWindowTitle(QStringLiteral("选择日期"));
    // Only the title bar is requested and no close button, so the dialog ends through its own
    // buttons or Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(436, 264);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    font.setBold(true);
    setFont(font);

    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("Calendar"));
    // Month and day names in Chinese, whatever the system locale says.
    m_calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setGridVisible(true);
    m_calendar->setStyleSheet(
        QStringLiteral("QCalendarWidget QAbstractItemView { background-color: aqua; }"));
    // The dialog opens on Clock::today() unless setDate is called before it is shown.
    m_calendar->setSelectedDate(Clock::today());

    // The labels start empty; the showPickedDate call at the end of the constructor fills them.
    m_year = makeLabel(QStringLiteral("nf"), {}, this);
    m_month = makeLabel(QStringLiteral("yf"), {}, this);
    m_day = makeLabel(QStringLiteral("rq"), {}, this);

    auto *dateRow = new QHBoxLayout;
    dateRow->addStretch();
    dateRow->addWidget(m_year);
    dateRow->addWidget(new QLabel(QStringLiteral("年"), this));
    dateRow->addWidget(m_month);
    dateRow->addWidget(new QLabel(QStringLiteral("月"), this));
    dateRow->addWidget(m_day);
    dateRow->addWidget(new QLabel(QStringLiteral("日"), this));
    dateRow->addStretch();

    // The '&' before a letter makes Alt plus that letter press the button.
    auto *priorYear = makeButton(QStringLiteral("prioryear"), QStringLiteral("上年&P"), this);
    auto *nextYear = makeButton(QStringLiteral("nextyear"), QStringLiteral("下年&N"), this);
    auto *priorMonth = makeButton(QStringLiteral("PrevMonthBtn"), QStringLiteral("上月&S"), this);
    auto *nextMonth = makeButton(QStringLiteral("NextMonthBtn"), QStringLiteral("下月&X"), this);
    m_ok = makeButton(QStringLiteral("OKBtn"), QStringLiteral("确定&Y"), this);
    m_ok->setDefault(true);
    auto *cancel = makeButton(QStringLiteral("cancelBtn"), QStringLiteral("关闭&C "), this);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {priorYear, nextYear, priorMonth, nextMonth})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);

    auto *grid = new QGridLayout(this);
    grid->addLayout(dateRow, 0, 0);
    grid->addWidget(m_calendar, 1, 0);
    // The button column sits in column 1 and spans both rows, beside the labels and the calendar.
    grid->addLayout(buttons, 0, 1, 2, 1);

    connect(priorYear, &QPushButton::clicked, this, [this] { showPreviousYear(); });
    connect(nextYear, &QPushButton::clicked, this, [this] { showNextYear(); });
    connect(priorMonth, &QPushButton::clicked, this, [this] { showPreviousMonth(); });
    connect(nextMonth, &QPushButton::clicked, this, [this] { showNextMonth(); });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // This keeps the labels in step when the user moves the selection with the mouse or the
    // keyboard.
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] { showPickedDate(); });
    // Enter on the calendar and a double click on a day both arrive as activated.
    connect(m_calendar, &QCalendarWidget::activated, this, [this] { m_ok->click(); });
    showPickedDate();
}

QDate DatePickerDialog::pickedDate() const
{
    return m_calendar->selectedDate();
}

void DatePickerDialog::setDate(const QDate &date)
{
    m_calendar->setSelectedDate(date);
    // setSelectedDate emits no selectionChanged when the date is already selected, so the labels
    // and page are refreshed here directly.
    showPickedDate();
}

void DatePickerDialog::showPreviousYear()
{
    setDate(pickedDate().addYears(-1));
}

void DatePickerDialog::showNextYear()
{
    setDate(pickedDate().addYears(1));
}

void DatePickerDialog::showPreviousMonth()
{
    // QDate clamps a missing day, so 31 March 2023 stepped back one month becomes 28 February
    // 2023.
    setDate(pickedDate().addMonths(-1));
}

void DatePickerDialog::showNextMonth()
{
    setDate(pickedDate().addMonths(1));
}

void DatePickerDialog::showPickedDate()
{
    const QDate date = pickedDate();
    m_year->setText(QString::number(date.year()));
    m_month->setText(QString::number(date.month()));
    m_day->setText(QString::number(date.day()));
    // Turning the page keeps the selected day in view after a step lands in another month or year.
    m_calendar->setCurrentPage(date.year(), date.month());
}

void DatePickerDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The labels are refreshed on every showing, in case the date was set while the dialog was
    // hidden.
    showPickedDate();
    // The calendar takes the focus, so arrow keys move the day at once.
    m_calendar->setFocus();
}

void DatePickerDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter that reaches the window itself goes to the OK button rather than closing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_ok->setFocus();
        // Returning without the base call keeps QDialog from handling this Enter itself.
        return;
    }
    QDialog::keyPressEvent(event);
}

bool DatePickerDialog::pickInto(QLineEdit *box, QWidget *owner)
{
    // The picker lives on the stack and is destroyed when this returns. The owner is its parent,
    // so it is modal over the owner's window.
    DatePickerDialog picker(owner);
    // Close, Esc or any result other than Accepted leaves the box untouched.
    if (picker.exec() != QDialog::Accepted)
        return false;
    // For example, 5 March 2024 is written as "2024-03-05".
    box->setText(picker.pickedDate().toString(QStringLiteral("yyyy-MM-dd")));
    // The focus moves on to the next control that takes it by Tab.
    for (QWidget *next = box->nextInFocusChain(); next && next != box;
         next = next->nextInFocusChain()) {
        // A control qualifies only if its policy includes Tab focus and it is enabled and visible.
        // The walk stops at the first match, or after one full circle when it is back at the box.
        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisible()) {
            next->setFocus(Qt::TabFocusReason);
            break;
        }
    }
    return true;
}
