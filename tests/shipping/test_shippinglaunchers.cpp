/*
 * Tests that each shipping command on the main window loads the expected orders into the shipping
 * window's list, or reports a bad start date through the prompter instead. Each data row seeds the
 * fixture database from the orders table, refreshes the order list, puts its cursor on one order,
 * installs the launchers, and then sets the start date and the buyer and product filters before
 * running the command. The launchers' showWindow hook is replaced, so the test records whether the
 * window would appear and which ddh values the shipping list holds at that moment. A second test
 * checks that an empty order list opens nothing, and which commands are visible.
 */
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "commands.h"
#include "dataset.h"
#include "handlerguard.h"
#include "mainwindow.h"
#include "mainwindowfixture.h"
#include "orderdatamodule.h"
#include "orderlistcontroller.h"
#include "orderlistpage.h"
#include "orderrows.h"
#include "scriptedprompter.h"
#include "shippingdata.h"
#include "shippinglaunchers.h"
#include "shippingwindow.h"
#include "sqlvalue.h"

// QTest::addColumn<Command> and QFETCH store Command values in QVariant-based test data, so the
// type must be registered here.
Q_DECLARE_METATYPE(Command)

namespace {

// Fixed date handed to both fixtures, so the results do not depend on the real clock.
const QDate today(2013, 5, 28);

// Each entry becomes one row in the orders table; ticked, held and shipped fill the sfxz, sfth and
// sffh columns.
struct Order {
    const char *ddh;
    // Orders sharing a non-zero hbxh, like the three with 5, form the merge group that N68 loads;
    // 0 marks orders with none.
    int hbxh;
    QDate captured;
    const char *buyer;
    const char *product;
    bool ticked;
    bool held;
    bool shipped;
};

// 10000000000004 (captured 05-11) lies after the list's end date of 2013-05-10, and 10000000000007
// (04-30) lies before the 2013-05-01 start, so every row leaves both out.
const Order orders[] = {
    {"10000000000001", 5, QDate(2013, 5, 1), "b1", "p1", true, false, false},
    {"10000000000001_2", 5, QDate(2013, 5, 1), "b1", "p1", true, false, false},
    {"10000000000002", 5, QDate(2013, 5, 1), "b1", "p2", true, true, false},
    {"10000000000003", 6, QDate(2013, 5, 10), "b2", "p2", true, false, true},
    {"10000000000004", 7, QDate(2013, 5, 11), "b2", "p1", true, false, false},
    {"10000000000005", 0, QDate(2013, 5, 5), "b1", "p9", false, false, false},
    {"10000000000006", 0, QDate(2013, 5, 5), "b3", "p1", false, false, false},
    {"10000000000007", 8, QDate(2013, 4, 30), "b1", "p1", true, false, false},
};

} // namespace

class TestShippingLaunchers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void launchers_data();
    void launchers();
    void emptyOrderListShowsNothing();
};

void TestShippingLaunchers::launchers_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("current"); // order under the list's cursor
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("buyer");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QStringList>("loaded");
    QTest::addColumn<QString>("failure"); // the window is not shown

    // Only the start date varies per row; the end date stays at 2013-05-10 as set in launchers().
    const QString range = QStringLiteral("2013-05-01");
    // Holds 10000000000001 of group 5 while the held 10000000000002 is under the cursor; the b2
    // and p2 filters do not remove the b1 and p1 orders here.
    QTest::newRow("N68: the merge group, unshipped and not held")
        << Command::ShipCurrentOrder << "10000000000002" << range << "b2"
        << "p2" << QStringList{"10000000000001"} << "";
    QTest::newRow("N68 without a merge number: the order alone")
        << Command::ShipCurrentOrder << "10000000000005" << range << ""
        << "" << QStringList{"10000000000005"} << "";
    QTest::newRow("N69: ticked in the range, shipped and held too")
        << Command::ShipTickedOrders << "10000000000001" << range << ""
        << "" << QStringList{"10000000000001", "10000000000002", "10000000000003"} << "";
    // No ticked order belongs to b3, so the window is still shown but its list is empty.
    QTest::newRow("N69 with a buyer no ticked order has")
        << Command::ShipTickedOrders << "10000000000001" << range << "b3"
        << "" << QStringList{} << "";
    QTest::newRow("N70: ticked and shipped")
        << Command::ShipTickedShippedOrders << "10000000000001" << range << ""
        << "" << QStringList{"10000000000003"} << "";
    // From 05-01 to 05-10, the held 10000000000002 and the shipped 10000000000003 drop out; the
    // expected order is the order the list must hold.
    QTest::newRow("N71: unshipped, not held")
        << Command::ShipAllOrders << "10000000000003" << range << ""
        << "" << QStringList{"10000000000005", "10000000000006", "10000000000001"} << "";
    QTest::newRow("N71 with both filters")
        << Command::ShipAllOrders << "10000000000003" << range << "b1"
        << "p1" << QStringList{"10000000000001"} << "";
    // Month 13 makes the start unparseable, so the prompter's message replaces the window.
    QTest::newRow("N71 with a start that is no date")
        << Command::ShipAllOrders << "10000000000003"
        << "2013-13-45"
        << ""
        << "" << QStringList() << "'2013-13-45' 不是有效的日期";
}

void TestShippingLaunchers::launchers()
{
    QFETCH(Command, command);
    QFETCH(QString, current);
    QFETCH(QString, from);
    QFETCH(QString, buyer);
    QFETCH(QString, product);
    QFETCH(QStringList, loaded);
    QFETCH(QString, failure);

    MainWindowFixture fixture(today);
    QVERIFY(fixture.makeWindow());
    for (const Order &o : orders)
        OrderRows::insertOrder(
            fixture.db(), QString::fromLatin1(o.buyer), o.captured, o.hbxh,
            {{QStringLiteral("ddh"), QString::fromLatin1(o.ddh)},
             {QStringLiteral("cpmc"), QString::fromLatin1(o.product)},
             {QStringLiteral("sfxz"), SqlValue::boolean(o.ticked)},
             {QStringLiteral("sfth"), SqlValue::boolean(o.held)},
             {QStringLiteral("sffh"), o.shipped ? QStringLiteral("是") : QStringLiteral("否")}});
    OrderListPage *page = fixture.orderList()->page();
    page->dateFromBox()->setText(QStringLiteral("2013-04-01"));
    page->dateToBox()->setText(QStringLiteral("2013-05-10"));
    fixture.window()->refreshOrders();
    DataSet &orderList = *fixture.dataModule()->orderList();
    // Puts the order list's cursor on the row's current order, which ShipCurrentOrder acts on; the
    // check fails if that order is not in the refreshed list.
    QVERIFY(orderList.locate(QStringLiteral("ddh"), current));

    ShippingLaunchers *launchers = ShippingLaunchers::install(
        *fixture.window(), *fixture.settings(), *fixture.dataModule(), *page);
    bool shown = false;
    QStringList numbers;
    // Stands in for showing the window and copies the shipping list's ddh values in list order.
    launchers->showWindow = [&] {
        shown = true;
        DataSet &shippingList = *launchers->window().data().shippingList();
        for (shippingList.first(); !shippingList.eof(); shippingList.next())
            numbers << shippingList.text(QStringLiteral("ddh"));
    };
    // The filters change after the refresh, so the commands must read the boxes themselves. For
    // example, 10000000000007 was loaded with the 04-01 start but is excluded by a 05-01 start.
    page->dateFromBox()->setText(from);
    page->shopFilterBox()->setText(buyer);
    page->productFilterBox()->setText(product);
    guarded([&] { fixture.window()->runCommand(command); });

    // The window appears exactly when no failure is expected, and then the prompter must have
    // shown no text at all.
    QCOMPARE(shown, failure.isEmpty());
    QCOMPARE(numbers, loaded);
    QCOMPARE(fixture.prompter()->texts(), failure.isEmpty() ? QStringList() : QStringList{failure});
}

void TestShippingLaunchers::emptyOrderListShowsNothing()
{
    MainWindowFixture fixture(today);
    QVERIFY(fixture.makeWindow());
    OrderListPage *page = fixture.orderList()->page();
    page->dateFromBox()->setText(QStringLiteral("2013-04-01"));
    page->dateToBox()->setText(QStringLiteral("2013-05-10"));
    fixture.window()->refreshOrders();
    ShippingLaunchers *launchers = ShippingLaunchers::install(
        *fixture.window(), *fixture.settings(), *fixture.dataModule(), *page);
    bool shown = false;
    // Only records a call, because with no orders no shipping list should be filled.
    launchers->showWindow = [&] {
        shown = true;
    };
    for (Command command : {Command::ShipCurrentOrder, Command::ShipTickedOrders,
                            Command::ShipTickedShippedOrders, Command::ShipAllOrders})
        fixture.window()->runCommand(command);
    // All four commands ran against the empty list, and none of them may open the window or the
    // shipping list.
    QVERIFY(!shown);
    QVERIFY(!launchers->window().data().shippingList()->isOpen());
    // N70 stays out of the menu.
    QVERIFY(!fixture.window()->command(Command::ShipTickedShippedOrders)->isVisible());
    // Unlike N70, the N71 command stays visible in the menu.
    QVERIFY(fixture.window()->command(Command::ShipAllOrders)->isVisible());
}

QTEST_MAIN(TestShippingLaunchers)
#include "test_shippinglaunchers.moc"
