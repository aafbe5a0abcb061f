/*
 * A Qt Test suite that drives the order list page of the main window with real mouse clicks, key
 * presses and focus moves. It then checks the iids of the rows in the order data set and the item
 * data set, the texts of controls, and what the scripted prompter showed. init builds a fresh
 * fixture for every test: a database with fourteen orders, one extra tb_fhrxxb row, a shown window
 * with its navigator trees loaded, and the date boxes filled by setRange. cleanup deletes the
 * fixture and clears the key beep hook, so no state passes from one test to the next. mark and
 * marked put a one-row list in place, so a test can tell whether a later step requeried the list.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBox>
#include <QTreeWidget>

#include "amountkeys.h"
#include "connection.h"
#include "datagrid.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "datepickerdialog.h"
#include "dbware.h"
#include "helpers.h"
#include "listpageswitch.h"
#include "mainwindow.h"
#include "mainwindowfixture.h"
#include "mergeview.h"
#include "navigatorfilter.h"
#include "orderdatamodule.h"
#include "orderlistcontroller.h"
#include "orderlistpage.h"
#include "orderlistrows.h"
#include "orderliststate.h"
#include "orderquerytab.h"
#include "orderrowcolours.h"
#include "programsettings.h"
#include "query.h"
#include "scriptedprompter.h"
#include "usertabwidget.h"

// Lets the StatusTab enum be stored in QVariant, which addColumn<StatusTab> and QFETCH(StatusTab,
// ...) need for the data-driven tab tests.
Q_DECLARE_METATYPE(StatusTab)

using namespace OrderListRows;
using Iids = QList<qint64>;

// Each private slot is one test that QTest runs in declared order, with init before it and cleanup
// after it. A slot ending in _data supplies the rows for the test of the same name, which runs
// once per row.
class TestOrderList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void controlTabLeavesTheGrid();
    void tabsAndViews_data();
    void tabsAndViews();
    void tabChangeNeedsEnteredFlagAndUser();
    void firstTabClickOfAnInactiveWindow();
    void focusInPagesSetsFlag();
    void dateRange_data();
    void dateRange();
    void emptyDateIsRefused();
    void filtersMatchLiterally_data();
    void filtersMatchLiterally();
    void shortcutsFillRangeOnly_data();
    void shortcutsFillRangeOnly();
    void tickAllTicksListedRowsOnly();
    void listServedToOtherModules();
    void datePickers();
    void productPicker();
    void viewSwitch();
    void itemGridFollowsPresses();
    void itemGridOfRefundTabAndTabStrip();
    void listColours_data();
    void listColours();
    void itemColoursFollowListRow();
    void productIntoItem();
    void lineEditorEntryPoints();
    void pageSwitch();
    void treeClick();
    void amountKeys();
    void typingDuringATitleSortIsKept();
    void typedNoteIsKeptWhenTheSellerMovesOn_data();
    void typedNoteIsKeptWhenTheSellerMovesOn();

private:
    Connection db() const { return m_fixture->db(); }
    OrderListPage *page() const { return m_fixture->orderList()->page(); }
    // The list data set the status tab grids show; most tests judge a requery by the iids it holds
    // afterwards.
    DataSet *orders() const { return m_fixture->dataModule()->orderList(); }
    // The rows of one merge group; in the merge view a mouse press on a list row loads them, and
    // nothing else does.
    DataSet *items() const { return m_fixture->dataModule()->mergeGroupRows(); }
    // Looks a control up by object name anywhere in the window. qFatal aborts the whole run
    // instead of failing one test, so a renamed control stops every test at once.
    template <typename T> T *control(const char *name) const
    {
        T *widget = m_fixture->window()->findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    // A click on a tab the way the user makes it.
    static void clickTab(QTabWidget *tabs, int index);
    // Presses and releases the mouse over one cell of a list grid, so the handlers that only
    // answer user presses run.
    static void pressRow(DataGrid *grid, int row);
    // Only writes day() of each date into the two boxes; the query button or a tab change reads
    // them later.
    void setRange(const QDate &from, const QDate &to);
    // Clicks the mode button only when the page shows the other view, so calling this twice keeps
    // the view; the QCOMPARE fails the test if the click did not switch it.
    void setView(bool merge);
    void mark(); // a list that only a requery replaces
    // True only while the list still holds exactly the row that mark loaded.
    bool marked() const;
    // Returns false where the window cannot be made active; the tests then skip, or leave out
    // their focus checks.
    bool activate();

    MainWindowFixture *m_fixture = nullptr;
    OrderListController *m_controller = nullptr;
};

void TestOrderList::init()
{
    // Every test starts from a new fixture and database, so changes written by one test never
    // reach another.
    m_fixture = new MainWindowFixture(today);
    m_fixture->openDatabase();
    // write must return the iids 1 to 14 in this order; the expected lists in every test rest on
    // these rows.
    QCOMPARE(write(db()), Iids({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    OrderRows::exec(db(), QStringLiteral("insert into tb_fhrxxb (tbyhm) values ('店A')"));

    // A failing QVERIFY in init marks the current test failed and skips its body.
    QVERIFY(m_fixture->makeWindow());
    m_controller = m_fixture->orderList();
    m_fixture->window()->show();
    // The navigator's trees, which the window fills after its first paint.
    m_fixture->window()->loadNavigatorLists();
    setRange(D1, D2);
}

void TestOrderList::cleanup()
{
    m_controller = nullptr;
    delete m_fixture;
    m_fixture = nullptr;
    // Clears the hook amountKeys installs; its lambda refers to a local counter that no longer
    // exists once that test ends.
    setKeyBeep({});
}

void TestOrderList::clickTab(QTabWidget *tabs, int index)
{
    QTabBar *bar = tabs->tabBar();
    // Clicks the centre of the tab's rectangle on the tab bar, so the bar handles it as a user
    // press; setCurrentIndex from code gives a different result in the tests below.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

void TestOrderList::pressRow(DataGrid *grid, int row)
{
    QCoreApplication::processEvents(); // a page just shown gets its geometry
    QTableView *view = grid->view();
    // Column 3 is mapped through sectionOfColumn because the visual section may differ from the
    // data set's column. scrollTo makes the cell visible so that visualRect is not empty.
    const QModelIndex index = view->model()->index(row, grid->sectionOfColumn(3));
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
}

void TestOrderList::setRange(const QDate &from, const QDate &to)
{
    page()->dateFromBox()->setText(day(from));
    page()->dateToBox()->setText(day(to));
}

void TestOrderList::setView(bool merge)
{
    if (page()->mergeView() != merge)
        page()->modeButton()->click();
    QCOMPARE(page()->mergeView(), merge);
}

void TestOrderList::mark()
{
    // The list is closed before its statement is replaced, then reopened. The range init sets
    // never lists iid 12 (see dateRange_data), so a list of just {12} shows that nothing has
    // requeried since.
    orders()->close();
    orders()->setSql(QStringLiteral("select * from tb_ddb where iid= 12"));
    orders()->open();
}

bool TestOrderList::marked() const
{
    // iidsOf compares the whole list, so any requery that brings other rows, or none, makes this
    // false.
    return iidsOf(*orders()) == Iids{12};
}

bool TestOrderList::activate()
{
    m_fixture->window()->activateWindow();
    // Waits until the window manager reports the window active, or until the wait times out.
    return QTest::qWaitForWindowActive(m_fixture->window());
}

void TestOrderList::tabsAndViews_data()
{
    // Each row names a status tab, the view, and the iids expected after a click on that tab, in
    // list order.
    QTest::addColumn<StatusTab>("tab");
    QTest::addColumn<bool>("merge");
    QTest::addColumn<Iids>("expected");

    // The merge lists leave out some iids of the detail lists. For All, detail lists 13 rows and
    // merge lists 9, without 2, 5, 7 and 11, because the merge view shows fewer rows of the same
    // orders.
    const struct {
        StatusTab tab;
        Iids detail;
        Iids merge;
    } tabs[] = {
        {StatusTab::All,
         {13, 14, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         {13, 14, 1, 3, 4, 6, 8, 9, 10}},
        {StatusTab::NotPrinted, {13, 14, 1, 5, 6, 7, 8, 9, 11}, {13, 14, 1, 5, 6, 8, 9, 11}},
        {StatusTab::Printed, {2, 3, 4, 10}, {2, 3, 4, 10}},
        {StatusTab::Unpaid, {6, 7}, {6}},
        {StatusTab::Paid, {13, 14, 1, 2, 3, 4, 5, 8, 9, 10, 11}, {13, 14, 1, 3, 4, 8, 9, 10}},
        {StatusTab::Shipped, {3}, {3}},
        {StatusTab::Refund, {3, 5}, {3, 5}},
        {StatusTab::Exchange, {11}, {11}},
        {StatusTab::Held, {7}, {7}},
        {StatusTab::Closed, {10}, {10}},
    };
    for (const auto &row : tabs) {
        // Each row is named after the tab's caption plus ", detail" or ", merge", so a failure
        // message names both the tab and the view.
        const QByteArray caption = OrderListQuery::tabCaption(row.tab).toUtf8();
        QTest::newRow(QByteArray(caption + ", detail").constData())
            << row.tab << false << row.detail;
        QTest::newRow(QByteArray(caption + ", merge").constData()) << row.tab << true << row.merge;
    }
}

void TestOrderList::tabsAndViews()
{
    QFETCH(StatusTab, tab);
    QFETCH(bool, merge);
    QFETCH(Iids, expected);
    // A tab click requeries only while this flag is set (see tabChangeNeedsEnteredFlagAndUser), so
    // it is set before anything else.
    m_controller->pageSwitch()->setListTabsEntered(true);
    setView(merge);
    // Start on another tab, made current from code, which runs nothing.
    page()->setActiveTab(tab == StatusTab::All ? StatusTab::Closed : StatusTab::All);
    // The list is replaced after the view switch, because setView's click can itself load the
    // list; the comparison below then shows that the tab click requeried.
    mark();
    // The pages of statusTabs follow the order of allTabs, so indexOf gives the tab's index in the
    // tab widget.
    clickTab(page()->statusTabs(), int(OrderListQuery::allTabs().indexOf(tab)));
    QCOMPARE(page()->activeTab(), tab);
    QCOMPARE(iidsOf(*orders()), expected);
}

void TestOrderList::tabChangeNeedsEnteredFlagAndUser()
{
    // Before the focus ever entered the pages the change does nothing.
    m_controller->pageSwitch()->setListTabsEntered(false);
    page()->setActiveTab(StatusTab::Printed);
    mark();
    // Calls the handler directly, as a change would, with the flag cleared; the list stays marked.
    m_controller->queryTab()->statusTabChanged();
    QVERIFY(marked());

    // A tab made current from code runs no handler.
    m_controller->pageSwitch()->setListTabsEntered(true);
    page()->setActiveTab(StatusTab::Unpaid);
    QVERIFY(marked());

    // Index 1 is NotPrinted. The expected list is the detail list for NotPrinted in
    // tabsAndViews_data, and the click changes the tab because Unpaid was current.
    clickTab(page()->statusTabs(), 1);
    QCOMPARE(iidsOf(*orders()), Iids({13, 14, 1, 5, 6, 7, 8, 9, 11}));
}

void TestOrderList::firstTabClickOfAnInactiveWindow()
{
    // Another window is active: a click on the main window's tabs moves no focus there.
    QWidget other;
    other.show();
    other.activateWindow();
    if (!QTest::qWaitForWindowActive(&other))
        QSKIP("the window cannot be made active on this platform");
    QVERIFY(!m_fixture->window()->isActiveWindow());
    // Records each logPageEntered signal, to show that the page tab click below still enters its
    // page.
    QStringList entered;
    connect(m_fixture->window(), &MainWindow::logPageEntered, this,
            [&entered] { entered << "tabs4"; });

    // The first click on a status tab still requeries.
    m_controller->pageSwitch()->setListTabsEntered(false);
    // The flag is cleared as it would be before the focus ever entered the pages, and the list is
    // marked, so only the click itself can requery.
    mark();
    clickTab(page()->statusTabs(), 1);
    QCOMPARE(page()->activeTab(), StatusTab::NotPrinted);
    QCOMPARE(iidsOf(*orders()), Iids({13, 14, 1, 5, 6, 7, 8, 9, 11}));
    // The main window is still inactive, so the requery came from the click and not from the focus
    // moving into the pages.
    QVERIFY(!m_fixture->window()->isActiveWindow());

    // And the first click on a page tab enters the page.
    m_controller->pageSwitch()->setListTabsEntered(false);
    // Page 3 is the page whose entering emits logPageEntered; pageSwitch shows the same mapping.
    clickTab(control<QTabWidget>("PageControl1"), 3);
    QCOMPARE(entered, QStringList{"tabs4"});
}

void TestOrderList::focusInPagesSetsFlag()
{
    if (!activate())
        QSKIP("the window cannot be made active on this platform");
    control<QComboBox>("cbmcdp")->setFocus(); // outside the pages
    // The flag is cleared only once the focus is outside the pages, so a set seen after the next
    // line comes from the move into them.
    m_controller->pageSwitch()->setListTabsEntered(false);
    page()->dateFromBox()->setFocus(); // moving inside the pages
    QVERIFY(m_controller->pageSwitch()->listTabsEntered());
    control<QComboBox>("cbmcdp")->setFocus();
    m_controller->pageSwitch()->setListTabsEntered(false);
    page()->shopFilterBox()->setFocus();
    QVERIFY(m_controller->pageSwitch()->listTabsEntered());
}

void TestOrderList::dateRange_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<Iids>("expected");
    // Both ends are inclusive: the full range lists every row except iid 12, which only the
    // one-day row lists.
    QTest::newRow("both days inclusive")
        << day(D1) << day(D2) << Iids{13, 14, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    QTest::newRow("one day") << day(D0) << day(D0) << Iids{12};
    QTest::newRow("last day") << day(D2) << day(D2) << Iids{13, 14, 3, 6, 7, 8, 9, 10, 11};
    // Dates typed without leading zeros are still read as days; this day lists iids 1, 2, 4 and 5.
    QTest::newRow("without leading zeros") << "2013-5-27"
                                           << "2013-5-27" << Iids{1, 2, 4, 5};
    // A range that ends before it starts gives an open, empty list rather than a notice; dateRange
    // checks that the prompter showed nothing.
    QTest::newRow("start after end") << day(D2) << day(D1) << Iids{};
}

void TestOrderList::dateRange()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(Iids, expected);
    page()->dateFromBox()->setText(from);
    page()->dateToBox()->setText(to);
    // The button that runs the query from the boxes; each row clicks it once.
    control<QPushButton>("spSkinButton16")->click();
    QVERIFY(orders()->isOpen());
    QCOMPARE(iidsOf(*orders()), expected);
    // None of these inputs may raise a notice; only the empty dates in emptyDateIsRefused do.
    QVERIFY(m_fixture->prompter()->shown.isEmpty());
}

void TestOrderList::emptyDateIsRefused()
{
    // Each box is emptied in turn while the other holds a valid day, so each refusal is tested on
    // its own.
    for (QLineEdit *edit : {page()->dateFromBox(), page()->dateToBox()}) {
        setRange(D1, D2);
        edit->clear();
        mark();
        // Clears what the prompter recorded on the earlier pass, so the texts below hold this
        // click's notice only.
        m_fixture->prompter()->forget();
        control<QPushButton>("spSkinButton16")->click();
        QVERIFY(marked());
        QCOMPARE(m_fixture->prompter()->texts(ScriptedPrompter::Shown::Notice),
                 QStringList{"日期不能为空！"});
        // The notice must carry this title, not only this text.
        QCOMPARE(m_fixture->prompter()->shown.first().title, QStringLiteral("nvprint"));
    }
}

void TestOrderList::filtersMatchLiterally_data()
{
    QTest::addColumn<QString>("buyer");
    QTest::addColumn<QString>("product");
    QTest::addColumn<bool>("merge");
    QTest::addColumn<Iids>("expected");
    // The buyer text holds a quote, an underscore and a percent sign, which would otherwise act
    // inside an SQL string or a LIKE pattern; the rows with exactly this name are 6 and 7.
    QTest::newRow("quote, underscore and percent") << "O'Brien_%"
                                                   << "" << false << Iids{6, 7};
    QTest::newRow("merge view") << "O'Brien_%"
                                << "" << true << Iids{6};
    QTest::newRow("with product") << "O'Brien_%"
                                  << "围巾" << false << Iids{7};
    // Neither a part of the name nor a trailing blank matches, so the buyer is compared whole and
    // is not trimmed.
    QTest::newRow("part of a name") << "O'Brien"
                                    << "" << false << Iids{};
    QTest::newRow("trailing blank") << "O'Brien_% "
                                    << "" << false << Iids{};
    // A product alone also filters; in the merge view this product lists 13, 14, 9 and 11.
    QTest::newRow("product only") << ""
                                  << "手套" << true << Iids{13, 14, 9, 11};
    QTest::newRow("nobody") << "zed"
                            << "" << false << Iids{};
}

void TestOrderList::filtersMatchLiterally()
{
    QFETCH(QString, buyer);
    QFETCH(QString, product);
    QFETCH(bool, merge);
    QFETCH(Iids, expected);
    setView(merge);
    page()->shopFilterBox()->setText(buyer);
    page()->productFilterBox()->setText(product);
    control<QPushButton>("spSkinButton16")->click();
    QVERIFY(orders()->isOpen());
    QCOMPARE(iidsOf(*orders()), expected);
    QVERIFY(m_fixture->prompter()->shown.isEmpty());
}

void TestOrderList::shortcutsFillRangeOnly_data()
{
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("from");
    // Each row names the radio button and the from date it must write; the to date is 2013-05-28
    // in every row, as the test checks.
    QTest::newRow("当天") << "rrrq1"
                          << "2013-05-28";
    QTest::newRow("当周") << "rrq2"
                          << "2013-05-21";
    QTest::newRow("当月") << "rrq3"
                          << "2013-04-28";
    // Two years back: 2012 has a 29 February.
    QTest::newRow("全部") << "RadioButton1"
                          << "2011-05-29";
}

void TestOrderList::shortcutsFillRangeOnly()
{
    QFETCH(QString, shortcut);
    QFETCH(QString, from);
    // Placeholder texts make it visible that the click overwrites both boxes.
    page()->dateFromBox()->setText(QStringLiteral("x"));
    page()->dateToBox()->setText(QStringLiteral("y"));
    // Start from another shortcut, so that the click changes the selection.
    const QString other = shortcut == QLatin1String("rrq3") ? "rrq2" : "rrq3";
    // Checked from code, so that the click below changes the selection.
    page()->findChild<QRadioButton *>(other)->setChecked(true);
    mark();
    // A shortcut only fills the boxes: the marked list must survive the click.
    page()->findChild<QRadioButton *>(shortcut)->click();
    QCOMPARE(page()->dateFromBox()->text(), from);
    QCOMPARE(page()->dateToBox()->text(), QStringLiteral("2013-05-28"));
    QVERIFY(marked());
}

void TestOrderList::tickAllTicksListedRowsOnly()
{
    // Reads the ticked iids straight from the table, so the check sees what was written and not
    // only the data set.
    auto ticked = [this] {
        Iids iids;
        Query query(db());
        query.setSql(QStringLiteral("select iid from tb_ddb where sfxz= 1 order by iid"));
        query.exec();
        while (query.next())
            iids << query.value(0).toLongLong();
        return iids;
    };
    auto *box = control<QCheckBox>("cbxz2");

    // Empty list: nothing happens.
    page()->shopFilterBox()->setText(QStringLiteral("zed"));
    // With the buyer zed the query lists no rows, so the click on the tick box has nothing to
    // tick.
    control<QPushButton>("spSkinButton16")->click();
    box->click();
    QCOMPARE(ticked(), Iids{});
    // Unchecked from code, so the next click checks the box again.
    box->setChecked(false);

    page()->shopFilterBox()->clear();
    setView(true);
    QCOMPARE(iidsOf(*orders()), Iids({13, 14, 1, 3, 4, 6, 8, 9, 10}));
    // Row 5 of the merge list is iid 6; after the click the current row is 0 again.
    orders()->setCurrentRow(5);
    box->click();
    QVERIFY(box->isChecked());
    // The other rows of each merge group keep their tick.
    QCOMPARE(ticked(), Iids({1, 3, 4, 6, 8, 9, 10, 13, 14}));
    // The tick pass leaves the data set on its first row and in Browse state, with no edit left
    // open.
    QCOMPARE(orders()->currentRow(), 0);
    QCOMPARE(orders()->state(), DataSet::State::Browse);
    for (int row = 0; row < orders()->rowCount(); ++row)
        QVERIFY(orders()->value(row, QStringLiteral("sfxz")).toBool());

    // iid 2 is ticked in the table behind the list's back; it is not a merge list row.
    OrderRows::exec(db(), QStringLiteral("update tb_ddb set sfxz= 1 where iid= 2"));
    box->click();
    QVERIFY(!box->isChecked());
    QCOMPARE(ticked(), Iids{2});
    // Row 3 of the merge list is iid 3. Unticking reaches only listed rows, so iid 2 keeps its
    // tick, as ticked() shows.
    QVERIFY(!orders()->value(3, QStringLiteral("sfxz")).toBool());
}

void TestOrderList::listServedToOtherModules()
{
    // The controller as OrderListPanel, the face that other modules call.
    OrderListPanel &panel = *m_controller;
    setView(true);
    QCOMPARE(iidsOf(*orders()), Iids({13, 14, 1, 3, 4, 6, 8, 9, 10}));
    // Each numbered group once, in the order the list shows them.
    QCOMPARE(panel.listedGroups(false), Iids({1, 2, 3, 4, 5, 6, 7}));
    // With the true argument only groups with a ticked row count, and none is ticked yet.
    QCOMPARE(panel.listedGroups(true), Iids{});

    // Reopening takes in ticks set elsewhere and keeps the row.
    OrderRows::exec(db(), QStringLiteral("update tb_ddb set sfxz= 1 where iid in (8, 1, 13)"));
    // Row 6 of the merge list is iid 8; reopen must come back to it.
    orders()->setCurrentRow(6);
    panel.reopen();
    QVERIFY(panel.currentOrder());
    QCOMPARE(panel.currentOrder()->integer(QStringLiteral("iid")), 8);
    // iid 1 belongs to group 1 and iid 8 to group 5. iid 13 is ticked too but has no group number
    // yet, so it adds nothing.
    QCOMPARE(panel.listedGroups(true), Iids({1, 5}));
    panel.moveToFirst();
    QCOMPARE(orders()->currentRow(), 0);

    // An empty list has no current order and no groups; a closed one stays closed.
    page()->shopFilterBox()->setText(QStringLiteral("zed"));
    control<QPushButton>("spSkinButton16")->click();
    QVERIFY(orders()->isOpen());
    QVERIFY(!panel.currentOrder());
    QCOMPARE(panel.listedGroups(false), Iids{});
    // Closed from code; reopen then leaves it closed rather than opening it.
    orders()->close();
    panel.reopen();
    QVERIFY(!orders()->isOpen());
    QVERIFY(!panel.currentOrder());
    QCOMPARE(panel.listedGroups(false), Iids{});
}

void TestOrderList::datePickers()
{
    // Queues a zero-time timer before the click; the timer finds the picker as the active modal
    // widget, then accepts it with the date or, for an invalid date, rejects it.
    auto answer = [](const QDate &date) {
        QTimer::singleShot(0, [date] {
            auto *picker = qobject_cast<DatePickerDialog *>(QApplication::activeModalWidget());
            QVERIFY(picker);
            if (date.isValid()) {
                picker->setDate(date);
                picker->accept();
            } else {
                picker->reject();
            }
        });
    };
    // The focus checks run only when the window can be made active; the date results are checked
    // either way.
    const bool active = activate();
    auto *button7 = control<QPushButton>("BitBtn7");
    auto *button8 = control<QPushButton>("BitBtn8");
    if (active) {
        // The button shows while its box has the focus, and stays when it takes the focus.
        QVERIFY(!button7->isVisible());
        page()->dateFromBox()->setFocus();
        QVERIFY(button7->isVisible());
        button7->setFocus();
        QVERIFY(button7->isVisible());
    }
    // After an accepted date the box holds it in yyyy-MM-dd form, the picker button hides, and the
    // focus moves on to the next box.
    answer(QDate(2013, 1, 2));
    button7->click();
    QCOMPARE(page()->dateFromBox()->text(), QStringLiteral("2013-01-02"));
    QVERIFY(!button7->isVisible());
    // The from box's picker moves the focus to the to box; the to box's picker moves it to the
    // buyer box.
    if (active)
        QCOMPARE(m_fixture->window()->focusWidget(), page()->dateToBox());

    answer(QDate(2013, 3, 4));
    button8->click();
    QCOMPARE(page()->dateToBox()->text(), QStringLiteral("2013-03-04"));
    if (active)
        QCOMPARE(m_fixture->window()->focusWidget(), page()->shopFilterBox());

    if (active && activate()) {
        page()->dateToBox()->setFocus();
        QVERIFY(button8->isVisible());
    }
    // A cancelled picker leaves the box unchanged, and the button still hides.
    answer({});
    button8->click();
    QCOMPARE(page()->dateToBox()->text(), QStringLiteral("2013-03-04"));
    QVERIFY(!button8->isVisible());
}

void TestOrderList::productPicker()
{
    // Each call to the picker counts itself and returns next; an empty optional acts as a
    // cancelled picker.
    std::optional<PickedProduct> next;
    int shown = 0;
    m_controller->setProductPicker([&] {
        ++shown;
        return next;
    });
    auto *button = control<QPushButton>("BitBtn10");
    page()->productFilterBox()->setText(QStringLiteral("旧"));
    // A cancelled pick leaves the typed product in the box.
    button->click();
    QCOMPARE(shown, 1);
    QCOMPARE(page()->productFilterBox()->text(), QStringLiteral("旧"));

    // Only the name reaches the filter box; the second part of the pick is not shown there.
    next = PickedProduct{QStringLiteral("围巾"), QStringLiteral("XL")};
    button->click();
    QCOMPARE(page()->productFilterBox()->text(), QStringLiteral("围巾"));

    if (activate()) {
        // The product button stays shown after its own use, until its box is left again.
        page()->productFilterBox()->setFocus();
        QVERIFY(button->isVisible());
        button->setFocus();
        button->click();
        QVERIFY(button->isVisible());
        page()->productFilterBox()->setFocus();
        page()->shopFilterBox()->setFocus();
        QVERIFY(!button->isVisible());
    }
}

void TestOrderList::viewSwitch()
{
    // The panel of the merge group's items, shown only in the merge view.
    QWidget *detail = page()->mergeDetailPanel();
    QCOMPARE(page()->modeButton()->text(), QStringLiteral("合并模式"));
    QVERIFY(!detail->isVisibleTo(page()));
    QVERIFY(!items()->isOpen());

    // The first click switches to the merge view and swaps the button caption; the list is queried
    // again with fewer rows.
    page()->modeButton()->click();
    QCOMPARE(page()->modeButton()->text(), QStringLiteral("详细模式"));
    QVERIFY(detail->isVisibleTo(page()));
    QVERIFY(page()->commandPanel()->isVisibleTo(page()));
    QCOMPARE(iidsOf(*orders()), Iids({13, 14, 1, 3, 4, 6, 8, 9, 10}));
    QVERIFY(!items()->isOpen()); // no press on a list row yet

    pressRow(page()->grid(StatusTab::All), 2);
    QCOMPARE(iidsOf(*items()), Iids({1, 2}));

    page()->modeButton()->click();
    QCOMPARE(page()->modeButton()->text(), QStringLiteral("合并模式"));
    QVERIFY(!detail->isVisibleTo(page()));
    QVERIFY(page()->commandPanel()->isVisibleTo(page()));
    QCOMPARE(iidsOf(*orders()), Iids({13, 14, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // Leaving the merge view does not close or reload the items data set.
    QCOMPARE(iidsOf(*items()), Iids({1, 2})); // the items keep their rows

    // The view set from code shows on the button and the item panel alike.
    OrderListState &state = m_fixture->window()->orderListState();
    QVERIFY(!state.mergeView());
    // A view set through the window's state updates the button caption and the panel with no
    // click, so both views stay in step.
    state.setMergeView(true);
    QCOMPARE(page()->modeButton()->text(), QStringLiteral("详细模式"));
    QVERIFY(detail->isVisibleTo(page()));
    QVERIFY(page()->mergeView());
    state.setMergeView(false);
    QCOMPARE(page()->modeButton()->text(), QStringLiteral("合并模式"));
    QVERIFY(!detail->isVisibleTo(page()));

    // A date that is no date: the view still switches, the list stays closed.
    page()->dateToBox()->setText(QStringLiteral("2013-02-30"));
    // Feb 30 is no date, so the query is refused with one notice and the list is closed, yet the
    // view still switches.
    page()->modeButton()->click();
    QCOMPARE(page()->modeButton()->text(), QStringLiteral("详细模式"));
    QVERIFY(!orders()->isOpen());
    QCOMPARE(m_fixture->prompter()->texts(ScriptedPrompter::Shown::Notice).size(), 1);
}

void TestOrderList::itemGridFollowsPresses()
{
    setView(true);
    DataGrid *grid = page()->grid(StatusTab::All);
    pressRow(grid, 2); // amy's first day, iid 1
    QCOMPARE(iidsOf(*items()), Iids({1, 2}));
    // A press notes its order in the window's state and in the hidden id box, and points the merge
    // view at the group row.
    QCOMPARE(m_fixture->window()->orderListState().currentOrderId(), 1);
    QCOMPARE(m_fixture->window()->orderIdBox()->text(), QStringLiteral("1"));
    QCOMPARE(m_controller->mergeView()->groupRowIid(), 1);

    // Keyboard moves in the list leave the items as they are.
    grid->view()->setFocus();
    // A key move changes the current list row to iid 3 but loads no items and leaves the id box
    // alone.
    QTest::keyClick(grid->view(), Qt::Key_Down);
    QCOMPARE(orders()->integer(QStringLiteral("iid")), 3);
    QCOMPARE(iidsOf(*items()), Iids({1, 2}));
    QCOMPARE(m_fixture->window()->orderIdBox()->text(), QStringLiteral("1"));

    // A row not yet numbered brings only itself, not every other unnumbered row.
    pressRow(grid, 0);
    // iid 13 has no group number yet, so its items are just itself.
    QCOMPARE(iidsOf(*items()), Iids{13});
    QCOMPARE(m_fixture->window()->orderIdBox()->text(), QStringLiteral("13"));

    // The grids of "屯货" and "其它状态" load nothing.
    for (StatusTab tab : {StatusTab::Held, StatusTab::Closed}) {
        page()->setActiveTab(tab);
        // The tab is made current from code, so the list is refreshed by hand before the press.
        m_fixture->window()->refreshOrders();
        pressRow(page()->grid(tab), 0);
        QCOMPARE(iidsOf(*items()), Iids{13});
        QCOMPARE(m_fixture->window()->orderIdBox()->text(), QStringLiteral("13"));
    }

    // In the detail view a press notes the row only.
    page()->setActiveTab(StatusTab::All);
    setView(false);
    // Row 3 of the detail list is iid 2; the id box follows it, while the items stay those of iid
    // 13.
    pressRow(grid, 3); // iid 2
    QCOMPARE(m_fixture->window()->orderIdBox()->text(), QStringLiteral("2"));
    QCOMPARE(iidsOf(*items()), Iids{13});
}

void TestOrderList::itemGridOfRefundTabAndTabStrip()
{
    // Set so that the tab click below requeries.
    m_controller->pageSwitch()->setListTabsEntered(true);
    setView(true);
    QTabWidget *tabs = page()->statusTabs();
    clickTab(tabs, int(OrderListQuery::allTabs().indexOf(StatusTab::Refund)));
    QCOMPARE(iidsOf(*orders()), Iids({3, 5}));
    // The group listed by its refund row shows all its items.
    pressRow(page()->grid(StatusTab::Refund), 1);
    // Row 1 of the refund list is iid 5; its group holds items 4 and 5, so the items come from the
    // group and not from the refund row alone.
    QCOMPARE(iidsOf(*items()), Iids({4, 5}));

    // A press on the tab strip loads the group of the list's current row.
    orders()->setCurrentRow(0);
    // Moving the current row from code loads nothing.
    QCOMPARE(iidsOf(*items()), Iids({4, 5}));
    const QRect current = tabs->tabBar()->tabRect(tabs->currentIndex());
    // A click on the tab that is already current changes no tab; it loads the group of the current
    // row, iid 3, and notes its id.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, current.center());
    QCOMPARE(iidsOf(*items()), Iids{3});
    QCOMPARE(m_fixture->window()->orderIdBox()->text(), QStringLiteral("3"));

    // A press while the list is closed does nothing.
    orders()->close();
    // With the list closed there is no current row, and the items stay as they were.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, current.center());
    QCOMPARE(iidsOf(*items()), Iids{3});
}

void TestOrderList::listColours_data()
{
    // An empty QVariant means the model gives no foreground colour, so the row keeps the view's
    // default.
    QTest::addColumn<qint64>("iid");
    QTest::addColumn<QVariant>("colour");
    const QVariant none;
    // Refunded or closed rows get (255, 0, 0) even when also printed, so these cases win over the
    // printed colour.
    QTest::newRow("printed and refunded") << qint64(3) << QVariant(QColor(255, 0, 0));
    QTest::newRow("refund") << qint64(5) << QVariant(QColor(255, 0, 0));
    QTest::newRow("closed and printed") << qint64(10) << QVariant(QColor(255, 0, 0));
    // A row that is printed and neither refunded nor closed gets (128, 0, 128).
    QTest::newRow("printed") << qint64(2) << QVariant(QColor(128, 0, 128));
    // Exchange rows and plain rows get no colour.
    QTest::newRow("exchange") << qint64(11) << none;
    QTest::newRow("plain") << qint64(1) << none;
}

void TestOrderList::listColours()
{
    QFETCH(qint64, iid);
    QFETCH(QVariant, colour);
    // Refreshed so that the list holds every row of the range before locate looks for the iid.
    m_fixture->window()->refreshOrders();
    QVERIFY(orders()->locate(QStringLiteral("iid"), iid));
    // The colour is read from the model behind the grid, at the row locate made current.
    DataSetModel *model = m_fixture->dataModule()->orderListSource();
    // Column 0 and the cpmc column must agree, so the colour covers the row and not one cell.
    for (int column : {0, orders()->fieldIndex(QStringLiteral("cpmc"))})
        QCOMPARE(model->data(model->index(orders()->currentRow(), column), Qt::ForegroundRole),
                 colour);
}

void TestOrderList::itemColoursFollowListRow()
{
    // Items exist only in the merge view, so it is set before any press.
    setView(true);
    DataGrid *grid = page()->grid(StatusTab::All);
    pressRow(grid, 3); // amy's second day, iid 3: printed and refunded
    QCOMPARE(iidsOf(*items()), Iids{3});
    DataSetModel *model = m_fixture->dataModule()->mergeGroupRowsSource();
    // Reads the foreground colour of column 1 of each item row.
    auto colourOfItems = [model] {
        QList<QVariant> colours;
        for (int row = 0; row < model->rowCount(); ++row)
            colours << model->data(model->index(row, 1), Qt::ForegroundRole);
        return colours;
    };
    // iid 3 is printed and refunded: its single item gets (255, 0, 255).
    QCOMPARE(colourOfItems(), QList<QVariant>{QColor(255, 0, 255)});

    // The item colours follow the list's current row, not the item rows.
    pressRow(grid, 4); // bob, iid 4: printed; its group holds the refunded, unprinted row 5
    // iid 4 is printed; both its items get (0, 255, 255), even item 5, which is refunded and not
    // printed.
    QCOMPARE(iidsOf(*items()), Iids({4, 5}));
    QCOMPARE(colourOfItems(), QList<QVariant>({QColor(0, 255, 255), QColor(0, 255, 255)}));
    // Only the list's current row changes here; the items stay 4 and 5 and take that row's
    // colouring.
    orders()->setCurrentRow(2); // iid 1, neither
    QCOMPARE(colourOfItems(), QList<QVariant>({QVariant(), QVariant()}));
    // Row 8 is iid 10, printed and closed, which gives (255, 0, 255) like iid 3.
    orders()->setCurrentRow(8); // iid 10, printed and closed
    QCOMPARE(colourOfItems(), QList<QVariant>({QColor(255, 0, 255), QColor(255, 0, 255)}));
}

void TestOrderList::productIntoItem()
{
    // The same counting picker as in productPicker; next starts empty, as a cancelled pick.
    std::optional<PickedProduct> next;
    int shown = 0;
    m_controller->setProductPicker([&] {
        ++shown;
        return next;
    });
    MergeView *view = m_controller->mergeView();
    setView(true);
    pressRow(page()->grid(StatusTab::All), 4); // bob: items 4, 5
    // Row 1 of the items is iid 5, the row the pick writes to.
    items()->setCurrentRow(1);

    // Only the cpmc field opens the picker; any other field does nothing.
    view->pickProductIntoItem(QStringLiteral("gmsl"));
    QCOMPARE(shown, 0);

    // A cancelled pick leaves the item in Browse state with its old name.
    view->pickProductIntoItem(QStringLiteral("cpmc"));
    QCOMPARE(shown, 1);
    QCOMPARE(items()->state(), DataSet::State::Browse);
    QCOMPARE(items()->text(QStringLiteral("cpmc")), QStringLiteral("帽子"));

    // Opened here so the check below shows that the pick closes the product records.
    m_fixture->dataModule()->productRecords()->setSql(QStringLiteral("select * from tb_cpmcb"));
    m_fixture->dataModule()->productRecords()->open();
    next = PickedProduct{QStringLiteral("围巾"), QStringLiteral("XL")};
    // The field name is matched without regard to case.
    view->pickProductIntoItem(QStringLiteral("CpMc"));
    QCOMPARE(items()->state(), DataSet::State::Edit);
    QCOMPARE(items()->text(QStringLiteral("cpmc")), QStringLiteral("围巾"));
    QCOMPARE(items()->text(QStringLiteral("cpxhgg")), QStringLiteral("XL"));
    // The pick leaves the item in Edit state; the table still holds the old name until post.
    QVERIFY(!m_fixture->dataModule()->productRecords()->isOpen());
    // Written when the row is posted, not before.
    QCOMPARE(
        OrderRows::scalar(db(), QStringLiteral("select cpmc from tb_ddb where iid= 5")).toString(),
        QStringLiteral("帽子"));
    // Posting writes the picked values, including the second part, to the table.
    items()->post();
    QCOMPARE(OrderRows::scalar(db(), QStringLiteral("select cpxhgg from tb_ddb where iid= 5"))
                 .toString(),
             QStringLiteral("XL"));
}

void TestOrderList::lineEditorEntryPoints()
{
    QList<bool> opened;
    // The hook records addMode for each opening instead of showing the editor.
    m_fixture->window()->hooks().openLineEditor = [&opened](bool addMode) {
        opened << addMode;
    };
    // spSkinButton20 opens the editor to change an item, spSkinButton19 opens it to add one, and
    // DBGridEh10 is the item grid.
    auto *change = control<QPushButton>("spSkinButton20");
    auto *grid = control<DataGrid>("DBGridEh10");

    // No item query yet: "修改" and a double click do nothing.
    change->click();
    // With no item query open, neither the change button nor opening the current item calls the
    // hook.
    m_controller->mergeView()->openCurrentItem();
    QCOMPARE(opened, QList<bool>{});

    // Adding needs no item, so it opens the editor with addMode true.
    control<QPushButton>("spSkinButton19")->click();
    QCOMPARE(opened, QList<bool>{true});

    setView(true);
    pressRow(page()->grid(StatusTab::All), 2); // items 1, 2; current order 1
    // The noted order id points at item 2, while the press left the items on item 1.
    m_fixture->window()->orderListState().setCurrentOrderId(2);
    change->click();
    QCOMPARE(opened, QList<bool>({true, false}));
    // The change button first moves the items back to the noted order, then opens the editor with
    // addMode false.
    QCOMPARE(items()->integer(QStringLiteral("iid")), 2); // back on the noted item

    QTableView *itemView = grid->view();
    const QModelIndex first = itemView->model()->index(0, grid->sectionOfColumn(1));
    // A single click first makes the first item current; the double click then opens it for a
    // change.
    QTest::mouseClick(itemView->viewport(), Qt::LeftButton, {},
                      itemView->visualRect(first).center());
    QTest::mouseDClick(itemView->viewport(), Qt::LeftButton, {},
                       itemView->visualRect(first).center());
    QCOMPARE(opened, QList<bool>({true, false, false}));
}

void TestOrderList::pageSwitch()
{
    QStringList entered;
    MainWindow *window = m_fixture->window();
    // Each page's entering signal appends a tag, so entered keeps their order.
    connect(window, &MainWindow::singleOrderPageEntered, this, [&entered] { entered << "tabs2"; });
    connect(window, &MainWindow::capturePageEntered, this, [&entered] { entered << "tabs3"; });
    connect(window, &MainWindow::logPageEntered, this, [&entered] { entered << "tabs4"; });
    connect(window, &MainWindow::settingsPageEntered, this, [&entered] { entered << "tabs5"; });
    auto *pages = control<QTabWidget>("PageControl1");

    // Before the flag is set, nothing.
    m_controller->pageSwitch()->setListTabsEntered(false);
    // From code and with the flag cleared, even a direct pageChanged call enters nothing.
    pages->setCurrentIndex(1);
    m_controller->pageSwitch()->pageChanged();
    QCOMPARE(entered, QStringList{});

    m_controller->pageSwitch()->setListTabsEntered(true);
    pages->setCurrentIndex(0);
    // Indices 2, 3, 4 and 1 emit the signals for tabs3, tabs4, tabs5 and tabs2 in that order; page
    // 0 is the list.
    for (int i : {2, 3, 4, 1})
        clickTab(pages, i);
    QCOMPARE(entered, QStringList({"tabs3", "tabs4", "tabs5", "tabs2"}));
    // From code: nothing.
    pages->setCurrentIndex(4);
    // setCurrentIndex from code emits no entering signal.
    QCOMPARE(entered.size(), 4);

    // Back on the list: new groups numbered, the list refreshed and on the row last clicked.
    window->orderListState().setCurrentOrderId(5);
    // Setting the state's order id writes it into the hidden id box.
    QCOMPARE(window->orderIdBox()->text(), QStringLiteral("5"));
    mark();
    // Going back to page 0 gives every row without one a group number, refreshes the marked list
    // back to 13 rows, and moves to iid 5.
    clickTab(pages, 0);
    QCOMPARE(OrderRows::scalar(db(), QStringLiteral("select count(*) from tb_ddb where hbxh= 0"))
                 .toInt(),
             0);
    QCOMPARE(orders()->rowCount(), 13);
    QCOMPARE(orders()->integer(QStringLiteral("iid")), 5);

    // No row with that number: the first row.
    pages->setCurrentIndex(1);
    // No row has iid 999, so the list ends on its first row.
    window->orderListState().setCurrentOrderId(999);
    clickTab(pages, 0);
    QCOMPARE(orders()->currentRow(), 0);
    QCOMPARE(entered.size(), 4);

    // The hidden edit only shows the number: a text put there by other means is not read.
    pages->setCurrentIndex(1);
    window->orderListState().setCurrentOrderId(0);
    // The box's text alone is not used; the state's id 0 matches no row, so the list ends on row
    // 0.
    window->orderIdBox()->setText(QStringLiteral("5"));
    clickTab(pages, 0);
    QCOMPARE(orders()->currentRow(), 0);
}

void TestOrderList::treeClick()
{
    // TreeView1 holds the courier nodes.
    auto *couriers = control<QTreeWidget>("TreeView1");
    QList<QTreeWidgetItem *> found = couriers->findItems(QStringLiteral("圆通"), Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    QCOMPARE(NavigatorFilter::nodeImage(found.first()), NavigatorFilter::NodeImage::Leaf);
    QVERIFY(!found.first()->icon(0).isNull());
    // The buyer box is filled, yet the tree's query ignores it, as the result shows.
    page()->shopFilterBox()->setText(QStringLiteral("amy")); // takes no part
    const QRect rect = couriers->visualItemRect(found.first());
    QTest::mouseClick(couriers->viewport(), Qt::LeftButton, {}, rect.center());
    // The rows of the clicked courier node, with no buyer filter.
    QCOMPARE(iidsOf(*orders()), Iids({13, 1, 3, 5, 6, 7}));

    // The next statement of the list drops the tree's condition; the node stays selected.
    m_controller->pageSwitch()->setListTabsEntered(true);
    clickTab(page()->statusTabs(), int(OrderListQuery::allTabs().indexOf(StatusTab::Printed)));
    // The tree's condition is gone, but the list is narrower than Printed's {2, 3, 4, 10} in
    // tabsAndViews, because the buyer box's text applies again.
    QCOMPARE(iidsOf(*orders()), Iids({2, 3}));
    QVERIFY(found.first()->isSelected());

    // The trees are rebuilt by numbering; a click with no node selected does nothing.
    m_fixture->window()->AssignMergeNumbers();
    // Numbering rebuilt the trees, so no node is selected; the click lands in empty space at the
    // bottom of the viewport.
    mark();
    QTest::mouseClick(couriers->viewport(), Qt::LeftButton, {},
                      QPoint(5, couriers->viewport()->height() - 5));
    QVERIFY(marked());

    // The print-state tree on "已打印": the node's own condition stands alone.
    auto *printing = control<QTreeWidget>("TreeView3");
    // The toolbox page holding TreeView3 is made current, and processEvents lays it out before its
    // item rectangles are read.
    m_fixture->window()->findChild<QToolBox *>()->setCurrentWidget(printing);
    QCoreApplication::processEvents();
    // The second top-level node of the print-state tree; its condition alone gives 2, 4 and 10.
    QTest::mouseClick(printing->viewport(), Qt::LeftButton, {},
                      printing->visualItemRect(printing->topLevelItem(1)).center());
    QCOMPARE(iidsOf(*orders()), Iids({2, 4, 10}));
}

void TestOrderList::amountKeys()
{
    int beeps = 0;
    // Counts the beeps instead of sounding them.
    setKeyBeep([&beeps] { ++beeps; });
    // A standalone form with controls named as in the main window, so the key handling is tested
    // apart from the window.
    QWidget form;
    auto *amount = new QLineEdit(&form);
    amount->setObjectName(QStringLiteral("sedithjje"));
    auto *colour = new QComboBox(&form);
    colour->setObjectName(QStringLiteral("ComboBox2"));
    auto *postcode = new QLineEdit(&form);
    postcode->setObjectName(QStringLiteral("sEdit11"));
    AmountKeys::Controls controls;
    controls.total = amount;
    controls.colour = colour;
    controls.postcode = postcode;
    // Installs the key handling on the three controls handed over in controls.
    AmountKeys::install(controls);
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        QSKIP("the window cannot be made active on this platform");

    amount->setFocus();
    // The letter a is refused with one beep, while the digits, the point and the minus sign are
    // kept.
    QTest::keyClicks(amount, QStringLiteral("12a.5-"));
    QCOMPARE(amount->text(), QStringLiteral("12.5-"));
    QCOMPARE(beeps, 1);
    QTest::keyClick(amount, Qt::Key_Backspace);
    QCOMPARE(amount->text(), QStringLiteral("12.5"));
    QTest::keyClick(amount, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), colour);
    // Return moves the focus from the amount box to the colour box and also beeps once.
    QCOMPARE(beeps, 2); // Enter is no number key either

    postcode->setFocus();
    // In the postcode box x is refused with a beep; Enter beeps again and keeps the focus there,
    // which makes four beeps in all.
    QTest::keyClicks(postcode, QStringLiteral("31x0"));
    QTest::keyClick(postcode, Qt::Key_Enter);
    QCOMPARE(postcode->text(), QStringLiteral("310"));
    QCOMPARE(QApplication::focusWidget(), postcode);
    QCOMPARE(beeps, 4);
}

namespace {

// The named control that holds the focus: the widget itself, or the grid, combo box or tab
// widget it is part of.
QString focusName()
{
    // Gives an empty name when no widget has the focus.
    QWidget *focus = QApplication::focusWidget();
    // A grid's name wins over any inner widget, so a cell editor reports the grid it belongs to.
    for (QWidget *w = focus; w; w = w->parentWidget()) {
        if (qobject_cast<DataGrid *>(w))
            return w->objectName();
    }
    for (QWidget *w = focus; w; w = w->parentWidget()) {
        // Qt names some of its internal widgets with a qt_ prefix; they are skipped in favour of
        // the first named control above them.
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            return w->objectName();
    }
    return QString();
}

} // namespace

// Ctrl+Tab and Ctrl+Shift+Tab leave a list grid while plain Tab moves between its cells; the test
// also walks the focus chain once through the whole query tab.
void TestOrderList::controlTabLeavesTheGrid()
{
    MainWindow *window = m_fixture->window();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    window->refreshOrders();
    DataGrid *grid = page()->grid(StatusTab::All);
    QTableView *view = grid->view();
    QVERIFY(view->model()->rowCount() > 1);
    // The view gets the focus, and then row 0 at column 3 becomes the current cell.
    view->setFocus(Qt::TabFocusReason);
    view->setCurrentIndex(view->model()->index(0, grid->sectionOfColumn(3)));

    // Tab walks the cells, as in Qt's item views.
    QTest::keyClick(view, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), view);
    QCOMPARE(view->currentIndex().row(), 0);
    // Plain Tab moved one cell to the right: column 3 to column 4, on the same row.
    QCOMPARE(grid->columnOfSection(view->currentIndex().column()), 4);

    // Ctrl+Tab leaves for the next control, Shift+Tab there comes back; Ctrl+Shift+Tab leaves
    // for the control before.
    QTest::keyClick(view, Qt::Key_Tab, Qt::ControlModifier);
    // The next control after the grid; the message names the control holding the focus if this
    // fails.
    QWidget *next = QApplication::focusWidget();
    QVERIFY(next);
    QVERIFY2(!grid->isAncestorOf(next), qPrintable(focusName()));
    // Shift+Tab from that control returns to the view, so the two moves are each other's reverse.
    QTest::keyClick(next, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), view);
    QTest::keyClick(view, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    QWidget *before = QApplication::focusWidget();
    QVERIFY2(before && !grid->isAncestorOf(before), qPrintable(focusName()));
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), view);
    // Also from a cell being edited: the typing is kept, the grid left.
    view->setCurrentIndex(view->model()->index(0, grid->sectionOfColumn(3)));
    // Typing X opens a cell editor inside the view with that letter, and the editor takes the
    // focus.
    QTest::keyClick(view, Qt::Key_X);
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != view && view->isAncestorOf(editor));
    // Ctrl+Tab from the editor commits the typed letter and leaves for the same next control; QTRY
    // waits up to two seconds for the focus to move.
    QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!grid->isAncestorOf(QApplication::focusWidget()), 2000);
    QCOMPARE(QApplication::focusWidget(), next);
    // The cell holds the lowercase x typed through the editor.
    QCOMPARE(view->model()->index(0, grid->sectionOfColumn(3)).data().toString(),
             QStringLiteral("x"));

    // Tab and Ctrl+Tab from there reach every control of the query tab, in reading order
    // (a picker button beside its focused box), and come back to the grid.
    view->setFocus(Qt::TabFocusReason);
    // Names of the controls met, one per step; up to 300 steps, so a chain that never comes back
    // ends the loop anyway.
    QStringList met;
    for (int i = 0; i < 300; ++i) {
        QWidget *focus = QApplication::focusWidget();
        // Any QTableView takes Ctrl+Tab to leave it, since plain Tab would only walk its cells.
        const bool inGrid = focus && qobject_cast<QTableView *>(focus);
        QTest::keyClick(focus, Qt::Key_Tab, inGrid ? Qt::ControlModifier : Qt::NoModifier);
        met << focusName();
        if (QApplication::focusWidget() == view)
            break;
    }
    // The walk must end back on the All grid, DBGridEh1, after passing through every other stop.
    QVERIFY2(met.last() == QStringLiteral("DBGridEh1"), qPrintable(met.join(QLatin1Char(' '))));
    // The query tab's controls in reading order; each picker button comes right after its box, as
    // the button shows while the box has the focus.
    const QStringList queryRow = {"editrq1",  "BitBtn7",        "editrq2",       "BitBtn8",
                                  "rrrq1",    "cbxz2",          "editdp",        "editspmc",
                                  "BitBtn10", "spSkinButton16", "spSkinButton25"};
    // The row must appear as one unbroken run within the names met.
    qsizetype from = met.indexOf(queryRow.first());
    QVERIFY2(from >= 0, qPrintable(met.join(QLatin1Char(' '))));
    QCOMPARE(met.mid(from, queryRow.size()), queryRow);
}

// A title click sorts beside the window; text typed into a cell meanwhile is saved when the
// sorted rows arrive, and shows in its row where the sort put it.
void TestOrderList::typingDuringATitleSortIsKept()
{
    // Set so that the click on All requeries; Closed is made current first so that the click is a
    // change.
    m_controller->pageSwitch()->setListTabsEntered(true);
    setView(false);
    page()->setActiveTab(StatusTab::Closed);
    clickTab(page()->statusTabs(), int(OrderListQuery::allTabs().indexOf(StatusTab::All)));
    // The click loads the rows apart from the window; QTRY waits until they have arrived.
    QTRY_VERIFY(!orders()->rowsPending());
    QCOMPARE(iidsOf(*orders()).first(), 13);

    DataGrid *grid = page()->grid(StatusTab::All);
    QTableView *view = grid->view();
    QHeaderView *titles = view->horizontalHeader();
    // The visual section of the tbyhm column, whose title is clicked to sort.
    const int buyerSection = grid->sectionOfColumn(grid->columnIndex(QStringLiteral("tbyhm")));
    view->scrollTo(view->model()->index(0, buyerSection));
    // Clicks the middle of the title section, read from the header's own geometry.
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(buyerSection) +
                                 titles->sectionSize(buyerSection) / 2,
                             titles->height() / 2));
    // The sort has started and its rows are not in yet.
    QVERIFY(orders()->rowsPending()); // sorting

    // 卖方备注 of the first row shown (iid 13), typed while the sort runs.
    const QModelIndex note =
        view->model()->index(0, grid->sectionOfColumn(grid->columnIndex(QStringLiteral("mfbz"))));
    // Row 0 is still iid 13 while the sort runs.
    view->scrollTo(note);
    const QPoint at = view->visualRect(note).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(view->currentIndex(), note);
    // The editor opens with this letter, so the text starts with a.
    QTest::keyClick(view, Qt::Key_A); // opens the editor with its letter
    QWidget *editor = view->indexWidget(note);
    QVERIFY(editor);
    // keyClick has no keys for these characters, so they are sent as text with Key_unknown.
    for (const QString &letter : {QStringLiteral("加"), QStringLiteral("急")})
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, letter, {});
    // Typing happened while the sorted rows were still pending.
    QVERIFY(orders()->rowsPending());

    // Once the rows arrive, the typed note must be in the table for iid 13.
    QTRY_VERIFY(!orders()->rowsPending());
    const QString typed = QStringLiteral("a加急");
    QCOMPARE(OrderRows::scalar(db(), QStringLiteral("select mfbz from tb_ddb where iid = 13"))
                 .toString(),
             typed);
    const Iids sorted = iidsOf(*orders());
    QCOMPARE_NE(sorted.first(), 13); // the rows did move
    // Finds iid 13 at its sorted row and checks that the grid shows the typed note there.
    const QModelIndex shown = view->model()->index(int(sorted.indexOf(13)), note.column());
    QCOMPARE(shown.data().toString(), typed);
    // The sort keeps iid 13 as the current row.
    QCOMPARE(orders()->integer(QStringLiteral("iid")), 13); // still the current row
}

void TestOrderList::typedNoteIsKeptWhenTheSellerMovesOn_data()
{
    QTest::addColumn<QString>("move");
    // Each row names how the seller leaves the edited cell: a click on the next row, Tab, or a
    // click on another cell of the same row.
    QTest::newRow("click on another row") << QStringLiteral("row");
    QTest::newRow("Tab") << QStringLiteral("tab");
    QTest::newRow("click on another cell of the row") << QStringLiteral("cell");
}

// 卖方备注 typed into a cell (the editor opened by typing or by F2) and left without
// Enter: the text is in the cell where the seller goes, and in the file once the row is left,
// with the row clicked current.
void TestOrderList::typedNoteIsKeptWhenTheSellerMovesOn()
{
    // The setup matches typingDuringATitleSortIsKept, except that the window must be active for
    // the key and focus checks.
    QFETCH(QString, move);
    m_controller->pageSwitch()->setListTabsEntered(true);
    setView(false);
    page()->setActiveTab(StatusTab::Closed);
    clickTab(page()->statusTabs(), int(OrderListQuery::allTabs().indexOf(StatusTab::All)));
    QTRY_VERIFY(!orders()->rowsPending());
    QVERIFY(activate());

    DataGrid *grid = page()->grid(StatusTab::All);
    QTableView *view = grid->view();
    const int noteColumn = grid->sectionOfColumn(grid->columnIndex(QStringLiteral("mfbz")));
    // Scrolls a cell into view and clicks its centre.
    const auto clickCell = [view](const QModelIndex &cell) {
        view->scrollTo(cell);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    };
    // Reads mfbz for one iid straight from the table, so the check sees what was written.
    const auto storedNote = [this](qint64 iid) {
        return OrderRows::scalar(db(),
                                 QStringLiteral("select mfbz from tb_ddb where iid = %1").arg(iid))
            .toString();
    };
    // Sends each character as text with Key_unknown, so any character can be typed, CJK ones
    // included.
    const auto typeInto = [view](const QString &text) {
        QWidget *editor = view->indexWidget(view->currentIndex());
        QVERIFY(editor);
        for (const QChar letter : text)
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(letter), {});
    };

    // Each way of opening the editor, one row after the other (a double click opens the
    // receiver's editor instead).
    const struct {
        // Rows 0 and 2 are used, so the row below each one is still free to move to.
        int row;
        const char *opening;
    } notes[] = {{0, "typing"}, {2, "F2"}};
    // Both openings run in each data row, one after the other on different rows.
    for (const auto &note : notes) {
        const QString opening = QString::fromLatin1(note.opening);
        const QModelIndex cell = view->model()->index(note.row, noteColumn);
        clickCell(cell);
        QCOMPARE(view->currentIndex(), cell);
        const qint64 iid = orders()->integer(QStringLiteral("iid"));
        QString typed;
        // Typing b opens the editor with that letter; F2 opens it holding the stored note.
        if (opening == QLatin1String("typing")) {
            QTest::keyClick(view, Qt::Key_B); // opens the editor with its letter
            typed = QStringLiteral("b");
        } else {
            QTest::keyClick(view, Qt::Key_F2);
        }
        // The editor must be open after either key; the message names the opening if it is not.
        QVERIFY2(view->indexWidget(cell), note.opening);
        QWidget *editor = view->indexWidget(cell);
        // F2 keeps the note there: the seller replaces it.
        if (typed.isEmpty())
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        // The same text is added after the letter, or in place of the selected note; typed keeps
        // the full expected text.
        typeInto(QStringLiteral("先发") + opening);
        typed += QStringLiteral("先发") + opening;

        // went is the cell the seller moves to.
        QModelIndex went;
        // The click lands on column 3 of the next row.
        if (move == QLatin1String("row")) {
            went = view->model()->index(note.row + 1, grid->sectionOfColumn(3));
            clickCell(went);
        } else if (move == QLatin1String("tab")) {
            // Tab from the editor moves the current cell and opens the next one's editor.
            QTest::keyClick(editor, Qt::Key_Tab);
            went = view->currentIndex();
        } else {
            // The click lands on column 3 of the same row, so the row stays current.
            went = view->model()->index(note.row, grid->sectionOfColumn(3));
            clickCell(went);
        }
        // The edited cell's editor must be closed whichever way the seller left.
        QVERIFY2(!view->indexWidget(cell), note.opening); // the editor is closed
        if (move != QLatin1String("tab"))                 // Tab goes on editing the next cell
            QVERIFY(!view->indexWidget(went));
        QCOMPARE(view->currentIndex(), went);
        // The data set's current row follows the cell the seller moved to.
        QCOMPARE(orders()->currentRow(), went.row());
        QCOMPARE(cell.data().toString(), typed);
        // Leaving the row writes the note at once; staying on the row only keeps it in the cell.
        if (move == QLatin1String("row")) {
            QCOMPARE(storedNote(iid), typed);
        } else {
            // Still on its row: stored as the seller leaves the row.
            QCOMPARE(orders()->integer(QStringLiteral("iid")), iid);
            // A click on the next row leaves it; the note is then stored and that row becomes
            // current.
            clickCell(view->model()->index(note.row + 1, noteColumn));
            QCOMPARE(storedNote(iid), typed);
            QCOMPARE(orders()->currentRow(), note.row + 1);
        }
    }
}

// Builds the application object and runs every private slot of the class; the moc include after it
// supplies the meta-object for the Q_OBJECT class defined in this file.
QTEST_MAIN(TestOrderList)
#include "test_orderlist.moc"
