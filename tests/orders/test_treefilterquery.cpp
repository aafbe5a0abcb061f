/*
 * Tests TreeFilterQuery, which turns a navigator tree's node and an order list filter into a
 * statement and opens it into a DataSet. One shared database is filled once in initTestCase and
 * used by the node, unknown node, bad date and binding tests, which go through the listed helper.
 * The plan test builds each statement, wraps it in a KeysetScan and checks SQLite's query plan for
 * the expected covering index and no sorter. It checks the first slice, a later slice, and a piece
 * that ends at a key. The slicing test fills its own database with 3,000 generated orders and
 * compares a paged, sliced read against a whole read of the same statement.
 */
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include "connection.h"
#include "dataset.h"
#include "intervals.h"
#include "keysetscan.h"
#include "orderdatabase.h"
#include "orderlistquery.h"
#include "orderlistrows.h"
#include "rawsql.h"
#include "sqlstatement.h"
#include "sqlvalue.h"
#include "testfolders.h"
#include "treefilterquery.h"

// Declaring the metatypes lets QTest data columns hold NavigatorTree and StatusTab values and
// QFETCH read them back.
Q_DECLARE_METATYPE(NavigatorTree)
Q_DECLARE_METATYPE(StatusTab)

using namespace OrderListRows;
using Iids = QList<qint64>;

// Qt runs the private slots in the order they are declared here. So the row that nodeTextIsBound
// inserts comes after the nodes rows were checked, and their expected lists never include it.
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
    void treeListComesInSlicesAsAFullReadListsIt_data();
    void treeListComesInSlicesAsAFullReadListsIt();

private:
    // Runs a node into a fresh list and returns its iids in list order, or the single value -1
    // when run refuses the node, so a refusal can't pass for an empty list.
    Iids listed(NavigatorTree tree, const QString &node, const OrderListFilter &filter);

    // Owned by the test case: created in initTestCase and deleted in cleanupTestCase, after the
    // connection into it is gone.
    TestFolders *m_folders = nullptr;
    Connection m_db;
};

// The later expected lists depend on the fixture rows getting iids 1 to 14 in this order, so the
// write's result is checked before any test uses them.
void TestTreeFilterQuery::initTestCase()
{
    m_folders = new TestFolders;
    createOrderDatabase(orderDatabasePath(m_folders->home()));
    m_db = openOrderDatabase(m_folders->home());
    QCOMPARE(write(m_db), Iids({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

// The connection is closed and reset before the folders that hold the database file are deleted,
// so no open handle outlives them.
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
    // A false result means the node matched no tree; the list is then not read.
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

    // Short names keep each data row on a line or two.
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
    // Compared with the detail row above, row 7 is missing once the merge view is on, while the
    // other rows stay in the same order.
    QTest::newRow("courier, merge: a group with any row of it")
        << courier << "圆通" << StatusTab::All << true << none << Iids{13, 1, 3, 5, 6};
    QTest::newRow("courier on 已打印")
        << courier << "圆通" << StatusTab::Printed << false << none << Iids{3};
    // A known node whose rows all fail the tab gives an empty list, not the -1 of a refused node.
    QTest::newRow("courier on 退款中, merge")
        << courier << "中通" << StatusTab::Refund << true << none << Iids{};
    // Row 12 is missing from every D1 to D2 list because it lies on D0, as the last check of
    // nodeTextIsBound shows.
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
    // The province node and the print-state node both give row 10 alone on the Closed tab.
    QTest::newRow("province on 其它状态")
        << province << "广东省" << StatusTab::Closed << false << none << Iids{10};
    QTest::newRow("shop, detail") << shop << "店A" << StatusTab::All << false << "eve"
                                  << Iids{13, 1, 2, 6, 7, 8};
    QTest::newRow("shop, merge") << shop << "店A" << StatusTab::All << true << none
                                 << Iids{13, 1, 6, 8};
    QTest::newRow("all shops on 屯货")
        << shop << "全部店铺" << StatusTab::Held << false << none << Iids{7};
    // The print-state nodes take the texts from the two constants above.
    QTest::newRow("never printed")
        << print << never << StatusTab::All << false << none << Iids{13, 14, 1, 5, 6, 7, 8, 9, 11};
    QTest::newRow("never printed on 已打印: the tab adds nothing")
        << print << never << StatusTab::Printed << false << none
        << Iids{13, 14, 1, 5, 6, 7, 8, 9, 11};
    // The Paid tab takes rows 6 and 7 out of the plain never-printed list.
    QTest::newRow("never printed on 已付款")
        << print << never << StatusTab::Paid << false << none << Iids{13, 14, 1, 5, 8, 9, 11};
    // Against the plain never-printed list, merge drops only row 7.
    QTest::newRow("never printed, merge")
        << print << never << StatusTab::All << true << none << Iids{13, 14, 1, 5, 6, 8, 9, 11};
    QTest::newRow("printed unshipped")
        << print << unshipped << StatusTab::All << false << none << Iids{2, 4, 10};
    QTest::newRow("printed unshipped on 已发货: the tab adds nothing")
        << print << unshipped << StatusTab::Shipped << false << none << Iids{2, 4, 10};
    // The Closed tab leaves only row 10 of the printed-unshipped rows.
    QTest::newRow("printed unshipped on 其它状态")
        << print << unshipped << StatusTab::Closed << false << none << Iids{10};
    // amy's D1 group is listed by its printed row 2 although its first row is unprinted.
    QTest::newRow("printed unshipped, merge")
        << print << unshipped << StatusTab::All << true << none << Iids{2, 4, 10};
}

// Every row uses the D1 to D2 range. Only the tree, node, tab, merge view and the buyer column
// change.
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
    // A product is set only in rows that also set a buyer, so those rows show that both filters
    // leave the tree's list unchanged.
    filter.product = buyer.isEmpty() ? QString() : QStringLiteral("毛衣");
    filter.tab = tab;
    filter.mergeView = merge;
    QCOMPARE(listed(tree, node, filter), expected);
}

// A node text known to another tree, and an empty text, both count as unknown nodes.
void TestTreeFilterQuery::unknownNodeLeavesListAlone_data()
{
    QTest::addColumn<NavigatorTree>("tree");
    QTest::addColumn<QString>("node");
    QTest::newRow("print tree, other text") << NavigatorTree::PrintState << "全部快递";
    QTest::newRow("courier tree, empty text") << NavigatorTree::Courier << "";
}

// The list is already open on row 12, and the dates can't be parsed. No exception is expected, so
// run must refuse the node before it reads the dates and must leave the open list as it was.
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

// The node is valid but the end date has month 13. Run throws InvalidDateError, and the list that
// was open before the call is found closed.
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

// The inserted order is the fifteenth row, so it gets iid 15.
void TestTreeFilterQuery::nodeTextIsBound()
{
    // A node text is a value, never statement text.
    OrderRows::insertOrder(m_db, QStringLiteral("gus"), D0, 9,
                           {{"kdmc", QStringLiteral("x' or '1'='1")}});
    OrderListFilter filter;
    filter.dateFrom = day(D0);
    filter.dateTo = day(D2);
    // Only row 15 matches. If the text were spliced into the statement, its condition would match
    // every row in the range.
    QCOMPARE(listed(NavigatorTree::Courier, QStringLiteral("x' or '1'='1"), filter), Iids{15});
    // A node text with a percent sign matches nothing, so the node is compared by equality, not as
    // a LIKE pattern.
    QCOMPARE(listed(NavigatorTree::Courier, QStringLiteral("x%"), filter), Iids{});
    // A range of one day lists that day's rows.
    filter.dateTo = day(D0);
    // With dateTo equal to dateFrom, row 12 on D0 is still listed, so the end date takes in the
    // whole of its day. Row 15 is left out because its courier differs.
    QCOMPARE(listed(NavigatorTree::Courier, QStringLiteral("圆通"), filter), Iids{12});
}

QTEST_GUILESS_MAIN(TestTreeFilterQuery)
#include "test_treefilterquery.moc"

// The order list on every status tab, and under every node kind of every tree, is read along
// an index of the schema in its own order: neither its first page nor a later slice (whole or
// up to the end of a piece) needs SQLite's sorter, the index holds everything the statement
// tests and sums, and a value node's list seeks its own rows in its column's index, so a slice
// steps over the rows it returns and no others.
void TestTreeFilterQuery::listReadsAlongItsIndex_data()
{
    QTest::addColumn<int>("tree"); // -1: the common statement, no tree
    QTest::addColumn<QString>("node");
    QTest::addColumn<StatusTab>("tab");
    QTest::addColumn<QString>("search"); // what the plan's step must show

    // Each status tab gets its own row for the common statement and for every node below.
    const QList<StatusTab> tabs = OrderListQuery::allTabs();
    // The common statement, each tree's fixed node and both print-state nodes are all expected to
    // read along this index.
    const QString order = QStringLiteral("COVERING INDEX ix_ddb_order");
    for (const StatusTab tab : tabs)
        QTest::addRow("list, %s", qPrintable(OrderListQuery::tabName(tab)))
            << -1 << QString() << tab << order;
    // A value node must seek its column's own index. The expected step names the index and an
    // equality on its leading column.
    struct ValueTree {
        NavigatorTree tree;
        const char *node;
        const char *search;
    };
    const ValueTree valueTrees[] = {
        {NavigatorTree::Courier, "EMS", "COVERING INDEX ix_ddb_kdmc_order (kdmc=?"},
        {NavigatorTree::Province, "浙江省", "COVERING INDEX ix_ddb_sfsf_order (sfsf=?"},
        {NavigatorTree::Shop, "店A", "COVERING INDEX ix_ddb_mcdp_order (mcdp=?"},
    };
    for (const ValueTree &valueTree : valueTrees) {
        // The tree's fixed node lists every value of the column, so it reads along the common
        // index rather than the column's index.
        const QString fixed = TreeFilterQuery::fixedNode(valueTree.tree);
        for (const StatusTab tab : tabs) {
            QTest::addRow("%s, %s", valueTree.node, qPrintable(OrderListQuery::tabName(tab)))
                << int(valueTree.tree) << QString::fromUtf8(valueTree.node) << tab
                << QString::fromLatin1(valueTree.search);
            QTest::addRow("%s, %s", qPrintable(fixed), qPrintable(OrderListQuery::tabName(tab)))
                << int(valueTree.tree) << fixed << tab << order;
        }
    }
    // Both print-state nodes read along the common index on every tab.
    for (const QString &node :
         {TreeFilterQuery::neverPrintedNode(), TreeFilterQuery::printedUnshippedNode()}) {
        for (const StatusTab tab : tabs)
            QTest::addRow("%s, %s", qPrintable(node), qPrintable(OrderListQuery::tabName(tab)))
                << int(NavigatorTree::PrintState) << node << tab << order;
    }
}

void TestTreeFilterQuery::listReadsAlongItsIndex()
{
    QFETCH(int, tree);
    QFETCH(QString, node);
    QFETCH(StatusTab, tab);
    QFETCH(QString, search);
    OrderListFilter filter;
    filter.dateFrom = QStringLiteral("2011-05-29");
    filter.dateTo = QStringLiteral("2013-05-28");
    filter.tab = tab;
    // Every data row names a node known to its tree, so build returns a statement here and
    // dereferencing it is fine.
    const OrderListQuery::Statement statement =
        tree < 0 ? OrderListQuery::build(filter)
                 : *TreeFilterQuery::build(NavigatorTree(tree), node, filter);
    QVariantMap values;
    // KeysetScan takes the statement's bound values as a map keyed through parameterKey.
    for (const auto &[name, value] : std::as_const(statement.params))
        values.insert(parameterKey(name), value);
    // The statement's lines are wrapped in parentheses so the scan can select from them as a
    // subquery.
    const QString from =
        QStringLiteral("(\n") + statement.lines.join(QLatin1Char('\n')) + QStringLiteral("\n)");
    // Column 3 of SQLite's explain query plan rows is the step's detail text. On an error the
    // error text is returned instead, so the contains check fails and prints the error.
    const auto planOf = [&](const QString &sql) {
        const RawSql::Result plan = RawSql::run(m_db, QStringLiteral("explain query plan ") + sql);
        QStringList steps;
        for (const QVariantList &step : plan.rows)
            steps << step.value(3).toString();
        return plan.ok ? steps.join(QLatin1Char(';')) : plan.error;
    };
    // A QVERIFY2 inside the lambda returns only from the lambda. That is why each call below is
    // followed by a currentTestFailed check.
    const auto check = [&](const KeysetScan &scan) {
        const QString plan = planOf(scan.nextSql());
        QVERIFY2(!scan.sortsEachSlice(), qPrintable(scan.nextSql() + QLatin1Char('\n') + plan));
        QVERIFY2(plan.contains(search), qPrintable(scan.nextSql() + QLatin1Char('\n') + plan));
    };
    // The keyset order is hbxh, then iid, and each slice goes on from the last pair read.
    const std::vector<KeysetScan::Term> order{{QStringLiteral("hbxh"), false},
                                              {QStringLiteral("iid"), false}};
    // The scan also sums these columns, and the index must cover them too, or the plan would leave
    // the covering index.
    const QStringList sums{QStringLiteral("kdfy"), QStringLiteral("gmsl"), QStringLiteral("hjje")};
    // No end bound is given, so this scan runs to the end of the list.
    KeysetScan scan(m_db, from, {}, values, order, sums);
    check(scan);
    if (QTest::currentTestFailed())
        return;
    // The statement of a later slice goes on after the last key read.
    scan.read(1, -1, [](sqlite3_stmt *) {});
    check(scan);
    if (QTest::currentTestFailed())
        return;
    // A piece of the index also ends at a key.
    QVariantMap pieceValues = values;
    // The piece's end key goes into the values under the names its bound condition binds.
    pieceValues.insert(QStringLiteral("endhbxh"), SqlValue::integer(5));
    pieceValues.insert(QStringLiteral("endiid"), SqlValue::integer(9));
    // The bound is a row-value comparison, so the piece ends at the key (5, 9) in the scan's order
    // and includes that key.
    KeysetScan piece(m_db, from, QStringLiteral("(hbxh, iid) <= (:endhbxh, :endiid)"), pieceValues,
                     order, sums);
    piece.read(1, -1, [](sqlite3_stmt *) {});
    check(piece);
}

// A list under a tree's node comes a slice at a time (one row a slice here) and ends up with
// the rows a full read of its statement lists, in the same order: merge numbers out of the
// iids' order and shared by several rows, rows outside the dates, every tab's condition.
void TestTreeFilterQuery::treeListComesInSlicesAsAFullReadListsIt_data()
{
    QTest::addColumn<NavigatorTree>("tree");
    QTest::addColumn<QString>("node");
    QTest::addColumn<StatusTab>("tab");

    const auto courier = NavigatorTree::Courier;
    const auto province = NavigatorTree::Province;
    const auto shop = NavigatorTree::Shop;
    const auto print = NavigatorTree::PrintState;
    // Each row pairs a node with a tab, so the slices are checked under every tree and under
    // several tabs' conditions.
    QTest::newRow("courier") << courier << "EMS" << StatusTab::All;
    QTest::newRow("courier on 未打印") << courier << "EMS" << StatusTab::NotPrinted;
    QTest::newRow("courier on 已发货") << courier << "圆通" << StatusTab::Shipped;
    QTest::newRow("province on 已付款") << province << "浙江省" << StatusTab::Paid;
    QTest::newRow("province on 退款中") << province << "广东省" << StatusTab::Refund;
    QTest::newRow("shop") << shop << "店A" << StatusTab::All;
    QTest::newRow("shop on 其它状态") << shop << "店B" << StatusTab::Closed;
    QTest::newRow("all couriers on 未付款") << courier << "全部快递" << StatusTab::Unpaid;
    QTest::newRow("never printed")
        << print << TreeFilterQuery::neverPrintedNode() << StatusTab::All;
    QTest::newRow("printed unshipped on 屯货")
        << print << TreeFilterQuery::printedUnshippedNode() << StatusTab::Held;
}

// A database of its own keeps the 3,000 generated rows out of the shared fixtures.
void TestTreeFilterQuery::treeListComesInSlicesAsAFullReadListsIt()
{
    QFETCH(NavigatorTree, tree);
    QFETCH(QString, node);
    QFETCH(StatusTab, tab);

    TestFolders folders;
    createOrderDatabase(orderDatabasePath(folders.home()));
    const Connection db = openOrderDatabase(folders.home());
    // 3,000 orders: every value of each column met all along the list's order.
    const RawSql::Result filled = RawSql::run(
        db,
        QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
            "insert into tb_ddb (ddh, kdmc, sfsf, mcdp, hbxh, sjcjrq, sfdy, sffk, sffh, "
            "sfthth, sfth, ddzt, kdfy) select 'D' || i, "
            "case i % 4 when 0 then 'EMS' when 1 then '圆通' when 2 then 'ems' else '中通' end, "
            "case i % 3 when 0 then '浙江省' when 1 then '广东省' else '上海' end, "
            "case i % 2 when 0 then '店B' else '店A' end, (i * 7919) % 1400, "
            "case when i % 11 = 0 then '2010-01-01 00:00:00' else '2012-06-01 10:00:00' end, "
            "i % 3 = 0, case when i % 7 = 0 then '否' else '是' end, "
            "case when i % 6 = 0 then '否' else '是' end, "
            "case when i % 2 = 1 then '是' else '否' end, i % 5 <> 1, "
            "case when i % 3 = 0 then '交易关闭' else '交易成功' end, i % 13 from n"));
    // A failed fill prints SQLite's error and stops the test.
    QVERIFY2(filled.ok, qPrintable(filled.error));

    OrderListFilter filter;
    filter.dateFrom = QStringLiteral("2011-05-29");
    filter.dateTo = QStringLiteral("2013-05-28");
    filter.tab = tab;
    const OrderListQuery::Statement statement = *TreeFilterQuery::build(tree, node, filter);
    DataSet whole;
    whole.setDatabase(db);
    // The whole read gives the expected iids and their order in one go.
    OrderListQuery::open(statement, whole);
    const Iids expected = iidsOf(whole);
    // More than 250 rows are needed so the paged list must go past its first page.
    QVERIFY2(expected.size() > 250, "the list must go on past its first page");

    // Setting listSlice to 0 gives one row per slice. The scope guard puts the default intervals
    // back even when a check below fails and returns early.
    Intervals::current().listSlice = 0;
    const auto restore = qScopeGuard([] { Intervals::restoreDefaults(); });
    DataSet list(QStringLiteral("qalldd"));
    list.setDatabase(db);
    // With paged rows on, run returns after the first page and the rest arrives later through
    // rowsAppended.
    list.setPagedRows(true);
    QSignalSpy appended(&list, &DataSet::rowsAppended);
    QVERIFY(TreeFilterQuery::run(tree, node, filter, list));
    // Rows are still pending right after run returns, so the list was not read in one go.
    QVERIFY(list.rowsPending());
    // QTRY_VERIFY_WITH_TIMEOUT spins the event loop, which lets the pending slices be read, for up
    // to 120 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!list.rowsPending(), 120000);
    // Never read in one go: the window answers between slices.
    QVERIFY2(appended.count() > 10, qPrintable(QString::number(appended.count())));
    // The sliced list must hold the same iids in the same order as the whole read.
    QCOMPARE(iidsOf(list), expected);
}
