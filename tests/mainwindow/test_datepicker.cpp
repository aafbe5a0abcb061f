/*
 * Qt Test cases for DatePickerDialog and for OrderStatusWindow's status list. init fixes Clock at
 * 2011-05-28 09:30 before each case and cleanup clears it, so a picker that opens on today opens
 * on that date. The picker cases check several things: the labels nf, yf and rq follow the picked
 * date; the month and year buttons clamp the day to the length of the target month; and pickInto
 * writes into a line edit and moves focus on only when a date is accepted. The last case shows
 * that the status list is read on the first show only.
 */
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "clock.h"
#include "connection.h"
#include "dataset.h"
#include "datepickerdialog.h"
#include "orderdatabase.h"
#include "orderrows.h"
#include "orderstatuswindow.h"
#include "testfolders.h"

class TestDatePicker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { Clock::setFixed(QDateTime(QDate(2011, 5, 28), QTime(9, 30))); }
    void cleanup() { Clock::setFixed({}); }
    void opensOnTodayWithLabels();
    void calendarSpeaksChinese();
    void steps_data();
    void steps();
    void pickIntoBox_data();
    void pickIntoBox();
    void statusListReadOnce();

private:
    // Runs `act` on the picker once it is shown modally.
    static void whenShown(std::function<void(DatePickerDialog *)> act);
};

// pickInto shows the picker modally and blocks, so the action is queued on a zero-time timer and
// runs inside the picker's own event loop, where activeModalWidget is the picker. A failed QVERIFY
// here returns only from the lambda, so the failure is recorded and act is not called.
void TestDatePicker::whenShown(std::function<void(DatePickerDialog *)> act)
{
    QTimer::singleShot(0, [act] {
        auto *picker = qobject_cast<DatePickerDialog *>(QApplication::activeModalWidget());
        QVERIFY(picker);
        act(picker);
    });
}

void TestDatePicker::opensOnTodayWithLabels()
{
    DatePickerDialog picker;
    // With the fixed clock, a new picker already holds 2011-05-28 before any date is set.
    QCOMPARE(picker.pickedDate(), QDate(2011, 5, 28));
    QCOMPARE(picker.windowTitle(), QStringLiteral("选择日期"));
    auto *calendar = picker.findChild<QCalendarWidget *>(QStringLiteral("Calendar"));
    QCOMPARE(calendar->firstDayOfWeek(), Qt::Sunday);

    // Day 8 and month 5 show as "8" and "5": the labels carry no leading zero.
    picker.setDate(QDate(2011, 5, 8));
    QCOMPARE(picker.findChild<QLabel *>(QStringLiteral("nf"))->text(), QStringLiteral("2011"));
    QCOMPARE(picker.findChild<QLabel *>(QStringLiteral("yf"))->text(), QStringLiteral("5"));
    QCOMPARE(picker.findChild<QLabel *>(QStringLiteral("rq"))->text(), QStringLiteral("8"));

    // A day chosen on the calendar itself updates the labels too.
    calendar->setSelectedDate(QDate(2012, 12, 1));
    QCOMPARE(picker.findChild<QLabel *>(QStringLiteral("yf"))->text(), QStringLiteral("12"));
    QCOMPARE(picker.pickedDate(), QDate(2012, 12, 1));
}

void TestDatePicker::calendarSpeaksChinese()
{
    // Whatever the system's language, the calendar names months and days in Chinese.
    const QLocale system;
    // The default locale is switched to US English to show the calendar does not follow it. The
    // texts are read into locals and the prior locale is restored before any QCOMPARE, because a
    // failing QCOMPARE returns at once and would leave English as the default for later cases.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    DatePickerDialog picker;
    picker.setDate(QDate(2011, 5, 8));
    auto *calendar = picker.findChild<QCalendarWidget *>(QStringLiteral("Calendar"));
    auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    QVERIFY(month);
    const QString monthText = month->text();
    // The first column is Sunday, its heading the day name.
    const QAbstractItemModel *days = calendar->findChild<QTableView *>()->model();
    const QString sunday = days->data(days->index(0, 1)).toString();
    QLocale::setDefault(system);
    QCOMPARE(monthText, QStringLiteral("五月"));
    QCOMPARE(sunday, QStringLiteral("周日"));
}

void TestDatePicker::steps_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QDate>("expected");
    // Where the target month is shorter, the day is clamped to its last day. For example, 31 May
    // plus a month gives 30 June, and 31 March less a month gives 28 February, as 2011 has no 29
    // February.
    QTest::newRow("next month from the 31st")
        << QDate(2011, 5, 31) << "NextMonthBtn" << QDate(2011, 6, 30);
    QTest::newRow("prior month into February")
        << QDate(2011, 3, 31) << "PrevMonthBtn" << QDate(2011, 2, 28);
    QTest::newRow("next month over the year end")
        << QDate(2011, 12, 15) << "NextMonthBtn" << QDate(2012, 1, 15);
    // 29 February 2012 plus a year falls in 2013, which has no 29 February, so 28 February is
    // expected.
    QTest::newRow("next year from 29 February")
        << QDate(2012, 2, 29) << "nextyear" << QDate(2013, 2, 28);
    QTest::newRow("prior year") << QDate(2011, 5, 28) << "prioryear" << QDate(2010, 5, 28);
}

void TestDatePicker::steps()
{
    QFETCH(QDate, start);
    QFETCH(QString, button);
    QFETCH(QDate, expected);
    DatePickerDialog picker;
    picker.setDate(start);
    picker.findChild<QPushButton *>(button)->click();
    QCOMPARE(picker.pickedDate(), expected);
    // The rq label is checked as well as pickedDate, so a button must update the labels, not only
    // the stored date.
    QCOMPARE(picker.findChild<QLabel *>(QStringLiteral("rq"))->text(),
             QString::number(expected.day()));
}

void TestDatePicker::pickIntoBox_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<QString>("text");
    // Every row starts at 2011-05-31 and steps one month forward, so an accepted pick writes
    // 2011-06-30 in yyyy-MM-dd form. A cancelled pick leaves the box's starting text 2000-01-01.
    QTest::newRow("OK button") << "ok" << true << "2011-06-30";
    QTest::newRow("Enter on the calendar") << "enter" << true << "2011-06-30";
    QTest::newRow("close button") << "cancel" << false << "2000-01-01";
    QTest::newRow("Esc") << "esc" << false << "2000-01-01";
}

void TestDatePicker::pickIntoBox()
{
    QFETCH(QString, how);
    QFETCH(bool, picked);
    QFETCH(QString, text);

    QWidget owner;
    auto *box = new QLineEdit(QStringLiteral("2000-01-01"), &owner);
    // `next` is the widget that focus is expected to move to from `box` after a pick. `box` takes
    // focus first, so a cancel can be seen to leave it there.
    auto *next = new QLineEdit(&owner);
    owner.show();
    box->setFocus();

    // The action sets the date, steps one month, then closes the picker the way the row names. For
    // "enter", Return is pressed on the calendar's inner table view, and that must accept the
    // picker just as OK does.
    whenShown([how](DatePickerDialog *picker) {
        picker->setDate(QDate(2011, 5, 31));
        picker->findChild<QPushButton *>(QStringLiteral("NextMonthBtn"))->click();
        auto *calendar = picker->findChild<QCalendarWidget *>(QStringLiteral("Calendar"));
        if (how == QLatin1String("ok"))
            picker->findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
        else if (how == QLatin1String("enter"))
            QTest::keyClick(calendar->findChild<QTableView *>(), Qt::Key_Return);
        else if (how == QLatin1String("cancel"))
            picker->findChild<QPushButton *>(QStringLiteral("cancelBtn"))->click();
        else
            QTest::keyClick(picker, Qt::Key_Escape);
    });
    // pickInto returns only once the picker has closed, and its result says whether a date was
    // taken.
    QCOMPARE(DatePickerDialog::pickInto(box, &owner), picked);
    QCOMPARE(box->text(), text);
    // The focus moves on after a pick and stays put after a cancel.
    QCOMPARE(owner.focusWidget(), picked ? next : box);
}

void TestDatePicker::statusListReadOnce()
{
    // The inner block destroys the form and the connection before `folders` goes out of scope, so
    // the database is closed while its folder still exists.
    TestFolders folders;
    createOrderDatabase(orderDatabasePath(folders.home()));
    {
        Connection db = openOrderDatabase(folders.home());
        // tb_ddztb is emptied first, so its rows are exactly the one status inserted next,
        // whatever createOrderDatabase put there.
        OrderRows::exec(db, QStringLiteral("delete from tb_ddztb"));
        OrderRows::exec(db, QStringLiteral("insert into tb_ddztb (ddzt) values ('交易成功')"));
        OrderStatusWindow form(db);
        QCOMPARE(form.windowTitle(), QStringLiteral("供应商档案维护"));
        // Constructing the form does not read the list; the query stays closed until the first
        // show.
        QVERIFY(!form.query()->isOpen());

        form.show();
        QCOMPARE(form.query()->rowCount(), 1);
        QCOMPARE(form.query()->value(0, 0).toString(), QStringLiteral("交易成功"));

        // Statuses added later do not reach the list while the program runs.
        OrderRows::exec(db, QStringLiteral("insert into tb_ddztb (ddzt) values ('交易关闭')"));
        // Hiding and showing again does not re-read: the row count stays 1 though the table now
        // holds 2 rows.
        form.hide();
        form.show();
        QCOMPARE(form.query()->rowCount(), 1);
    }
}

QTEST_MAIN(TestDatePicker)
#include "test_datepicker.moc"
