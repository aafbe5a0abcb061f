#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;

// The date picker "选择日期": a month calendar with year and month buttons. It opens on
// today's date; OK (the button, Enter on the calendar or a double click on a day) closes it
// with Accepted, "关闭" or Esc with Rejected.
class DatePickerDialog : public QDialog {
    Q_OBJECT
public:
    explicit DatePickerDialog(QWidget *parent = nullptr);

    QDate pickedDate() const;
    void setDate(const QDate &date);

    // The calling pattern of every date box: show the picker modally and, on OK, write the
    // picked day into the box as "yyyy-MM-dd" and move the focus on. Cancel leaves the box as
    // it was. Returns true when a date was written.
    static bool pickInto(QLineEdit *box, QWidget *owner);

    // Year and month steps. A day that the new month lacks becomes its last day
    // (31 May + 1 month = 30 June, 29 February + 1 year = 28 February).
    void showPreviousYear();
    void showNextYear();
    void showPreviousMonth();
    void showNextMonth();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showPickedDate();

    QCalendarWidget *m_calendar;
    QLabel *m_year;
    QLabel *m_month;
    QLabel *m_day;
    QPushButton *m_ok;
};
