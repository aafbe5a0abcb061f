#include <QTest>

#include "connection.h"
#include "dataset.h"
#include "keysetscan.h"
#include "orderdatabase.h"
#include "orderlistquery.h"
#include "orderlistrows.h"
#include "sqlstatement.h"
#include "testfolders.h"
#include "treefilterquery.h"

Q_DECLARE_METATYPE(NavigatorTree)
Q_DECLARE_METATYPE(StatusTab)

using namespace OrderListRows;
using Iids = QList<qint64>;

class TestTreeFilterQuery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void nodes_data();
    void nodes();
    void unknownNodeLeavesListAlone_data();
    void unknownNodeLeavesListAlone();
    void badDateLeavesListClosed();
    void nodeTextIsBound();
    void listReadsAlongItsIndex_data();
    void listReadsAlongItsIndex();

private:
    Iids listed(NavigatorTree tree, const QString &node, const OrderListFilter &filter);

    TestFolders *m_folders = nullptr;
    Connection m_db;
};

void TestTreeFilterQuery::initTestCase()
{
    m_folders = new TestFolders;
    createOrderDatabase(orderDatabasePath(m_folders->home()));
    m_db = openOrderDatabase(m_folders->home());
    QCOMPARE(write(m_db), Iids({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

void TestTreeFilterQuery::cleanupTestCase()
{
    m_db.close();
    m_db = {};
    delete m_folders;
}

Iids TestTreeFilterQuery::listed(NavigatorTree tree, const QString &node,
                                 const OrderListFilter &filter)
{
    DataSet list(QStringLiteral("qalldd"));
    list.setDatabase(m_db);
    if (!TreeFilterQuery::run(tree, node, filter, list))
        return {-1};
    return iidsOf(list);
}

void TestTreeFilterQuery::nodes_data()
{
    QTest::addColumn<NavigatorTree>("tree");
    QTest::addColumn<QString>("node");
    QTest::addColumn<StatusTab>("tab");
    QTest::addColumn<bool>("merge");
    QTest::addColumn<QString>("buyer"); // the buyer and product filters take no part
    QTest::addColumn<Iids>("expected");

    const auto courier = NavigatorTree::Courier;
    const auto province = NavigatorTree::Province;
    const auto print = NavigatorTree::PrintState;
    const auto shop = NavigatorTree::Shop;
    const QString none;
    const QString never = QStringLiteral("都未打印过的订单");
    const QString unshipped = QStringLiteral("已打印未发货订单");

    QTest::newRow("courier, detail")
        << courier << "圆通" << StatusTab::All << false << none << Iids{13, 1, 3, 5, 6, 7};
    QTest::newRow("courier, buyer filter ignored")
        << courier << "中通" << StatusTab::All << false << "bob" << Iids{14, 2, 4, 8, 9, 10, 11};
    QTest::newRow("courier, merge: a group with any row of it")
        << courier << "圆通" << StatusTab::All << true << none << Iids{13, 1, 3, 5, 6};
    QTest::newRow("courier on 已打印")
        << courier << "圆通" << StatusTab::Printed << false << none << Iids{3};
    QTest::newRow("courier on 退款中, merge")
        << courier << "中通" << StatusTab::Refund << true << none << Iids{};
    QTest::newRow("all couriers, detail")
        << courier << "全部快递" << StatusTab::All << false << "amy"
        << Iids{13, 14, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // Listed like the common statement: by the group's first printed row, also when the
    // group's first row is unprinted (amy's row 2).
    QTest::newRow("all couriers on 已打印, merge")
        << courier << "全部快递" << StatusTab::Printed << true << none << Iids{2, 3, 4, 10};
    QTest::newRow("all provinces on 未付款, merge")
        << province << "全部省份" << StatusTab::Unpaid << true << none << Iids{6};
    QTest::newRow("province, detail")
        << province << "浙江省" << StatusTab::All << false << none << Iids{1, 2, 6, 7, 8, 9};
    QTest::newRow("province on 其它状态")
        << province << "广东省" << StatusTab::Closed << false << none << Iids{10};
    QTest::newRow("shop, detail") << shop << "店A" << StatusTab::All << false << "eve"
                                  << Iids{13, 1, 2, 6, 7, 8};
    QTest::newRow("shop, merge") << shop << "店A" << StatusTab::All << true << none
                                 << Iids{13, 1, 6, 8};
    QTest::newRow("all shops on 屯货")
        << shop << "全部店铺" << StatusTab::Held << false << none << Iids{7};
    QTest::newRow("never printed")
        << print << never << StatusTab::All << false << none << Iids{13, 14, 1, 5, 6, 7, 8, 9, 11};
    QTest::newRow("never printed on 已打印: the tab adds nothing")
        << print << never << StatusTab::Printed << false << none
        << Iids{13, 14, 1, 5, 6, 7, 8, 9, 11};
    QTest::newRow("never printed on 已付款")
        << print << never << StatusTab::Paid << false << none << Iids{13, 14, 1, 5, 8, 9, 11};
    QTest::newRow("never printed, merge")
        << print << never << StatusTab::All << true << none << Iids{13, 14, 1, 5, 6, 8, 9, 11};
    QTest::newRow("printed unshipped")
        << print << unshipped << StatusTab::All << false << none << Iids{2, 4, 10};
    QTest::newRow("printed unshipped on 已发货: the tab adds nothing")
        << print << unshipped << StatusTab::Shipped << false << none << Iids{2, 4, 10};
    QTest::newRow("printed unshipped on 其它状态")
        << print << unshipped << StatusTab::Closed << false << none << Iids{10};
    // amy's D1 group is listed by its printed row 2 although its first row is unprinted.
    QTest::newRow("printed unshipped, merge")
        << print << unshipped << StatusTab::All << true << none << Iids{2, 4, 10};
}

void TestTreeFilterQuery::nodes()
{
    QFETCH(NavigatorTree, tree);
    QFETCH(QString, node);
    QFETCH(StatusTab, tab);
    QFETCH(bool, merge);
    QFETCH(QString, buyer);
    QFETCH(Iids, expected);

    OrderListFilter filter;
    filter.dateFrom = day(D1);
    filter.dateTo = day(D2);
    filter.buyer = buyer;
    filter.product = buyer.isEmpty() ? QString() : QStringLiteral("毛衣");
    filter.tab = tab;
    filter.mergeView = merge;
    QCOMPARE(listed(tree, node, filter), expected);
}

void TestTreeFilterQuery::unknownNodeLeavesListAlone_data()
{
    QTest::addColumn<NavigatorTree>("tree");
    QTest::addColumn<QString>("node");
    QTest::newRow("print tree, other text") << NavigatorTree::PrintState << "全部快递";
    QTest::newRow("courier tree, empty text") << NavigatorTree::Courier << "";
}

void TestTreeFilterQuery::unknownNodeLeavesListAlone()
{
    QFETCH(NavigatorTree, tree);
    QFETCH(QString, node);
    DataSet list;
    list.setDatabase(m_db);
    list.setSql(QStringLiteral("select * from tb_ddb where iid= 12"));
    list.open();
    OrderListFilter filter;
    filter.dateFrom = filter.dateTo = QStringLiteral("not a date");
    QVERIFY(!TreeFilterQuery::run(tree, node, filter, list));
    QCOMPARE(iidsOf(list), Iids{12});
}

void TestTreeFilterQuery::badDateLeavesListClosed()
{
    DataSet list;
    list.setDatabase(m_db);
    list.setSql(QStringLiteral("select * from tb_ddb"));
    list.open();
    OrderListFilter filter;
    filter.dateFrom = day(D1);
    filter.dateTo = QStringLiteral("2013-13-01");
    QVERIFY_THROWS_EXCEPTION(InvalidDateError,
                             TreeFilterQuery::run(NavigatorTree::Courier, "圆通", filter, list));
    QVERIFY(!list.isOpen());
}

void TestTreeFilterQuery::nodeTextIsBound()
{
    // A node text is a value, never statement text.
    OrderRows::insertOrder(m_db, QStringLiteral("gus"), D0, 9,
                           {{"kdmc", QStringLiteral("x' or '1'='1")}});
    OrderListFilter filter;
    filter.dateFrom = day(D0);
    filter.dateTo = day(D2);
    QCOMPARE(listed(NavigatorTree::Courier, QStringLiteral("x' or '1'='1"), filter), Iids{15});
    QCOMPARE(listed(NavigatorTree::Courier, QStringLiteral("x%"), filter), Iids{});
    // A range of one day lists that day's rows.
    filter.dateTo = day(D0);
    QCOMPARE(listed(NavigatorTree::Courier, QStringLiteral("圆通"), filter), Iids{12});
}

QTEST_GUILESS_MAIN(TestTreeFilterQuery)
#include "test_treefilterquery.moc"

// The order list on every status tab, and under a node of the print tree, is read along the
// schema's index in its own order: neither its first page nor a later slice needs SQLite's sorter.
void TestTreeFilterQuery::listReadsAlongItsIndex_data()
{
    QTest::addColumn<StatusTab>("tab");
    QTest::addColumn<bool>("printNode");
    for (const StatusTab tab :
         {StatusTab::All, StatusTab::NotPrinted, StatusTab::Printed, StatusTab::Unpaid,
          StatusTab::Paid, StatusTab::Shipped, StatusTab::Refund, StatusTab::Exchange,
          StatusTab::Held, StatusTab::Closed})
        QTest::newRow(qPrintable(OrderListQuery::tabName(tab))) << tab << false;
    QTest::newRow("printed, not shipped node") << StatusTab::All << true;
}

void TestTreeFilterQuery::listReadsAlongItsIndex()
{
    QFETCH(StatusTab, tab);
    QFETCH(bool, printNode);
    OrderListFilter filter;
    filter.dateFrom = QStringLiteral("2011-05-29");
    filter.dateTo = QStringLiteral("2013-05-28");
    filter.tab = tab;
    const OrderListQuery::Statement statement =
        printNode ? *TreeFilterQuery::build(NavigatorTree::PrintState,
                                            TreeFilterQuery::printedUnshippedNode(), filter)
                  : OrderListQuery::build(filter);
    QVariantMap values;
    for (const auto &[name, value] : std::as_const(statement.params))
        values.insert(parameterKey(name), value);
    KeysetScan scan(m_db,
                    QStringLiteral("(\n") + statement.lines.join(QLatin1Char('\n')) +
                        QStringLiteral("\n)"),
                    {}, values, {{QStringLiteral("hbxh"), false}, {QStringLiteral("iid"), false}},
                    {QStringLiteral("kdfy"), QStringLiteral("gmsl"), QStringLiteral("hjje")});
    QVERIFY2(!scan.sortsEachSlice(), qPrintable(scan.nextSql()));
    scan.read(1, -1, [](sqlite3_stmt *) {});
    QVERIFY2(!scan.sortsEachSlice(), qPrintable(scan.nextSql()));
}
