/*
 * Tests how CaptureStore writes a captured page into a fresh order database: orders and their item
 * rows in tb_ddb, the current run's rows in tb_lsddb, product names in tb_cpmcb and log lines for
 * skipped duplicates in tb_rzb. init fixes the clock and creates and opens a new database for
 * every test function, and cleanup tears both down again, so no case sees another's rows. Faults
 * are injected with SQLite triggers that raise an abort on one order number, or with the store's
 * row-written hook, and each such case then checks what the tables keep and what a later capture
 * stores.
 */
#include <memory>

#include <QDateTime>
#include <QTest>

#include "capturefixtures.h"
#include "capturestore.h"
#include "clock.h"
#include "connection.h"
#include "databaseerror.h"
#include "orderdatabase.h"
#include "rawsql.h"
#include "testfolders.h"

using ColumnValues = QMap<QString, QString>;

namespace {

// The fixed clock's day; the capture-day columns are expected to read 2020-01-02 00:00:00 even
// though init sets the time to 9:30.
const QDate today(2020, 1, 2);
// The order database of the case under test.
Connection database;

// Returns the first column of every result row as strings, which lets a whole table be compared
// against a QStringList in one QCOMPARE.
QStringList column(const QString &sql)
{
    return RawSql::column(database, sql);
}

// Setup SQL that fails aborts the binary, since every assertion after it would test the wrong
// tables.
void run(const QString &sql)
{
    const RawSql::Result q = RawSql::run(database, sql);
    if (!q.ok)
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.error));
}

// Default parse options, used for every page unless a case changes a flag.
ParseOptions newLayout()
{
    return ParseOptions{};
}

} // namespace

class TestCaptureStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void storedRows_data();
    void storedRows();
    void runTables();
    void secondCaptureLogsEachDuplicate();
    void listedProductNameIsNotAddedAgain_data();
    void listedProductNameIsNotAddedAgain();
    void zeroRowsAndPlaceholders();
    void pageWithoutOrders();
    void failedInsertIsReportedAndTakesTheWholeOrder_data();
    void failedInsertIsReportedAndTakesTheWholeOrder();
    void orderAfterDuplicatesFailsWithEachDuplicateLoggedOnce();
    void emptyPieceNeverOutlivesItsOrder_data();
    void emptyPieceNeverOutlivesItsOrder();

private:
    // Hands out the shared connection so each CaptureStore and query works on the database that
    // init opened.
    Connection db() const { return database; }
    // Owns the temporary home folder; released in cleanup only after the database on it is closed.
    std::unique_ptr<TestFolders> m_folders;
};

// Order matters: the clock is fixed first, the folders must exist before the database file is
// created in them, and the file must exist before it is opened.
void TestCaptureStore::init()
{
    Clock::setFixed(QDateTime(today, QTime(9, 30)));
    m_folders = std::make_unique<TestFolders>();
    createOrderDatabase(orderDatabasePath(m_folders->home()));
    database = openOrderDatabase(m_folders->home());
}

void TestCaptureStore::cleanup()
{
    // The connection is closed and then replaced by an empty one, so no open handle is left on the
    // folder that m_folders.reset() removes next.
    database.close();
    database = Connection();
    m_folders.reset();
    Clock::setFixed({});
}

// Each row names the order number of one stored tb_ddb row and the column values it must have;
// rows of a multi-item order after the first carry the suffix _2, _3 and so on. hjje is the unit
// price times the quantity, for example 12 × 2 = 24 and 25 × 2 = 50.
void TestCaptureStore::storedRows_data()
{
    QTest::addColumn<QString>("ddh");
    QTest::addColumn<ColumnValues>("expected");

    // Every column of a single-item order's row.
    QTest::newRow("single item") << "12345678901234"
                                 << ColumnValues{{"ddh", "12345678901234"},
                                                 {"sfxz", "1"},
                                                 {"qzbz", ""},
                                                 {"tbyhm", "buyer1"},
                                                 {"dysj", ""},
                                                 {"kdmc", "圆通速递"},
                                                 {"sfrdz", "浙江省 杭州市 西湖区 文三路1号"},
                                                 {"sfsf", "浙江省"},
                                                 {"sfrxm", "张三"},
                                                 {"bz", "尽快发货"},
                                                 {"mfbz", ""},
                                                 {"ys", "红色"},
                                                 {"cm", "XL"},
                                                 {"cpmc", "商品A"},
                                                 {"cpxhgg", "A1"},
                                                 {"sfth", "0"},
                                                 {"tcmc", ""},
                                                 {"sjh", "13900000000"},
                                                 {"dhhm", "0571-88888888"},
                                                 {"xsdj", "12"},
                                                 {"ddzt", "买家已付款，等待卖家发货"},
                                                 {"gmsl", "2"},
                                                 {"hjje", "24"},
                                                 {"cjrq", "2011-05-28 13:45"},
                                                 {"kdps", ""},
                                                 {"kdfy", "0"},
                                                 {"zzk", "0"},
                                                 {"kddh", ""},
                                                 {"sjcjrq", "2020-01-02 00:00:00"},
                                                 {"sfdy", "0"},
                                                 {"mcdp", "测试店铺"},
                                                 {"sffk", "是"},
                                                 {"sffh", "否"},
                                                 {"sfthth", "否"},
                                                 {"sfhf", "否"},
                                                 {"ssfl", ""},
                                                 {"sfck", "否"},
                                                 {"cppy", "SPA"},
                                                 {"sfsq", " 杭州市"},
                                                 {"sfdq", " 西湖区"},
                                                 {"kdcbfy", "0"},
                                                 {"ywy", ""},
                                                 {"mjfkfs", ""},
                                                 {"cpcbj", "0"},
                                                 {"yzbm", "310000"},
                                                 {"qtsm", ""},
                                                 {"dcjrq", "2011-05-28 00:00:00"},
                                                 {"mjxz", "快递"},
                                                 {"hh", "A1"},
                                                 {"zrealje", "0"},
                                                 {"sfgb", "否"},
                                                 {"hbxh", "0"}};
    // Columns common to both rows of the two-item order; the city and district keep a leading
    // space, as in " 北京市".
    const ColumnValues beijing{{"tbyhm", "buyer2"},
                               {"kdmc", "X"},
                               {"mjxz", "快递"},
                               {"sfsf", "北京"},
                               {"sfsq", " 北京市"},
                               {"sfdq", " 朝阳区"},
                               {"sfrdz", "北京 北京市 朝阳区 建国路2号"},
                               {"yzbm", "100000"},
                               {"sfrxm", "李四"},
                               {"dhhm", "010-1234567"},
                               {"sjh", "13800000000"},
                               {"cjrq", "2011-05-29 08:00"},
                               {"dcjrq", "2011-05-29 00:00:00"},
                               {"sjcjrq", "2020-01-02 00:00:00"},
                               {"mcdp", "测试店铺"},
                               {"sfxz", "1"},
                               {"sffk", "是"}};
    ColumnValues first{{"cpmc", "商品B1"}, {"ys", "蓝色"}, {"xsdj", "25"},  {"gmsl", "2"},
                       {"hjje", "50"},     {"bz", "Y"},    {"cppy", "SPB1"}};
    // The keys here do not overlap the item's own, so the insert only adds the shared columns and
    // replaces none.
    first.insert(beijing);
    ColumnValues second{{"cpmc", "商品B2"}, {"ys", ""},     {"xsdj", "18"},
                        {"gmsl", "1"},      {"hjje", "18"}, {"bz", ""}};
    second.insert(beijing);
    QTest::newRow("two items, first") << "22222222222222" << first;
    QTest::newRow("two items, second") << "22222222222222_2" << second;
    // This case checks only a few columns; kdmc reads 快递 for an order whose buyer did not choose a
    // courier.
    QTest::newRow("three items, courier not chosen")
        << "33333333333333_3"
        << ColumnValues{{"cpmc", "商品C3"}, {"xsdj", "5"},    {"gmsl", "3"},
                        {"hjje", "15"},     {"kdmc", "快递"}, {"tbyhm", "buyer3"}};
}

// Captures the whole fixture with the shop name 测试店铺, which the mcdp column must then carry, and
// reads the row with the given order number.
void TestCaptureStore::storedRows()
{
    QFETCH(QString, ddh);
    QFETCH(ColumnValues, expected);
    CaptureStore store(db());
    store.capturePage(fixturePage(QStringLiteral("logistics_new.txt")), newLayout(),
                      QStringLiteral("测试店铺"));

    const RawSql::Result q =
        RawSql::run(db(), QStringLiteral("select * from tb_ddb where ddh = ?"), {ddh});
    QVERIFY(q.ok);
    QVERIFY2(!q.rows.isEmpty(), qPrintable(ddh));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // Checking that the column exists first reports a misspelt or missing column by name
        // instead of as an empty value; the match ignores case.
        QVERIFY2(q.columns.contains(it.key(), Qt::CaseInsensitive), qPrintable(it.key()));
        const QString got = q.value(0, it.key()).toString();
        if (got != it.value())
            QFAIL(qPrintable(
                QStringLiteral("%1: got \"%2\", expected \"%3\"").arg(it.key(), got, it.value())));
    }
    // Checked after the columns so that a wrong value is reported before a duplicated row.
    QCOMPARE(q.rows.size(), 1);
}

// The fixture holds three orders with one, two and three items, giving 1 + 2 + 3 = 6 rows; in
// tb_lsddb the first row of each order has the bare order number and the rest carry a suffix.
void TestCaptureStore::runTables()
{
    CaptureStore store(db());
    const CaptureStore::PageResult result = store.capturePage(
        fixturePage(QStringLiteral("logistics_new.txt")), newLayout(), QStringLiteral("店"));
    QCOMPARE(result.orders, 3);
    QCOMPARE(result.rowsStored, 6);
    QCOMPARE(result.duplicates, 0);
    QVERIFY(result.log.isEmpty());
    QCOMPARE(column(QStringLiteral("select ddh from tb_lsddb order by iid")),
             (QStringList{"12345678901234", "22222222222222", "22222222222222_2", "33333333333333",
                          "33333333333333_2", "33333333333333_3"}));
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb")), QStringList{"6"});
    // Only the single-item order names a product.
    QCOMPARE(column(QStringLiteral("select cpmc || '/' || xhgg from tb_cpmcb")),
             QStringList{"商品A/A1"});
}

// The same store captures the same page twice; the second capture must skip all six rows as
// duplicates and write one log line for each.
void TestCaptureStore::secondCaptureLogsEachDuplicate()
{
    CaptureStore store(db());
    const QByteArray page = fixturePage(QStringLiteral("logistics_new.txt"));
    store.capturePage(page, newLayout(), QStringLiteral("店"));
    const CaptureStore::PageResult again =
        store.capturePage(page, newLayout(), QStringLiteral("店"));

    QCOMPARE(again.rowsStored, 0);
    QCOMPARE(again.duplicates, 6);
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb")), QStringList{"6"});
    // The run table is emptied at the start of the second capture and gets no rows, since nothing
    // new was stored.
    QCOMPARE(column(QStringLiteral("select count(*) from tb_lsddb")), QStringList{"0"});
    QCOMPARE(column(QStringLiteral("select count(*) from tb_cpmcb")), QStringList{"1"});
    QCOMPARE(again.log.size(), 6);
    // Log lines follow the row order of the page, so index 2 is the second row of the two-item
    // order.
    QCOMPARE(again.log.at(0), QStringLiteral("订单号为：12345678901234;产品名称：商品A;成交时间："
                                             "2011-05-28 13:45备注:采集到相同订单忽略了"));
    QCOMPARE(again.log.at(2),
             QStringLiteral("订单号为：22222222222222_2;产品名称：商品B2;成交时间："
                            "2011-05-29 08:00备注:采集到相同订单忽略了"));
    QCOMPARE(again.log, store.logLines());
    // The log table records the model code and the capture day for a skipped row.
    QCOMPARE(column(QStringLiteral("select distinct cpxhgg || '|' || sjcjrq from tb_rzb "
                                   "where ddh = '12345678901234'")),
             QStringList{"A1|2020-01-02 00:00:00"});
}

// The second case drops the unique index on product names, as an older database file may lack it.
void TestCaptureStore::listedProductNameIsNotAddedAgain_data()
{
    QTest::addColumn<bool>("olderFile");
    QTest::newRow("unique name index") << false;
    QTest::newRow("older file without it") << true;
}

// The product window or the other program may have listed the name (in another case) just
// before: the capture neither adds it again nor fails on the unique index.
void TestCaptureStore::listedProductNameIsNotAddedAgain()
{
    QFETCH(bool, olderFile);
    if (olderFile)
        run(QStringLiteral("drop index ux_cpmcb_cpmc"));
    // The listed name differs from the page's 商品A only in letter case; the test expects the
    // capture to take it as the same name, keep the listed row untouched and still store all six
    // order rows.
    run(QStringLiteral("insert into tb_cpmcb(cpmc,xhgg) values('商品a','listed')"));
    CaptureStore store(db());
    const CaptureStore::PageResult result = store.capturePage(
        fixturePage(QStringLiteral("logistics_new.txt")), newLayout(), QStringLiteral("店"));
    QCOMPARE(result.rowsStored, 6);
    QCOMPARE(column(QStringLiteral("select cpmc || '/' || xhgg from tb_cpmcb")),
             QStringList{"商品a/listed"});
}

void TestCaptureStore::zeroRowsAndPlaceholders()
{
    // Rows the capture never wrote: one without quantity and price, one without address.
    run(QStringLiteral("insert into tb_ddb(ddh, tbyhm, sjcjrq) values('H1', 'hand', '2020-01-01 "
                       "00:00:00')"));
    // The edge fixture is captured with a shop name different from the one stored on the
    // hand-written row.
    CaptureStore store(db());
    const CaptureStore::PageResult result = store.capturePage(
        fixturePage(QStringLiteral("logistics_edge.txt")), newLayout(), QStringLiteral("shop-01"));

    // The order without an item line is gone; the one without address stays until the next run.
    QCOMPARE(result.zeroRowsDeleted, 1);
    // H1, the hand-written row, is still present here and after the placeholder removal below.
    QCOMPARE(column(QStringLiteral("select ddh from tb_ddb order by ddh")),
             (QStringList{"66666666666666", "88888888888888", "H1"}));
    // Nothing of the order before reaches the order without address.
    QCOMPARE(column(QStringLiteral("select tbyhm || '|' || sfrdz || '|' || kdmc || '|' || sfsf "
                                   "|| '|' || cppy from tb_ddb where ddh = '66666666666666'")),
             QStringList{"||||USB Cable 2m"});
    // The city column keeps its leading space even when the city itself is empty, giving " "
    // before the separator.
    QCOMPARE(column(QStringLiteral("select sfsq || '|' || sfdq from tb_ddb "
                                   "where ddh = '88888888888888'")),
             QStringList{" | 甘新县"});

    // The next run starts by removing the last run's rows without address.
    QCOMPARE(store.deletePlaceholders(), 1);
    QCOMPARE(column(QStringLiteral("select ddh from tb_ddb order by ddh")),
             (QStringList{"88888888888888", "H1"}));
}

// Two captures of the same page with no shop name leave six log rows, one for each duplicate found
// by the second.
void TestCaptureStore::pageWithoutOrders()
{
    CaptureStore store(db());
    store.capturePage(fixturePage(QStringLiteral("logistics_new.txt")), newLayout(), {});
    store.capturePage(fixturePage(QStringLiteral("logistics_new.txt")), newLayout(), {});
    QCOMPARE(column(QStringLiteral("select count(*) from tb_rzb")), QStringList{"6"});

    // A page that has the page furniture but no order: the capture still empties the log and run
    // tables, while stored orders stay untouched.
    const CaptureStore::PageResult result = store.capturePage(
        gbkText(QStringLiteral("您好，店！退出\n订单编号：  买家昵称：\n搜索\n")), newLayout(), {});
    QCOMPARE(result.orders, 0);
    QVERIFY(result.log.isEmpty());
    QCOMPARE(column(QStringLiteral("select count(*) from tb_rzb")), QStringList{"0"});
    QCOMPARE(column(QStringLiteral("select count(*) from tb_lsddb")), QStringList{"0"});
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb")), QStringList{"6"});
}

// refused is the order number a trigger will reject, pageOnItsOwn selects storePage instead of
// capturePage, and kept lists the rows that must survive; rejecting any row of an order drops the
// whole order, as in the first case where the two-item order loses its first row too.
void TestCaptureStore::failedInsertIsReportedAndTakesTheWholeOrder_data()
{
    QTest::addColumn<QString>("refused");
    QTest::addColumn<bool>("pageOnItsOwn");
    QTest::addColumn<QStringList>("kept");
    const QStringList firstTwo{"12345678901234", "22222222222222", "22222222222222_2"};
    QTest::newRow("second row of the second order")
        << "22222222222222_2" << false << QStringList{"12345678901234"};
    QTest::newRow("last row of the last order") << "33333333333333_3" << false << firstTwo;
    QTest::newRow("the first order") << "12345678901234" << false << QStringList();
    QTest::newRow("page stored on its own") << "33333333333333_2" << true << firstTwo;
}

void TestCaptureStore::failedInsertIsReportedAndTakesTheWholeOrder()
{
    QFETCH(QString, refused);
    QFETCH(bool, pageOnItsOwn);
    QFETCH(QStringList, kept);
    // raise(abort) makes the insert of that one order number fail, which the store must report as
    // a DatabaseError.
    run(QStringLiteral("create trigger refuse before insert on tb_ddb when new.ddh = '%1' "
                       "begin select raise(abort, 'disk full'); end")
            .arg(refused));
    CaptureStore store(db());
    const QByteArray page = fixturePage(QStringLiteral("logistics_new.txt"));
    if (pageOnItsOwn)
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 store.storePage(page, newLayout(), QStringLiteral("店")));
    else
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 store.capturePage(page, newLayout(), QStringLiteral("店")));
    // The orders before the failure are kept whole; nothing of the failed order remains.
    QCOMPARE(column(QStringLiteral("select ddh from tb_ddb order by iid")), kept);
    QCOMPARE(column(QStringLiteral("select ddh from tb_lsddb order by iid")), kept);
    QCOMPARE(column(QStringLiteral("select count(*) from tb_rzb")), QStringList{"0"});

    // Once the fault is gone the next capture stores the rest.
    run(QStringLiteral("drop trigger refuse"));
    // The kept rows now count as duplicates and the others are stored: with three rows kept, 6 − 3
    // = 3 of each.
    const CaptureStore::PageResult result =
        store.capturePage(page, newLayout(), QStringLiteral("店"));
    QCOMPARE(result.rowsStored, 6 - int(kept.size()));
    QCOMPARE(result.duplicates, int(kept.size()));
}

// After a full capture the three-item order is deleted and its second row refused, so the next
// capture meets three duplicates before the failing order.
void TestCaptureStore::orderAfterDuplicatesFailsWithEachDuplicateLoggedOnce()
{
    CaptureStore store(db());
    const QByteArray page = fixturePage(QStringLiteral("logistics_new.txt"));
    store.capturePage(page, newLayout(), QStringLiteral("店"));
    run(QStringLiteral("delete from tb_ddb where ddh like '33333333333333%'"));
    run(QStringLiteral("create trigger refuse before insert on tb_ddb "
                       "when new.ddh = '33333333333333_2' "
                       "begin select raise(abort, 'disk full'); end"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             store.capturePage(page, newLayout(), QStringLiteral("店")));
    // Each duplicate of the first two orders is logged exactly once, even though the capture then
    // fails.
    QCOMPARE(column(QStringLiteral("select ddh from tb_rzb order by iid")),
             (QStringList{"12345678901234", "22222222222222", "22222222222222_2"}));
    QCOMPARE(column(QStringLiteral("select count(*) from tb_lsddb")), QStringList{"0"});
    // The failed order's first row is rolled back, leaving only the three rows of the first
    // capture.
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb")), QStringList{"3"});
    run(QStringLiteral("drop trigger refuse"));
}

void TestCaptureStore::emptyPieceNeverOutlivesItsOrder_data()
{
    // true drives the capture program's path of clearRunTables and storePage; false drives
    // capturePage.
    QTest::addColumn<bool>("captureProgram"); // else the main program's capture run
    QTest::addColumn<QString>("fault");       // "row": after the order's last row is written;
                                              // "delete": the removal of its empty piece fails
    QTest::addColumn<QStringList>("kept");

    const QStringList firstTwo{"12345678901234", "22222222222222", "22222222222222_2"};
    // In the last case the failed removal takes every order of the run with it, while a failure
    // inside the third order's own writing keeps the first two orders.
    QTest::newRow("capture program, after the last row") << true << "row" << firstTwo;
    QTest::newRow("capture program, removal fails") << true << "delete" << firstTwo;
    QTest::newRow("main program, after the last row") << false << "row" << firstTwo;
    // The main program removes the empty pieces once, for the whole run.
    QTest::newRow("main program, removal fails") << false << "delete" << QStringList();
}

void TestCaptureStore::emptyPieceNeverOutlivesItsOrder()
{
    QFETCH(bool, captureProgram);
    QFETCH(QString, fault);
    QFETCH(QStringList, kept);
    // The third order gets an empty piece between its second and third item: its row _3 has
    // quantity 0 and price 0 and must go with the order.
    QByteArray page = fixturePage(QStringLiteral("logistics_new.txt"));
    // One more blank line after the third order's second item makes an empty piece, so that order
    // is written as four rows with _3 as the empty one and the page holds 7 rows.
    page.replace(gbkText(QStringLiteral("20.00×2\n\n")), gbkText(QStringLiteral("20.00×2\n\n\n")));
    const QString lastRow = QStringLiteral("33333333333333_4");

    // The hook throws once _4, the order's last row, is written, so the failure comes after the
    // whole order, empty piece included, is already in the table.
    if (fault == QLatin1String("row")) {
        CaptureStore::setRowWrittenHook([lastRow](const QString &ddh) {
            if (ddh == lastRow)
                throw DatabaseError(QStringLiteral("database is locked"));
        });
    } else {
        // The trigger lets every row be written and fails only when the empty row _3 is removed.
        run(QStringLiteral("create trigger refuse before delete on tb_ddb "
                           "when old.ddh = '33333333333333_3' "
                           "begin select raise(abort, 'database is locked'); end"));
    }
    CaptureStore store(db());
    ParseOptions options = newLayout();
    // The capture program's path parses with short status words; the main program's path keeps the
    // default.
    options.shortStatusWords = captureProgram;
    // Both paths return a PageResult, so the retry below can call the same lambda; the capture
    // program's path empties the run tables itself before storing.
    const auto capture = [&] {
        if (!captureProgram)
            return store.capturePage(page, options, QStringLiteral("店"));
        store.clearRunTables();
        return store.storePage(page, options, QStringLiteral("店"),
                               CaptureStore::ZeroRows::WithEachMultiItemOrder);
    };

    bool failed = false;
    try {
        capture();
    } catch (const DatabaseError &) {
        failed = true;
    }
    // The hook is cleared before any check, because a failing QVERIFY returns at once and would
    // leave it installed for later tests.
    CaptureStore::setRowWrittenHook({});
    QVERIFY(failed);
    // Nothing of the failed order, its empty piece included, is left.
    QCOMPARE(column(QStringLiteral("select ddh from tb_ddb order by iid")), kept);
    QCOMPARE(column(QStringLiteral("select ddh from tb_lsddb order by iid")), kept);

    // Once the fault is gone the next capture stores the order whole, without its empty piece.
    run(QStringLiteral("drop trigger if exists refuse"));
    const CaptureStore::PageResult result = capture();
    // rowsStored counts the empty piece too: with three rows kept, 7 − 3 = 4 rows are stored,
    // though only three of the third order's rows remain.
    QCOMPARE(result.rowsStored, 7 - int(kept.size()));
    QCOMPARE(column(QStringLiteral("select ddh from tb_ddb where ddh like '3333%' order by ddh")),
             (QStringList{"33333333333333", "33333333333333_2", "33333333333333_4"}));
    // No row with both quantity and price at zero is left behind, so the empty piece was removed
    // with its order.
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb where gmsl = 0 and xsdj = 0")),
             QStringList{"0"});
}

QTEST_GUILESS_MAIN(TestCaptureStore)
#include "test_capturestore.moc"
