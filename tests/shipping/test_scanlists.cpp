/*
 * Drives the shipping window through its scan boxes, list menu, query tabs, numbering increment,
 * scan-and-ship and barcode check, then checks what each action left behind: database rows, the
 * site's submissions, the prompter's texts, the beep count and the red refusal line beside a box.
 * The fixture's server is started once for the whole case. Each test runs between the fixture's
 * setUp and tearDown, with a freshly shown window and a beep hook that counts into m_beeps. Codes
 * go in through scan(), which brings the box's tab forward and types the code and Enter.
 * RealBoxesWatched puts real message boxes in place where a test must show that no box took the
 * keyboard.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "barcodecheckcontroller.h"
#include "barcodecheckpanel.h"
#include "clock.h"
#include "datagrid.h"
#include "dataset.h"
#include "fixtureserver.h"
#include "groupnumberingjob.h"
#include "helpers.h"
#include "intervals.h"
#include "mainwindowfixture.h"
#include "marketplace.h"
#include "messageboxprompter.h"
#include "orderdatamodule.h"
#include "orderrows.h"
#include "programsettings.h"
#include "query.h"
#include "scanlistcontroller.h"
#include "scanlistpanel.h"
#include "scriptedprompter.h"
#include "shippingdata.h"
#include "shippingfixture.h"
#include "shippinglistpanel.h"
#include "shippingsite.h"
#include "shippingwindow.h"
#include "sqlvalue.h"
#include "testwaits.h"
#include "waitwindow.h"

using Rows = QList<QStringList>;

namespace {

const QDate today = ShippingFixture::today;
const QString shop = ShippingFixture::shop;
// addRow writes this into dcjrq of every order unless the caller's map gives dcjrq itself, as
// queryTabsFindTheirRows does to leave one Q1 row out of its query.
const QString dealt = QStringLiteral("2013-05-20 00:00:00");

// The real message boxes for one test: any box shown is recorded and closed, so a box that took
// the keyboard fails the test instead of hanging it.
class RealBoxesWatched {
public:
    // Installs the message-box prompter and polls every 20 ms for an active modal message box.
    // Each box found has its text appended to seen and is rejected, so a test compares seen with
    // an empty list to show that no box was raised.
    RealBoxesWatched()
    {
        Prompter::install(&m_boxes);
        QObject::connect(&m_watcher, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                seen << box->text();
                box->reject();
            }
        });
        m_watcher.start(20);
    }
    // Installs nullptr in place of m_boxes before that member is destroyed, so the prompter
    // installed in the constructor does not outlive the object.
    ~RealBoxesWatched() { Prompter::install(nullptr); }
    // Texts of the boxes the timer closed, in the order they were caught.
    QStringList seen;

private:
    MessageBoxPrompter m_boxes;
    // Fires only while events are processed, for example inside a modal box's own loop or during
    // TestWaits::runQueuedWork, so a box is caught there and not at the moment it is raised.
    QTimer m_watcher;
};

} // namespace

// m_shipping lives for the whole case and m_site points into it from initTestCase to
// cleanupTestCase. m_fixture, m_data and m_window are set in init and cleared in cleanup, so they
// hold only inside a test.
class TestScanLists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void scansTypedBackToBack();
    void listMenu();
    void cellClickLoadsTheNumbersRows();
    void queryTabsCheckInOrder();
    void queryTabsFindTheirRows();
    void mergeEditsTakeDigitsOnly();
    void dateButtonFollowsTheFocus();
    void datePickerWritesTheDate();
    void stoppedNumberingChangesNothing();
    void numberingLandsWholeOrNotAtAll();
    void scanAndShipShipsAtOnce();
    void scanAndShipWithoutShippingListsTheNumber();
    void barcodeCheckShipsTheCheckedRows();
    void barcodeRefusalsAndLeftovers();
    void barcodeRefusedShipmentKeepsTheCheck();
    void scansDuringARunAreDropped();
    void barcodeBurstKeepsTheKeyboard();
    void scanRefusalsStayInTheBox_data();
    void scanRefusalsStayInTheBox();

private:
    // These three forward to the fixture, so every query and prompt check in a test reads the same
    // database and prompter the window uses.
    Connection db() const { return m_shipping.db(); }
    ScriptedPrompter *prompter() const { return m_shipping.prompter(); }
    DataSet &shippingList() const { return m_shipping.shippingList(); }
    // An order row of a merge group, dealt on the same day; the number is 14 characters for
    // a first row.
    void addRow(const QString &ddh, qint64 hbxh, const QVariantMap &more = {});
    // Tests call this after addRow wherever the shipping list must show the new rows before the
    // next step.
    void loadList() { m_shipping.loadList(); }
    // The value of one column of the order with number ddh, as the fixture reads it from the
    // database, so a test sees what was written and not what a grid shows.
    QString field(const QString &ddh, const char *name) const
    {
        return m_shipping.field(ddh, name);
    }
    QStringList listed() const;
    // A code scanned into the box: the packer has put the keyboard there.
    void scan(QLineEdit *edit, const QString &code)
    {
        // Each scan goes to m_window, which is made the active window here when it is not already.
        if (QApplication::activeWindow() != m_window)
            QApplication::setActiveWindow(m_window);
        // The box's tab in front, as the packer sees it.
        for (QTabWidget *tabs :
             {m_window->listPanel().lowerTabs(), m_window->listPanel().browserTabs()}) {
            // A tab is changed only when it holds the edit and is not already current.
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->widget(i)->isAncestorOf(edit) && tabs->currentIndex() != i)
                    tabs->setCurrentIndex(i);
            }
        }
        // The first page is brought forward before focusing, so the edit can be seen when its keys
        // arrive.
        m_window->pages()->setCurrentIndex(0);
        edit->setFocus();
        // keyClicks sends every character with no pause on the program's clock, the pace of a
        // scanner, and the Enter after them ends the burst as one scan.
        QTest::keyClicks(edit, code);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Searches the list menu's actions by object name and returns nullptr when no action has that
    // name.
    QAction *menuItem(const char *name) const;
    // The red line beside a scan box: its text while shown (on its tab), else empty.
    QString refusal(QLineEdit *edit) const
    {
        // The line is found by the box's object name with "Refusal" appended, so every box passed
        // here needs an object name. A missing line stops the whole run through qFatal instead of
        // failing one test.
        auto *line = m_window->findChild<QLabel *>(edit->objectName() + QStringLiteral("Refusal"));
        if (!line)
            qFatal("no red line beside %s", qPrintable(edit->objectName()));
        // A hidden line counts as no refusal, even if it still holds the text of an earlier one.
        return line->isHidden() ? QString() : line->text();
    }

    // Set back to zero in init and raised by the beep hook, so each test counts only its own
    // beeps.
    int m_beeps = 0;
    ShippingFixture m_shipping;
    ShippingSite *m_site = nullptr;
    MainWindowFixture *m_fixture = nullptr;
    ShippingData *m_data = nullptr;
    ShippingWindow *m_window = nullptr;
};

// Runs once before any test: installs the job windows and starts the fixture's server. If the
// server does not start, the QVERIFY fails the case before any test runs.
void TestScanLists::initTestCase()
{
    JobWindows::install();
    QVERIFY(m_shipping.startServer());
    // Kept for the whole case so tests can set scenarios and read submissions on the same site the
    // window posts to.
    m_site = &m_shipping.site();
}

void TestScanLists::cleanupTestCase()
{
    m_site = nullptr;
    m_shipping.stopServer();
}

// The window from showWindow is made active so scans and focus checks reach it from the first key
// on.
void TestScanLists::init()
{
    m_shipping.setUp();
    m_fixture = &m_shipping.main();
    m_data = &m_shipping.data();
    m_window = m_shipping.showWindow();
    QApplication::setActiveWindow(m_window);
    m_beeps = 0;
    // The hook replaces the key beep for the test, so refusals are counted in m_beeps instead of
    // being sounded.
    setKeyBeep([this] { ++m_beeps; });
}

// The beep hook is cleared before tearDown, and the three pointers, which only borrow from
// m_shipping, are reset.
void TestScanLists::cleanup()
{
    setKeyBeep({});
    m_window = nullptr;
    m_fixture = nullptr;
    m_data = nullptr;
    m_shipping.tearDown();
}

// Starts from the fixed deal time and then copies the caller's values over it, so a key in more,
// dcjrq included, replaces the default before the order reaches addOrder.
void TestScanLists::addRow(const QString &ddh, qint64 hbxh, const QVariantMap &more)
{
    QVariantMap values = {{QStringLiteral("dcjrq"), dealt}};
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        values.insert(it.key(), it.value());
    m_shipping.addOrder(ddh, hbxh, values);
}

// Reads kddh from tb_kddhb in iid order, that is the scanned numbers as stored and in the order
// they were taken. An empty table gives an empty list.
QStringList TestScanLists::listed() const
{
    Query q(db());
    q.setSql(QStringLiteral("select kddh from tb_kddhb order by iid"));
    q.exec();
    QStringList numbers;
    while (q.next())
        numbers << q.value(0).toString();
    return numbers;
}

QAction *TestScanLists::menuItem(const char *name) const
{
    for (QAction *action : m_window->scanPanel().listMenu()->actions()) {
        if (action->objectName() == QLatin1String(name))
            return action;
    }
    return nullptr;
}

// The fourth code repeats the first, and only three numbers are expected in the list, so a
// repeated scan is not listed a second time and raises no prompt.
void TestScanLists::scansTypedBackToBack()
{
    QLineEdit *edit = m_window->scanPanel().scanEdit();
    edit->setFocus();
    // As a scanner sends them: no events processed between the codes.
    const QString odd = QStringLiteral("A'1%_\"");
    for (const QString &code : {odd, QStringLiteral("B2"), QStringLiteral("C3"), odd})
        scan(edit, code);
    QCOMPARE(listed(), (QStringList{odd, "B2", "C3"}));
    QVERIFY(prompter()->texts().isEmpty());
    QVERIFY(edit->text().isEmpty());
    const DataSet &scannedNumbers = *m_data->scannedNumbers();
    QCOMPARE(scannedNumbers.rowCount(), 3);
    // The number list's current row follows the last number listed, index 2 of the three.
    QCOMPARE(scannedNumbers.currentRow(), 2);
    // A LIKE pattern would take "A_1%" for the odd number; it is compared as itself.
    scan(edit, QStringLiteral("Ax1%y\""));
    QCOMPARE(listed().size(), 4);

    // An empty scan is refused beside the box; the next one is listed and takes the line away.
    QTest::keyClick(edit, Qt::Key_Enter);
    QVERIFY(prompter()->texts().isEmpty());
    QCOMPARE(refusal(edit), QStringLiteral("快递单号不能为空！"));
    // The refusal is shown beside the box and heard once, with no prompt and the keyboard kept in
    // the edit.
    QCOMPARE(m_beeps, 1);
    QCOMPARE(listed().size(), 4);
    QCOMPARE(QApplication::focusWidget(), edit);
    scan(edit, QStringLiteral("D4"));
    QCOMPARE(listed().size(), 5);
    QCOMPARE(refusal(edit), QString());
}

// Every menu action is looked up by its object name, and the names are used as they stand.
void TestScanLists::listMenu()
{
    // Nothing to delete or mark: no question.
    menuItem("N1")->trigger();
    menuItem("N6")->trigger();
    QVERIFY(prompter()->texts().isEmpty());
    // Clearing asks even an empty list.
    prompter()->answer(true);
    menuItem("MenuItem7")->trigger();
    QCOMPARE(prompter()->texts(), (QStringList{"您确定要清除吗？", "数据清除成功！"}));
    prompter()->forget();

    // Group 1 has a first row and an item row sharing W1, group 2's row is already marked shipped,
    // and group 3's W3 is never scanned. The scan of W9 matches no order but is still listed, as
    // the list after the delete shows.
    addRow(QStringLiteral("10000000000001"), 1, {{QStringLiteral("kddh"), QStringLiteral("W1")}});
    addRow(QStringLiteral("10000000000001_2"), 1, {{QStringLiteral("kddh"), QStringLiteral("W1")}});
    addRow(QStringLiteral("10000000000002"), 2,
           {{QStringLiteral("kddh"), QStringLiteral("W2")},
            {QStringLiteral("sffh"), QStringLiteral("是")}});
    addRow(QStringLiteral("10000000000003"), 3, {{QStringLiteral("kddh"), QStringLiteral("W3")}});
    for (const char *code : {"W1", "W2", "W9"})
        scan(m_window->scanPanel().scanEdit(), QString::fromLatin1(code));
    loadList();

    // No keeps everything.
    menuItem("N6")->trigger();
    // No answer has been queued since forget(), so this first question gets a No, and sfth stays
    // at 0.
    QCOMPARE(field(QStringLiteral("10000000000001"), "sfth"), QStringLiteral("0"));
    prompter()->answer(true);
    menuItem("N6")->trigger();
    QCOMPARE(prompter()->texts().last(), QStringLiteral("您确定要把列表中的数据设置为屯货吗？"));
    // With Yes, every order whose number is in the list gets sfth 1: both W1 rows and also the W2
    // row already marked shipped. W3 is not listed and keeps 0.
    for (const char *ddh : {"10000000000001", "10000000000001_2", "10000000000002"})
        QCOMPARE(field(QString::fromLatin1(ddh), "sfth"), QStringLiteral("1"));
    QCOMPARE(field(QStringLiteral("10000000000003"), "sfth"), QStringLiteral("0"));
    QCOMPARE(shippingList().value(0, QStringLiteral("sfth")).toBool(), true);
    // After the marking, the shipping list shows the new sfth and the number list's current row is
    // back at the first row.
    QCOMPARE(m_data->scannedNumbers()->currentRow(), 0);

    // Delete the current one.
    m_data->scannedNumbers()->setCurrentRow(1);
    prompter()->forget();
    prompter()->answer(true);
    menuItem("N1")->trigger();
    QCOMPARE(prompter()->texts(), QStringList{QStringLiteral("您确定要删除选中的快递单号吗？")});
    QCOMPARE(listed(), (QStringList{"W1", "W9"}));
}

void TestScanLists::cellClickLoadsTheNumbersRows()
{
    // K1's item row is inserted after K2's order. Scanning K2 and then K1 puts K1 in row 1 of the
    // number list.
    addRow(QStringLiteral("11000000000001"), 1, {{QStringLiteral("kddh"), QStringLiteral("K1")}});
    addRow(QStringLiteral("11000000000002"), 2, {{QStringLiteral("kddh"), QStringLiteral("K2")}});
    addRow(QStringLiteral("11000000000001_2"), 1, {{QStringLiteral("kddh"), QStringLiteral("K1")}});
    scan(m_window->scanPanel().scanEdit(), QStringLiteral("K2"));
    scan(m_window->scanPanel().scanEdit(), QStringLiteral("K1"));
    QTableView *view = m_window->scanPanel().numberList()->view();
    const int kddh = m_data->scannedNumbers()->fieldIndex(QStringLiteral("kddh"));
    // Clicking the kddh cell of row 1 loads both K1 rows into the shipping list, the first row
    // before its item row.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(1, kddh)).center());
    QCOMPARE(shippingList().rowCount(), 2);
    QCOMPARE(shippingList().value(0, QStringLiteral("ddh")).toString(),
             QStringLiteral("11000000000001"));
    QCOMPARE(shippingList().value(1, QStringLiteral("ddh")).toString(),
             QStringLiteral("11000000000001_2"));
}

void TestScanLists::queryTabsCheckInOrder()
{
    // Drops earlier texts, clicks the button by object name and returns the first text shown, or
    // an empty string when nothing was shown.
    const auto query = [this](const char *button) {
        prompter()->forget();
        m_window->findChild<QPushButton *>(QString::fromLatin1(button))->click();
        return prompter()->texts().value(0);
    };
    // editrq1 to editrq4 are cleared, so each check can fail in turn: start date, then end date,
    // then the number. Each failing check also moves the keyboard to its edit.
    for (int i = 0; i < 4; ++i)
        m_window->findChild<QLineEdit *>(QStringLiteral("editrq%1").arg(i + 1))->clear();
    QCOMPARE(query("spSkinButton13"), QStringLiteral("成交开始日期不能为空！"));
    QCOMPARE(QApplication::focusWidget(),
             m_window->scanPanel().dateEdit(ScanListPanel::NumberedFrom));
    m_window->scanPanel()
        .dateEdit(ScanListPanel::NumberedFrom)
        ->setText(QStringLiteral("2013-05-01"));
    QCOMPARE(query("spSkinButton13"), QStringLiteral("成交结束日期不能为空！"));
    QCOMPARE(QApplication::focusWidget(),
             m_window->scanPanel().dateEdit(ScanListPanel::NumberedTo));
    m_window->scanPanel()
        .dateEdit(ScanListPanel::NumberedTo)
        ->setText(QStringLiteral("2013-05-28"));
    QCOMPARE(query("spSkinButton13"), QStringLiteral("快递单号不能为空！"));
    QCOMPARE(QApplication::focusWidget(), m_window->scanPanel().numberedWaybill());
    m_window->scanPanel().numberedWaybill()->setText(QStringLiteral("NONE"));
    QCOMPARE(query("spSkinButton13"), QStringLiteral("没有查询到您需要的数据！"));
    // A query that finds nothing says so and leaves the shipping list open.
    QVERIFY(shippingList().isOpen());

    // The second query button runs the same date checks on its own pair of edits, with a merge
    // number in place of the waybill number.
    QCOMPARE(query("spSkinButton17"), QStringLiteral("成交开始日期不能为空！"));
    QCOMPARE(QApplication::focusWidget(),
             m_window->scanPanel().dateEdit(ScanListPanel::UnnumberedFrom));
    m_window->scanPanel()
        .dateEdit(ScanListPanel::UnnumberedFrom)
        ->setText(QStringLiteral("2013-05-01"));
    QCOMPARE(query("spSkinButton17"), QStringLiteral("成交结束日期不能为空！"));
    m_window->scanPanel()
        .dateEdit(ScanListPanel::UnnumberedTo)
        ->setText(QStringLiteral("2013-05-28"));
    // Merge number 0 is no merge number.
    m_window->scanPanel().unnumberedGroup()->setText(QStringLiteral("0"));
    QCOMPARE(query("spSkinButton17"), QStringLiteral("智能序号不能为空！"));
    QCOMPARE(QApplication::focusWidget(), m_window->scanPanel().unnumberedGroup());
    m_window->scanPanel().unnumberedGroup()->setText(QStringLiteral("42"));
    QCOMPARE(query("spSkinButton17"), QStringLiteral("没有您需要查询的数据"));

    // Bad input: a failure box, the list left alone.
    m_window->scanPanel().dateEdit(ScanListPanel::UnnumberedTo)->setText(QStringLiteral("昨天"));
    prompter()->forget();
    m_window->button(ShippingControl::QueryUnnumbered)->click();
    QCOMPARE(prompter()->texts(ScriptedPrompter::Shown::Failure).size(), 1);
    m_window->scanPanel()
        .dateEdit(ScanListPanel::UnnumberedTo)
        ->setText(QStringLiteral("2013-05-28"));
    // An eleven-digit merge number is likewise one failure box.
    m_window->scanPanel().unnumberedGroup()->setText(QStringLiteral("99999999999"));
    prompter()->forget();
    m_window->button(ShippingControl::QueryUnnumbered)->click();
    QCOMPARE(prompter()->texts(ScriptedPrompter::Shown::Failure).size(), 1);
}

void TestScanLists::queryTabsFindTheirRows()
{
    // Six rows: group 3's first row and item row with Q1, group 4's rows with Q1 at the fixed deal
    // time, Q1 at an earlier deal time, no number, and Q9.
    addRow(QStringLiteral("30000000000001"), 3, {{QStringLiteral("kddh"), QStringLiteral("Q1")}});
    addRow(QStringLiteral("30000000000001_2"), 3, {{QStringLiteral("kddh"), QStringLiteral("Q1")}});
    addRow(QStringLiteral("30000000000002"), 4, {{QStringLiteral("kddh"), QStringLiteral("Q1")}});
    addRow(QStringLiteral("30000000000003"), 4,
           {{QStringLiteral("kddh"), QStringLiteral("Q1")},
            {QStringLiteral("dcjrq"), QStringLiteral("2012-01-01 00:00:00")}});
    addRow(QStringLiteral("30000000000004"), 4);
    addRow(QStringLiteral("30000000000005"), 4, {{QStringLiteral("kddh"), QStringLiteral("Q9")}});
    const auto shown = [this] {
        QStringList ddhs;
        for (int row = 0; row < shippingList().rowCount(); ++row)
            ddhs << shippingList().value(row, QStringLiteral("ddh")).toString();
        return ddhs;
    };
    m_window->scanPanel().numberedWaybill()->setText(QStringLiteral("Q1"));
    // Enter in the number edit queries, as a scan ends.
    QTest::keyClick(m_window->scanPanel().numberedWaybill(), Qt::Key_Return);
    // Of all the rows carrying Q1, only 30000000000001 and 30000000000002 are expected; the item
    // row and the row dealt earlier are left out.
    QCOMPARE(shown(), (QStringList{"30000000000001", "30000000000002"}));
    // Adding merge number 4 narrows the query to group 4's row.
    m_window->scanPanel().numberedGroup()->setText(QStringLiteral("4"));
    m_window->button(ShippingControl::QueryNumbered)->click();
    QCOMPARE(shown(), QStringList{"30000000000002"});
    // "此序号淘宝发货" starts the general run over them: its question comes, No ends it.
    m_window->button(ShippingControl::ShipNumbered)->click();
    QCOMPARE(prompter()->texts().size(), 1);
    QVERIFY(
        prompter()->texts().constFirst().startsWith(QStringLiteral("您确定要进行批量发货吗？")));
    // No answer was queued, so the question gets a No and the site receives nothing.
    QVERIFY(m_site->submissions().isEmpty());
    prompter()->forget();

    m_window->scanPanel().unnumberedGroup()->setText(QStringLiteral("4"));
    m_window->button(ShippingControl::QueryUnnumbered)->click();
    // The unnumbered query for group 4 finds only the row without a number, and it shows no text
    // on success.
    QCOMPARE(shown(), QStringList{"30000000000004"});
    QVERIFY(prompter()->texts().isEmpty());
}

void TestScanLists::mergeEditsTakeDigitsOnly()
{
    // The same typing is checked in the two query-tab merge edits and in the check panel's merge
    // edit.
    for (QLineEdit *edit :
         {m_window->scanPanel().numberedGroup(), m_window->scanPanel().unnumberedGroup(),
          m_window->checkPanel().groupEdit()}) {
        edit->setFocus();
        // Typed by hand, a good while between the keys.
        for (const QChar c : QStringLiteral("1a2 -3")) {
            // Keys 100 ms apart on the program's clock are a person's typing, so they go to the
            // focused edit and not to a scan.
            Clock::advance(100);
            QTest::keyClick(edit, c.toLatin1());
        }
        Clock::advance(Intervals::current().scanHold);
        // Typed keys reach the edit only after the clock has passed the hold and the station no
        // longer holds them, so the text is compared only after that.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->station().holdsKeys(), TestWaits::eventMs);
        // From "1a2 -3", the letter, the space and the minus sign are dropped, leaving the three
        // digits.
        QCOMPARE(edit->text(), QStringLiteral("123"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QStringLiteral("12"));
    }
    // Enter in the query tabs' merge edits starts nothing.
    QTest::keyClick(m_window->scanPanel().unnumberedGroup(), Qt::Key_Return);
    QVERIFY(prompter()->texts().isEmpty());
}

void TestScanLists::dateButtonFollowsTheFocus()
{
    // The picker starts hidden. It shows when its date edit on tab 2 gets the keyboard and stays
    // up while the picker itself has focus.
    QVERIFY(m_window->scanPanel().datePicker(ScanListPanel::NumberedFrom)->isHidden());
    m_window->listPanel().lowerTabs()->setCurrentIndex(2);
    m_window->scanPanel().dateEdit(ScanListPanel::NumberedFrom)->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(
        m_window->scanPanel().datePicker(ScanListPanel::NumberedFrom)->isVisible(),
        TestWaits::eventMs);
    m_window->scanPanel().datePicker(ScanListPanel::NumberedFrom)->setFocus();
    QVERIFY(m_window->scanPanel().datePicker(ScanListPanel::NumberedFrom)->isVisible());
    m_window->scanPanel().numberedGroup()->setFocus();
    // Focus leaving for another edit hides the picker again. The QTRY waits because the change
    // comes through queued events.
    QTRY_VERIFY_WITH_TIMEOUT(
        m_window->scanPanel().datePicker(ScanListPanel::NumberedFrom)->isHidden(),
        TestWaits::eventMs);
}

void TestScanLists::datePickerWritesTheDate()
{
    m_window->listPanel().lowerTabs()->setCurrentIndex(3);
    m_window->scanPanel()
        .dateEdit(ScanListPanel::UnnumberedFrom)
        ->setText(QStringLiteral("2000-01-01"));
    m_window->scanPanel().dateEdit(ScanListPanel::UnnumberedFrom)->setFocus();
    // Schedules a timer 50 ms ahead that finds the picker as the active modal dialog and accepts
    // or rejects it. It must be set before click(), because the click opens the modal dialog and
    // returns only after it closes.
    const auto answerPicker = [](bool confirm) {
        QTimer::singleShot(50, [confirm] {
            auto *picker = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(picker);
            if (confirm)
                picker->accept();
            else
                picker->reject();
        });
    };
    // Cancel keeps the text.
    answerPicker(false);
    m_window->scanPanel().datePicker(ScanListPanel::UnnumberedFrom)->click();
    QCOMPARE(m_window->scanPanel().dateEdit(ScanListPanel::UnnumberedFrom)->text(),
             QStringLiteral("2000-01-01"));
    QVERIFY(m_window->scanPanel().datePicker(ScanListPanel::UnnumberedFrom)->isHidden());
    // OK writes the picked day (the picker opens on today) and moves on to the end date.
    answerPicker(true);
    m_window->scanPanel().datePicker(ScanListPanel::UnnumberedFrom)->click();
    QCOMPARE(m_window->scanPanel().dateEdit(ScanListPanel::UnnumberedFrom)->text(),
             today.toString(QStringLiteral("yyyy-MM-dd")));
    // After OK the keyboard goes on to the UnnumberedTo date edit.
    QCOMPARE(m_window->focusWidget(), m_window->scanPanel().dateEdit(ScanListPanel::UnnumberedTo));
    // The picker is hidden again whether it was accepted or cancelled.
    QVERIFY(m_window->scanPanel().datePicker(ScanListPanel::UnnumberedFrom)->isHidden());
}

// The increment writes off the window's thread: the click returns while the numbers wait for
// the database, the window's commands wait meanwhile, and "停止" on the wait window leaves every
// order as it was and says so.
void TestScanLists::stoppedNumberingChangesNothing()
{
    addRow(QStringLiteral("22000000000001"), 1);
    addRow(QStringLiteral("22000000000002"), 2);
    loadList();
    // databaseBusy is set to the test's event wait, and a second connection takes the write lock
    // with begin immediate, so the job cannot write while the test clicks and stops.
    Intervals::current().databaseBusy = TestWaits::eventMs;
    const Connection other = Connection::open(db().path());
    Query lock(other);
    lock.setSql(QStringLiteral("begin immediate"));
    lock.exec();
    m_window->scanPanel().incrementStart()->setText(QStringLiteral("X0001"));
    m_window->button(ShippingControl::IncrementNumbers)->click();
    // Back at once, the numbers waiting on their thread.
    QVERIFY(GroupNumberingJob::running());
    // The increment button is disabled while the job runs and enabled again once it has ended.
    QVERIFY(!m_window->button(ShippingControl::IncrementNumbers)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(visibleWaitWindow(), TestWaits::eventMs);
    // The stop button is taken from the wait window the job shows.
    QPushButton *stop = visibleWaitWindow()->stopButton();
    QVERIFY(stop->isVisible());
    stop->click();
    Query end(other);
    // The rollback releases the lock after the stop. The job then ends having written nothing,
    // which the zero count of numbered orders below shows.
    end.setSql(QStringLiteral("rollback"));
    end.exec();
    QTRY_VERIFY_WITH_TIMEOUT(!GroupNumberingJob::running(), TestWaits::eventMs);
    // Restored once the job has ended, so the tests that follow run with the default intervals.
    Intervals::restoreDefaults();
    QVERIFY(!visibleWaitWindow());
    QCOMPARE(prompter()->texts(),
             QStringList{QStringLiteral("递增已停止，列表里的订单一条也没有改。")});
    QCOMPARE(OrderRows::scalar(db(), QStringLiteral("select count(*) from tb_ddb where kddh<>''"))
                 .toInt(),
             0);
    // The start number is left in its edit, ready for the next try.
    QCOMPARE(m_window->scanPanel().incrementStart()->text(), QStringLiteral("X0001"));
    QVERIFY(m_window->button(ShippingControl::IncrementNumbers)->isEnabled());
}

void TestScanLists::numberingLandsWholeOrNotAtAll()
{
    // A database failure at the second group stands for the program ended half-way.
    addRow(QStringLiteral("22000000000001"), 1);
    addRow(QStringLiteral("22000000000002"), 2);
    addRow(QStringLiteral("22000000000003"), 3);
    // From X0001, groups 1, 2 and 3 would get X0001, X0002 and X0003. The trigger aborts the
    // update to X0002, and a zero count of numbered orders afterwards means group 1's X0001 was
    // not kept either.
    OrderRows::exec(db(), QStringLiteral("create trigger stop_numbering before update of kddh on "
                                         "tb_ddb when new.kddh='X0002' begin select "
                                         "raise(abort,'stopped'); end"));
    loadList();
    m_window->scanPanel().incrementStart()->setText(QStringLiteral("X0001"));
    m_window->button(ShippingControl::IncrementNumbers)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!GroupNumberingJob::running(), TestWaits::eventMs);
    QCOMPARE(prompter()->texts(ScriptedPrompter::Shown::Failure).size(), 1);
    // The box says what was not done.
    QVERIFY(prompter()
                ->texts(ScriptedPrompter::Shown::Failure)
                .first()
                .startsWith(QStringLiteral("快递单号没有递增写入：列表里的订单一条也没有改。")));
    QCOMPARE(OrderRows::scalar(db(), QStringLiteral("select count(*) from tb_ddb where kddh<>''"))
                 .toInt(),
             0);

    // The barcode check: the group's numbers are not taken off when the new one fails.
    OrderRows::exec(db(), QStringLiteral("update tb_ddb set kddh='OLD'"));
    OrderRows::exec(db(), QStringLiteral("drop trigger stop_numbering"));
    OrderRows::exec(db(), QStringLiteral("create trigger stop_numbering before update of kddh on "
                                         "tb_ddb when new.kddh='P9' begin select "
                                         "raise(abort,'stopped'); end"));
    // Group 2 is loaded into the check panel and its first row checked with checkRow, not by a
    // barcode.
    scan(m_window->checkPanel().groupEdit(), QStringLiteral("2"));
    m_data->checkGroup()->first();
    m_window->barcodeCheck().checkRow();
    prompter()->forget();
    scan(m_window->checkPanel().waybillEdit(), QStringLiteral("P9"));
    // The failed write gives one failure box, leaves OLD in place and posts nothing to the site.
    QCOMPARE(prompter()->texts(ScriptedPrompter::Shown::Failure).size(), 1);
    QCOMPARE(field(QStringLiteral("22000000000002"), "kddh"), QStringLiteral("OLD"));
    QVERIFY(m_site->submissions().isEmpty());
}

void TestScanLists::scanAndShipShipsAtOnce()
{
    const QString ddh = QStringLiteral("40000000000001");
    addRow(ddh, 8);
    addRow(ddh + QStringLiteral("_2"), 8);
    m_window->listPanel().modeButton(ShippingMode::Online)->setChecked(true);
    m_window->scanPanel().scanAndShipEdit()->setFocus();
    // In online mode, a code scanned with no merge number in the unnumbered edit is refused beside
    // the box with no prompt, and no order gets the code.
    scan(m_window->scanPanel().scanAndShipEdit(), QStringLiteral("NOGROUP"));
    QVERIFY(prompter()->texts().isEmpty());
    QCOMPARE(refusal(m_window->scanPanel().scanAndShipEdit()),
             QStringLiteral("智能序号不能为空！"));
    QCOMPARE(QApplication::focusWidget(), m_window->scanPanel().scanAndShipEdit());
    QCOMPARE(field(ddh, "kddh"), QString());

    m_window->scanPanel().unnumberedGroup()->setText(QStringLiteral("8"));
    prompter()->answer(true);
    // The refused text is selected: the next scan replaces it.
    scan(m_window->scanPanel().scanAndShipEdit(), QStringLiteral("SC0001"));
    QCOMPARE(refusal(m_window->scanPanel().scanAndShipEdit()), QString());
    // With merge number 8 and a Yes queued, the code is written to both rows of the group.
    QCOMPARE(field(ddh, "kddh"), QStringLiteral("SC0001"));
    QCOMPARE(field(ddh + QStringLiteral("_2"), "kddh"), QStringLiteral("SC0001"));
    // The item row was shipped with its order: the run posts the order once.
    QCOMPARE(m_site->submittedTradeIds(), QStringList{ddh});
    QCOMPARE(m_site->submissions().constFirst().fields.value(QStringLiteral("mailNo")),
             QStringLiteral("SC0001"));
    // The order is marked shipped, and the code is not kept in the scanned-number list, so
    // tb_kddhb stays empty.
    QCOMPARE(field(ddh, "sffh"), QStringLiteral("是"));
    QVERIFY(listed().isEmpty());
    // The edit is emptied after a scan that was shipped.
    QVERIFY(m_window->scanPanel().scanAndShipEdit()->text().isEmpty());
}

void TestScanLists::scanAndShipWithoutShippingListsTheNumber()
{
    const QString ddh = QStringLiteral("41000000000001");
    addRow(ddh, 9);
    addRow(QStringLiteral("41000000000002"), 10,
           {{QStringLiteral("kddh"), QStringLiteral("KEEP")}});
    m_window->listPanel().modeButton(ShippingMode::Online)->setChecked(true);
    // With listOnlyBox checked, the code is written to the group and listed, but nothing is
    // posted.
    m_window->scanPanel().listOnlyBox()->setChecked(true);
    m_window->scanPanel().unnumberedGroup()->setText(QStringLiteral("9"));
    scan(m_window->scanPanel().scanAndShipEdit(), QStringLiteral("LATER1"));
    QCOMPARE(field(ddh, "kddh"), QStringLiteral("LATER1"));
    QCOMPARE(listed(), QStringList{"LATER1"});
    QVERIFY(m_site->submissions().isEmpty());
    // The shipping list shows the one row that took the number.
    QCOMPARE(shippingList().rowCount(), 1);
    QVERIFY(m_window->scanPanel().scanAndShipEdit()->text().isEmpty());

    // A group that already has a number keeps it; the list shows no row for the new one.
    m_window->scanPanel().unnumberedGroup()->setText(QStringLiteral("10"));
    scan(m_window->scanPanel().scanAndShipEdit(), QStringLiteral("LATER2"));
    QCOMPARE(field(QStringLiteral("41000000000002"), "kddh"), QStringLiteral("KEEP"));
    QCOMPARE(listed(), (QStringList{"LATER1", "LATER2"}));
    // Group 10 keeps KEEP, LATER2 is still listed, and the shipping list shows no row, since no
    // order carries LATER2.
    QCOMPARE(shippingList().rowCount(), 0);

    // "查询发货" ships what was listed.
    prompter()->defaultAnswer = true;
    m_window->button(ShippingControl::ShipScanned)->click();
    QCOMPARE(m_site->submittedTradeIds(), QStringList{ddh});
}

void TestScanLists::barcodeCheckShipsTheCheckedRows()
{
    const QString ddh = QStringLiteral("50000000000001");
    addRow(ddh, 12, {{QStringLiteral("cpxhgg"), QStringLiteral("BC-1")}});
    addRow(ddh + QStringLiteral("_2"), 12, {{QStringLiteral("cpxhgg"), QStringLiteral("BC-2")}});
    addRow(ddh + QStringLiteral("_3"), 12, {{QStringLiteral("cpxhgg"), QStringLiteral("BC-3")}});
    m_window->listPanel().modeButton(ShippingMode::Online)->setChecked(true);
    m_window->checkPanel().groupEdit()->setFocus();
    scan(m_window->checkPanel().groupEdit(), QStringLiteral("12"));
    // The merge scan loads all three rows of group 12 into the check.
    QCOMPARE(m_data->checkGroup()->rowCount(), 3);
    // The copies keep the rows' own keys.
    QCOMPARE(OrderRows::scalar(db(), QStringLiteral("select count(*) from tb_ddbq q join tb_ddb d "
                                                    "on d.iid=q.iid and d.ddh=q.ddh"))
                 .toInt(),
             3);
    scan(m_window->checkPanel().barcodeEdit(), QStringLiteral("BC-1"));
    scan(m_window->checkPanel().barcodeEdit(), QStringLiteral("BC-2"));
    // Each accepted barcode adds a checked row and empties the edit.
    QCOMPARE(m_data->checkedGoods()->rowCount(), 2);
    QVERIFY(m_window->checkPanel().barcodeEdit()->text().isEmpty());

    prompter()->answer(true);
    scan(m_window->checkPanel().waybillEdit(), QStringLiteral("PARCEL1"));
    // The waybill scan posts the order once, and its unchecked third row is not posted.
    QCOMPARE(m_site->submittedTradeIds(), QStringList{ddh});
    QVERIFY(!m_site->submittedTradeIds().contains(ddh + QStringLiteral("_3")));
    QCOMPARE(m_site->submissions().constFirst().fields.value(QStringLiteral("mailNo")),
             QStringLiteral("PARCEL1"));
    QCOMPARE(field(ddh, "kddh"), QStringLiteral("PARCEL1"));
    QCOMPARE(field(ddh + QStringLiteral("_2"), "kddh"), QStringLiteral("PARCEL1"));
    // Only checked rows take the waybill number; the third row keeps an empty kddh.
    QCOMPARE(field(ddh + QStringLiteral("_3"), "kddh"), QString());
    // After shipping, the check's data sets are closed or empty and its edits cleared, ready for
    // the next parcel.
    QVERIFY(!m_data->checkGroup()->isOpen() || m_data->checkGroup()->isEmpty());
    QVERIFY(!m_data->checkedGoods()->isOpen() || m_data->checkedGoods()->isEmpty());
    QVERIFY(m_window->checkPanel().groupEdit()->text().isEmpty());
    QVERIFY(m_window->checkPanel().waybillEdit()->text().isEmpty());
}

void TestScanLists::barcodeRefusalsAndLeftovers()
{
    // Empty merge number: told before anything is emptied.
    addRow(QStringLiteral("59000000000001"), 99);
    // Every order is copied into tb_ddbq first, so a count still at 1 afterwards shows that the
    // empty merge number was refused before the copies were emptied.
    OrderRows::exec(db(), QStringLiteral("insert into tb_ddbq select * from tb_ddb"));
    scan(m_window->checkPanel().groupEdit(), QString());
    QCOMPARE(refusal(m_window->checkPanel().groupEdit()), QStringLiteral("智能序号不能为空！"));
    QCOMPARE(OrderRows::count(db(), QStringLiteral("tb_ddbq")), 1);
    scan(m_window->checkPanel().groupEdit(), QStringLiteral("77"));
    QCOMPARE(refusal(m_window->checkPanel().groupEdit()), QStringLiteral("没有查到您需要的数据！"));
    // An unknown merge number is refused in the line and leaves the check group closed.
    QVERIFY(!m_data->checkGroup()->isOpen());

    // Leftovers of another group, checked earlier.
    addRow(QStringLiteral("51000000000001"), 13, {{QStringLiteral("cpxhgg"), QStringLiteral("L")}});
    addRow(QStringLiteral("52000000000001"), 14,
           {{QStringLiteral("cpxhgg"), QStringLiteral("M")},
            {QStringLiteral("kddh"), QStringLiteral("OLD")}});
    addRow(QStringLiteral("52000000000001_2"), 14,
           {{QStringLiteral("cpxhgg"), QStringLiteral("M")}});
    addRow(QStringLiteral("52000000000002"), 14,
           {{QStringLiteral("kddh"), QStringLiteral("SHIPPED")},
            {QStringLiteral("sffh"), QStringLiteral("是")}});
    m_window->checkPanel().groupEdit()->clear();
    scan(m_window->checkPanel().groupEdit(), QStringLiteral("13"));
    scan(m_window->checkPanel().barcodeEdit(), QStringLiteral("L"));
    m_window->checkPanel().groupEdit()->clear();
    scan(m_window->checkPanel().groupEdit(), QStringLiteral("14"));
    QCOMPARE(refusal(m_window->checkPanel().groupEdit()), QString());
    // Outside the group: refused, kept but selected.
    scan(m_window->checkPanel().barcodeEdit(), QStringLiteral("L"));
    QCOMPARE(refusal(m_window->checkPanel().barcodeEdit()), QStringLiteral("没有找到相关记录！"));
    // The refused code is kept in the edit and selected, so the next scan types over it.
    QCOMPARE(m_window->checkPanel().barcodeEdit()->text(), QStringLiteral("L"));
    QVERIFY(m_window->checkPanel().barcodeEdit()->hasSelectedText());
    scan(m_window->checkPanel().barcodeEdit(), QStringLiteral("M"));
    QCOMPARE(m_window->checkPanel().barcodeEdit()->text(), QString());
    QCOMPARE(refusal(m_window->checkPanel().barcodeEdit()), QString());
    // The same barcode twice checks the same row; the second row only by hand.
    QCOMPARE(OrderRows::scalar(db(), QStringLiteral("select min(oldiid)=max(oldiid) from tb_hdb "
                                                    "where hbxh=14"))
                 .toInt(),
             1);

    // Waybill without number / with nothing.
    m_window->checkPanel().waybillEdit()->clear();
    // The waybill edit is cleared and an empty waybill is scanned, which is refused in its own
    // line.
    scan(m_window->checkPanel().waybillEdit(), QString());
    QCOMPARE(refusal(m_window->checkPanel().waybillEdit()), QStringLiteral("快递单号不能为空！"));
    // None of the refusals took the keyboard.
    QVERIFY(prompter()->texts().isEmpty());
    // Answered No, the waybill is still written to group 14's checked row in place of OLD, but
    // nothing is posted. The unchecked item row, the shipped row and group 13's row keep what they
    // had.
    prompter()->answer(false);
    scan(m_window->checkPanel().waybillEdit(), QStringLiteral("P2"));
    QCOMPARE(field(QStringLiteral("52000000000001"), "kddh"), QStringLiteral("P2"));
    QCOMPARE(field(QStringLiteral("52000000000001_2"), "kddh"), QString());
    QCOMPARE(field(QStringLiteral("52000000000002"), "kddh"), QStringLiteral("SHIPPED"));
    QCOMPARE(field(QStringLiteral("51000000000001"), "kddh"), QString());
    QVERIFY(m_site->submissions().isEmpty());
}

void TestScanLists::barcodeRefusedShipmentKeepsTheCheck()
{
    const QString ddh = QStringLiteral("53000000000001");
    addRow(ddh, 15, {{QStringLiteral("cpxhgg"), QStringLiteral("R")}});
    addRow(ddh + QStringLiteral("_2"), 15, {{QStringLiteral("cpxhgg"), QStringLiteral("R")}});
    // The site refuses both of the order's rows, so the run's post fails.
    ShippingSite::Scenario refuse;
    refuse.refuse = true;
    m_site->setScenario(ddh, refuse);
    m_site->setScenario(ddh + QStringLiteral("_2"), refuse);
    m_window->listPanel().modeButton(ShippingMode::Online)->setChecked(true);
    scan(m_window->checkPanel().groupEdit(), QStringLiteral("15"));
    // Check both rows by hand; the grid's double-click.
    QTableView *view = m_window->checkPanel().groupRows()->view();
    const int cpmc = m_data->checkGroup()->fieldIndex(QStringLiteral("cpmc"));
    // Each row is first selected with a click, and the double-click then checks it, giving one
    // tb_hdb row each.
    for (int row = 0; row < 2; ++row) {
        const QPoint at = view->visualRect(view->model()->index(row, cpmc)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }
    QCOMPARE(OrderRows::count(db(), QStringLiteral("tb_hdb")), 2);
    prompter()->answer(true);
    scan(m_window->checkPanel().waybillEdit(), QStringLiteral("P3"));
    QCOMPARE(m_site->submittedTradeIds().value(0), ddh);
    // After the refusal, the order's sffh is not marked shipped and both checked rows stay in the
    // check, while the waybill number is still written.
    QCOMPARE(field(ddh, "sffh"), QStringLiteral("否"));
    QCOMPARE(m_data->checkedGoods()->rowCount(), 2);
    QCOMPARE(field(ddh + QStringLiteral("_2"), "kddh"), QStringLiteral("P3"));
    // Unchecking by double-click.
    QTableView *checked = m_window->checkPanel().checkedRows()->view();
    // The checked grid's first cpmc cell, clicked and double-clicked, unchecks that row and leaves
    // one row in tb_hdb.
    const QPoint at = checked
                          ->visualRect(checked->model()->index(
                              0, m_data->checkedGoods()->fieldIndex(QStringLiteral("cpmc"))))
                          .center();
    QTest::mouseClick(checked->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(checked->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(OrderRows::count(db(), QStringLiteral("tb_hdb")), 1);
}

void TestScanLists::scansDuringARunAreDropped()
{
    const QString ddh = QStringLiteral("54000000000001");
    addRow(ddh, 16, {{QStringLiteral("kddh"), QStringLiteral("RUN1")}});
    ShippingSite::Scenario slow;
    // The site answers this order 400 ms late, which keeps the run going long enough for
    // progressShown to arrive.
    slow.slowMs = 400;
    m_site->setScenario(ddh, slow);
    m_window->listPanel().modeButton(ShippingMode::Online)->setChecked(true);
    loadList();
    bool scanned = false;
    QString shownDuringTheRun;
    int beepsDuringTheRun = 0;
    connect(m_window, &ShippingWindow::progressShown, this, [&] {
        // The flag makes the handler type only on the first progressShown of the run.
        if (scanned)
            return;
        scanned = true;
        // Half a code while the run goes, the rest after it; the whole code is dropped.
        QTest::keyClicks(m_window->scanPanel().scanEdit(), QStringLiteral("DUR"));
        shownDuringTheRun = refusal(m_window->scanPanel().scanEdit());
        beepsDuringTheRun = m_beeps;
    });
    prompter()->answer(true);
    m_window->button(ShippingControl::ShipAll)->click();
    QVERIFY(scanned);
    // Seen and heard at once, once per dropped scan; no box.
    QCOMPARE(shownDuringTheRun,
             QStringLiteral("正在发货或打开网页，这次扫描没有记录，请稍后重新扫描！"));
    QCOMPARE(beepsDuringTheRun, 1);
    QTest::keyClicks(m_window->scanPanel().scanEdit(), QStringLiteral("ING"));
    QTest::keyClick(m_window->scanPanel().scanEdit(), Qt::Key_Return);
    // The code's second half, after the run, adds no beep and no listing: the whole code was
    // dropped and the edit emptied.
    QCOMPARE(m_beeps, 1);
    QVERIFY(listed().isEmpty());
    QVERIFY(m_window->scanPanel().scanEdit()->text().isEmpty());
    // The one text is the run's question, answered Yes by the queued answer.
    QCOMPARE(prompter()->texts().size(), 1); // the run's question
    scan(m_window->scanPanel().scanEdit(), QStringLiteral("AFTER"));
    QCOMPARE(listed(), QStringList{"AFTER"});
    // A scan after the run is listed again and clears the red line left by the dropped one.
    QCOMPARE(refusal(m_window->scanPanel().scanEdit()), QString());
}

void TestScanLists::barcodeBurstKeepsTheKeyboard()
{
    // The real message boxes: a box that took the keyboard would be caught, closed and failed.
    RealBoxesWatched boxes;

    addRow(QStringLiteral("55000000000001"), 21,
           {{QStringLiteral("cpxhgg"), QStringLiteral("6901000000011")}});
    addRow(QStringLiteral("55000000000001_2"), 21,
           {{QStringLiteral("cpxhgg"), QStringLiteral("6901000000028")}});
    addRow(QStringLiteral("55000000000001_3"), 21,
           {{QStringLiteral("cpxhgg"), QStringLiteral("6901000000035")}});
    // The check panel's tab is brought forward directly, since these keys do not go through
    // scan().
    m_window->listPanel().browserTabs()->setCurrentWidget(&m_window->checkPanel());
    m_window->checkPanel().groupEdit()->setFocus();
    scan(m_window->checkPanel().groupEdit(), QStringLiteral("21"));
    m_window->checkPanel().barcodeEdit()->setFocus();
    // The merge scan's beeps are not counted, so the burst's count starts from zero.
    m_beeps = 0;

    // Ten scans, two of goods outside the parcel, typed as a scanner types them: every key to
    // whatever has the keyboard, nothing processed in between.
    const auto keyboard = [this]() -> QWidget * {
        if (QWidget *focus = QApplication::focusWidget())
            return focus;
        return QApplication::activeWindow() ? QApplication::activeWindow() : m_window;
    };
    // Codes 2 and 5 belong to no row of group 21. The other eight are checked, the first barcode
    // three times, so repeats add a row each time.
    const QStringList codes = {"6901000000011", "6901000000028", "6909999999990", "6901000000035",
                               "6901000000011", "6908888888881", "6901000000028", "6901000000035",
                               "6901000000011", "6901000000028"};
    for (const QString &code : codes) {
        for (const QChar c : code)
            QTest::keyClick(keyboard(), c.toLatin1());
        QTest::keyClick(keyboard(), Qt::Key_Return);
    }
    QCOMPARE(OrderRows::count(db(), QStringLiteral("tb_hdb")), 8);
    QCOMPARE(m_data->checkedGoods()->rowCount(), 8);
    QCOMPARE(m_beeps, 2);
    QCOMPARE(QApplication::focusWidget(), m_window->checkPanel().barcodeEdit());
    QVERIFY(m_window->checkPanel().barcodeEdit()->text().isEmpty());
    // The last refusal was taken away by the scan recorded after it.
    QCOMPARE(refusal(m_window->checkPanel().barcodeEdit()), QString());
    // The barcodes in tb_hdb, in iid order, are the ten codes without indices 2 and 5, in the
    // order they were typed.
    QCOMPARE(OrderRows::scalar(db(), QStringLiteral("select group_concat(cpxhgg, ' ') from "
                                                    "(select cpxhgg from tb_hdb order by iid)"))
                 .toString(),
             QStringList(
                 {codes[0], codes[1], codes[3], codes[4], codes[6], codes[7], codes[8], codes[9]})
                 .join(QLatin1Char(' ')));

    // A burst that ends on a refused code leaves its line up, the code selected for the next.
    for (const QChar c : QStringLiteral("6907777777772"))
        QTest::keyClick(keyboard(), c.toLatin1());
    QTest::keyClick(keyboard(), Qt::Key_Return);
    // The refused code brings its line up, stays in the edit selected and adds the third beep.
    QCOMPARE(refusal(m_window->checkPanel().barcodeEdit()), QStringLiteral("没有找到相关记录！"));
    QVERIFY(m_window->checkPanel().barcodeEdit()->hasSelectedText());
    QCOMPARE(m_beeps, 3);
    TestWaits::runQueuedWork(); // a box the scan set going shows now
    QCOMPARE(boxes.seen, QStringList());
}

void TestScanLists::scanRefusalsStayInTheBox_data()
{
    QTest::addColumn<QString>("box");
    // Written into the check panel's merge edit, or into the unnumbered merge edit when the box is
    // editkddh2, before the scan.
    QTest::addColumn<QString>("mergeNumber"); // in edit11, or edithbxh2 for editkddh2
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("refused");
    // For a waybill scan with no merge number, the line beside the merge edit tells it and the
    // keyboard moves there, not to edit33.
    QTest::addColumn<QString>("refusedIn"); // the box whose red line tells it

    QTest::newRow("waybill list, empty") << "editkddh"
                                         << ""
                                         << ""
                                         << "快递单号不能为空！"
                                         << "editkddh";
    QTest::newRow("scan and ship, no merge number") << "editkddh2"
                                                    << ""
                                                    << "W1"
                                                    << "智能序号不能为空！"
                                                    << "editkddh2";
    QTest::newRow("merge number unknown") << "edit11"
                                          << ""
                                          << "404"
                                          << "没有查到您需要的数据！"
                                          << "edit11";
    QTest::newRow("merge number too large") << "edit11"
                                            << ""
                                            << "99999999999"
                                            << "智能序号“99999999999”不是有效的数字！"
                                            << "edit11";
    QTest::newRow("goods unknown") << "edit22"
                                   << ""
                                   << "123"
                                   << "没有找到相关记录！"
                                   << "edit22";
    QTest::newRow("waybill, no merge number") << "edit33"
                                              << ""
                                              << "W2"
                                              << "智能序号不能为空！"
                                              << "edit11";
    QTest::newRow("waybill, empty") << "edit33"
                                    << "21"
                                    << ""
                                    << "快递单号不能为空！"
                                    << "edit33";
    QTest::newRow("query by waybill, nothing found") << "editddh1"
                                                     << ""
                                                     << "NONE"
                                                     << "没有查询到您需要的数据！"
                                                     << "editddh1";
}

void TestScanLists::scanRefusalsStayInTheBox()
{
    QFETCH(QString, box);
    QFETCH(QString, mergeNumber);
    QFETCH(QString, code);
    QFETCH(QString, refused);
    QFETCH(QString, refusedIn);
    RealBoxesWatched boxes;

    auto *edit = m_window->findChild<QLineEdit *>(box);
    // The box is found by its object name, as the data rows give it.
    QVERIFY(edit);
    (box == QLatin1String("editkddh2") ? m_window->scanPanel().unnumberedGroup()
                                       : m_window->checkPanel().groupEdit())
        ->setText(mergeNumber);
    // The box's tab in front.
    for (QTabWidget *tabs :
         {m_window->listPanel().lowerTabs(), m_window->listPanel().browserTabs()}) {
        // Every tab that holds the edit is made current, whether or not it already is.
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->isAncestorOf(edit))
                tabs->setCurrentIndex(i);
        }
    }
    edit->setFocus();
    scan(edit, code);
    auto *refusing = m_window->findChild<QLineEdit *>(refusedIn);
    // The refusal is read beside refusedIn, the keyboard is expected in that box, and at least one
    // beep was counted.
    QCOMPARE(refusal(refusing), refused);
    QVERIFY(m_beeps >= 1);
    QCOMPARE(QApplication::focusWidget(), refusing);
    // Queued work runs before seen is checked, so a box the scan set going would have shown and
    // been caught.
    TestWaits::runQueuedWork();
    QCOMPARE(boxes.seen, QStringList());
    // A refused scan lists nothing and checks no goods.
    QVERIFY(listed().isEmpty());
    QCOMPARE(OrderRows::count(db(), QStringLiteral("tb_hdb")), 0);
}

QTEST_MAIN(TestScanLists)
#include "test_scanlists.moc"
