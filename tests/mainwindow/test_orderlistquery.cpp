/*
 * Checks which orders OrderListQuery::run puts into a "qalldd" DataSet for each status tab, merge
 * mode, buyer, product and date range. initTestCase builds one order database holding ten fixture
 * rows, and every test then reads that same data through the listed() helper. listed() turns each
 * listed iid back into its fixture row number, so each expectation is a plain list of numbers in
 * list order. The tests never change the rows. Running them in any order gives the same data.
 */
#include <QTest>

#include "connection.h"
#include "databaseerror.h"
#include "dataset.h"
#include "orderdatabase.h"
#include "orderlistquery.h"
#include "orderrows.h"
#include "testfolders.h"

// QTest::addColumn<StatusTab> needs StatusTab registered as a metatype; without this the data
// columns of tabsAndModes would not compile.
Q_DECLARE_METATYPE(StatusTab)

using OrderRows::insertOrder;

namespace {
// All dates are compared against the fixed range 2011-05-27 to 2011-05-28 used by most rows of
// test data, so that range, not the clock, decides what is listed.
const QDate day0(2011, 4, 1); // before the range
const QDate day1(2011, 5, 27);
const QDate day2(2011, 5, 28);
// This is the text value that the fixture stores in the yes/no columns such as sffk, sffh, sfthth
// and sfhf.
const QString yes = QStringLiteral("是");
} // namespace

class TestOrderListQuery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void tabsAndModes_data();
    void tabsAndModes();
    void filters_data();
    void filters();
    void sameRowsTwice();
    void invalidDateLeavesListClosed_data();
    void invalidDateLeavesListClosed();

private:
    // Runs one query on a fresh DataSet and maps each listed iid to its fixture row number; an iid
    // that is not in m_iid comes back as -1.
    QList<qint64> listed(const OrderListFilter &filter);

    TestFolders *m_folders = nullptr;
    Connection m_db;
    QList<qint64> m_iid; // m_iid[n] is the iid of fixture row n (1-based)
};

void TestOrderListQuery::initTestCase()
{
    // TestFolders owns the program folder for the whole run. It is deleted in cleanupTestCase only
    // after the connection is closed.
    m_folders = new TestFolders;
    createOrderDatabase(orderDatabasePath(m_folders->home()));
    m_db = openOrderDatabase(m_folders->home());

    // Three buyers on two capture days; merge numbers deliberately out of iid order.
    auto row = [this](const QString &buyer, const QDate &day, qint64 merge,
                      const QVariantMap &more) {
        m_iid << insertOrder(m_db, buyer, day, merge, more);
    };
    // Entry 0 is a placeholder, so fixture row n sits at index n and indexOf yields the 1-based
    // row numbers used in the expectations.
    m_iid << 0;
    // Merge numbers run 2,2,1,1,5,3,3,4,6,7 against iids 1 to 10, so a list ordered by merge
    // number visibly differs from one ordered by iid.
    row("alice", day1, 2, {{"sfdy", 1}, {"sffk", yes}});                        // 1
    row("alice", day1, 2, {{"sffk", yes}});                                     // 2
    row("bob", day1, 1, {{"sfdy", 1}, {"sffk", yes}, {"sffh", yes}});           // 3
    row("bob", day1, 1, {{"sfdy", 1}, {"sffk", yes}, {"sfthth", yes}});         // 4
    row("carol", day1, 5, {{"ddzt", QStringLiteral("等待买家付款")}});          // 5
    row("alice", day2, 3, {{"sfth", 1}, {"sffk", yes}});                        // 6
    row("alice", day2, 3, {{"sfhf", yes}, {"sffk", yes}});                      // 7
    row("bob", day2, 4, {{"ddzt", QStringLiteral("交易关闭")}, {"sffk", yes}}); // 8
    row("carol", day2, 6, {{"cpmc", QStringLiteral("T恤")}, {"sffk", yes}});    // 9
    row("carol", day0, 7, {{"sffk", yes}, {"cpmc", QStringLiteral("T恤")}});    // 10
}

void TestOrderListQuery::cleanupTestCase()
{
    m_db.close();
    delete m_folders;
}

// Fixture row numbers of the listed rows, in list order.
QList<qint64> TestOrderListQuery::listed(const OrderListFilter &filter)
{
    // A new DataSet on each call keeps no state between queries, so sameRowsTwice really compares
    // two independent runs.
    DataSet orders(QStringLiteral("qalldd"));
    orders.setDatabase(m_db);
    OrderListQuery::run(filter, orders);
    QList<qint64> rows;
    // The loop reads rows in DataSet order, so the comparison checks order as well as membership.
    for (int row = 0; row < orders.rowCount(); ++row)
        rows << m_iid.indexOf(orders.value(row, QStringLiteral("iid")).toLongLong());
    return rows;
}

void TestOrderListQuery::tabsAndModes_data()
{
    QTest::addColumn<StatusTab>("tab");
    QTest::addColumn<bool>("merge");
    QTest::addColumn<QList<qint64>>("rows");

    using L = QList<qint64>;
    // Row 10 lies on day0 and falls outside the range. The rest come sorted by merge number, then
    // iid, across both days. So merge 1 gives rows 3 and 4, merge 2 gives rows 1 and 2, merge 3
    // gives rows 6 and 7, and merge 4 gives row 8. Row 5 (merge 5) and row 9 (merge 6) come last.
    QTest::newRow("全部") << StatusTab::All << false << L{3, 4, 1, 2, 6, 7, 8, 5, 9};
    QTest::newRow("未打印") << StatusTab::NotPrinted << false << L{2, 6, 7, 8, 5, 9};
    // Only rows 1, 3 and 4 carry sfdy=1. Every other tab list here follows from which columns each
    // fixture row sets.
    QTest::newRow("已打印") << StatusTab::Printed << false << L{3, 4, 1};
    // Row 5 is the only row in range without sffk set. It is also the only row missing from the
    // Paid list below.
    QTest::newRow("未付款") << StatusTab::Unpaid << false << L{5};
    QTest::newRow("已付款") << StatusTab::Paid << false << L{3, 4, 1, 2, 6, 7, 8, 9};
    QTest::newRow("已发货") << StatusTab::Shipped << false << L{3};
    QTest::newRow("退款中") << StatusTab::Refund << false << L{4};
    QTest::newRow("换货中") << StatusTab::Exchange << false << L{7};
    QTest::newRow("屯货") << StatusTab::Held << false << L{6};
    // Row 8 is the only row whose ddzt holds the closed-trade text. Row 5's different ddzt text
    // keeps it out of this tab.
    QTest::newRow("其它状态 lists closed trades only") << StatusTab::Closed << false << L{8};

    // One row per buyer and day: the group's first row that meets the conditions.
    QTest::newRow("merge 全部") << StatusTab::All << true << L{3, 1, 6, 8, 5, 9};
    // In the alice/day1 group, row 1 has sfdy=1 and row 2 does not, so row 2 stands for the group.
    // Both bob/day1 rows 3 and 4 are printed, so that group gives no row at all.
    QTest::newRow("merge 未打印: first unprinted row; all-printed group absent")
        << StatusTab::NotPrinted << true << L{2, 6, 8, 5, 9};
    // Merge groups are buyer plus capture day, and the expected 全部 list holds one row each.
    // bob/day1 gives row 3, alice/day1 gives row 1, alice/day2 gives row 6, bob/day2 gives row 8,
    // carol/day1 gives row 5 and carol/day2 gives row 9.
    QTest::newRow("merge 已打印") << StatusTab::Printed << true << L{3, 1};
    QTest::newRow("merge 已付款") << StatusTab::Paid << true << L{3, 1, 6, 8, 9};
    QTest::newRow("merge 退款中") << StatusTab::Refund << true << L{4};
    QTest::newRow("merge 其它状态") << StatusTab::Closed << true << L{8};
}

void TestOrderListQuery::tabsAndModes()
{
    QFETCH(StatusTab, tab);
    QFETCH(bool, merge);
    QFETCH(QList<qint64>, rows);
    // The two empty braces are the buyer and product filters, left blank so only the tab and merge
    // mode narrow the list.
    OrderListFilter filter{
        QStringLiteral("2011-05-27"), QStringLiteral("2011-05-28"), {}, {}, tab, merge};
    QCOMPARE(listed(filter), rows);
}

void TestOrderListQuery::filters_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("buyer");
    QTest::addColumn<QString>("product");
    QTest::addColumn<bool>("merge");
    QTest::addColumn<QList<qint64>>("rows");

    using L = QList<qint64>;
    const QString from = QStringLiteral("2011-05-27");
    const QString to = QStringLiteral("2011-05-28");
    // alice owns rows 1, 2, 6 and 7 in the range. With merge, only the first row of each of her
    // two day groups remains, giving rows 1 and 6.
    QTest::newRow("buyer") << from << to << "alice"
                           << "" << false << L{1, 2, 6, 7};
    QTest::newRow("buyer, merge") << from << to << "alice"
                                  << "" << true << L{1, 6};
    // The buyer is matched as a whole name, so a prefix finds nothing.
    QTest::newRow("part of a buyer name") << from << to << "ali"
                                          << "" << false << L{};
    QTest::newRow("blank buyer is matched, not ignored") << from << to << " "
                                                         << "" << false << L{};
    // A buyer of "%" would match everyone as a LIKE pattern; the empty result shows the text is
    // compared literally.
    QTest::newRow("LIKE wildcards are plain text") << from << to << "%"
                                                   << "" << false << L{};
    QTest::newRow("product") << from << to << ""
                             << "T恤" << false << L{9};
    QTest::newRow("buyer and product") << from << to << "alice"
                                       << "T恤" << false << L{};
    // With from equal to to, only day1's rows 1 to 5 are listed. They still come in merge-number
    // order: 3, 4, 1, 2, 5.
    QTest::newRow("one day includes its rows") << from << from << ""
                                               << "" << false << L{3, 4, 1, 2, 5};
    // "2011-5-28" must be read as the same day as 2011-05-28, giving day2's rows 6 to 9.
    QTest::newRow("dates without leading zeros") << "2011-5-28"
                                                 << "2011-5-28"
                                                 << ""
                                                 << "" << false << L{6, 7, 8, 9};
    // A reversed range is not swapped into a valid one. It simply lists nothing.
    QTest::newRow("start after end is empty") << to << from << ""
                                              << "" << false << L{};
    // This range reaches back to row 10 on day0. carol's rows 5, 9 and 10 come in merge order 5,
    // 6, 7.
    QTest::newRow("wide range reaches older days") << "2011-01-01" << to << "carol"
                                                   << "" << false << L{5, 9, 10};
}

void TestOrderListQuery::filters()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, buyer);
    QFETCH(QString, product);
    QFETCH(bool, merge);
    QFETCH(QList<qint64>, rows);
    QCOMPARE(listed({from, to, buyer, product, StatusTab::All, merge}), rows);
}

void TestOrderListQuery::sameRowsTwice()
{
    // The range spans every fixture day, so all ten rows must be listed. The second call must
    // repeat the first call's order exactly.
    const OrderListFilter filter{
        QStringLiteral("2011-01-01"), QStringLiteral("2011-12-31"), {}, {}, StatusTab::All, false};
    const QList<qint64> first = listed(filter);
    QCOMPARE(first.size(), 10);
    QCOMPARE(listed(filter), first);
}

void TestOrderListQuery::invalidDateLeavesListClosed_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("bad");
    // The bad column holds the exact text the error message must quote, which is the first
    // offending box checked.
    QTest::newRow("empty start") << ""
                                 << "2011-05-28"
                                 << "";
    QTest::newRow("text") << "2011-05-27"
                          << "yesterday"
                          << "yesterday";
    QTest::newRow("no such day") << "2011-02-30"
                                 << "2011-05-28"
                                 << "2011-02-30";
}

void TestOrderListQuery::invalidDateLeavesListClosed()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, bad);
    DataSet orders(QStringLiteral("qalldd"));
    orders.setDatabase(m_db);
    // A valid first run leaves the data set open and filled, so the test can show that the failing
    // run closes it.
    OrderListQuery::run(
        {QStringLiteral("2011-05-27"), QStringLiteral("2011-05-28"), {}, {}, StatusTab::All, false},
        orders);
    QVERIFY(orders.isOpen());

    // The bad dates must be rejected with an InvalidDateError before any listing happens;
    // returning normally fails the test.
    try {
        OrderListQuery::run({from, to, {}, {}, StatusTab::All, false}, orders);
        QFAIL("no error for a date box without a date");
    } catch (const InvalidDateError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("'%1' 不是有效的日期").arg(bad));
    }
    // After the error, the list is closed and empty rather than still showing the previous result.
    QVERIFY(!orders.isOpen());
    QCOMPARE(orders.rowCount(), 0);
}

QTEST_GUILESS_MAIN(TestOrderListQuery)
#include "test_orderlistquery.moc"
