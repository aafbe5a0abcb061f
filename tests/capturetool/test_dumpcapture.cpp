/*
 * Tests reading a page dump and storing its orders. Line breaks become CR LF. The dump is cut at
 * "@" only where a GBK character starts. The address and greeting are checked, and storing changes
 * the order tables in set ways. Before each test, init fixes the clock and creates a new order
 * database in fresh folders. cleanup closes that connection before deleting the folders, then
 * unfixes the clock. The store helper wraps page text in a dump under the list address and stores
 * it for the shop "小店". The fault tests install a row-written hook and clear it again after the
 * expected exception.
 */
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QTest>

#include "capturestore.h"
#include "capturetoolfixture.h"
#include "clock.h"
#include "connection.h"
#include "dumpcapture.h"
#include "dumpfile.h"
#include "orderdatabase.h"
#include "testfolders.h"

using namespace CaptureToolFixture;

namespace {
// The day the fixed clock reports, so rows inserted with it count as today's rows.
const QDate today(2013, 5, 28);
const QString connection = QStringLiteral("dumpcapture");
} // namespace

class TestDumpCapture : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void lineBreaksBecomeCrLf();
    void partsAreCutOnlyWhereACharacterStarts();
    void composedDumpReadsBack();
    void missingDumpCannotBeRead();
    void check_data();
    void check();
    void shopNick_data();
    void shopNick();

    void emptiesOnlyTheLastRunsRowsWithoutAddress();
    void pageWithoutOrderLabel();
    void atInsidePageTextEndsIt();
    void zeroRowsGoWithTheNextMultiItemOrder_data();
    void zeroRowsGoWithTheNextMultiItemOrder();
    void refusedOrderIsTakenBackWholeAndNamed();

private:
    // Builds a dump from the list address and the text, then stores it with shop nick "小店"; the IE
    // version defaults to 8.0.
    DumpCapture::Outcome store(const QString &text, double ieVersion = 8.0);

    // Created in init and deleted in cleanup, so each test gets its own folders.
    TestFolders *m_folders = nullptr;
    Connection m_db;
};

void TestDumpCapture::init()
{
    // With the clock fixed at 9:00 on today, stored dates compare against a known day.
    Clock::setFixed(QDateTime(today, QTime(9, 0)));
    m_folders = new TestFolders;
    createOrderDatabase(orderDatabasePath(m_folders->home()));
    m_db = openOrderDatabase(m_folders->home());
}

void TestDumpCapture::cleanup()
{
    // The connection is closed before the folders that hold its database file are deleted.
    m_db.close();
    delete m_folders;
    Clock::setFixed({});
}

DumpCapture::Outcome TestDumpCapture::store(const QString &text, double ieVersion)
{
    DumpCapture capture(dump(listAddress(), text));
    return capture.store(m_db, QStringLiteral("小店"), ieVersion);
}

void TestDumpCapture::lineBreaksBecomeCrLf()
{
    // CR alone, LF alone and CR LF; the GBK bytes of "订单" pass unchanged.
    const QByteArray in = "a\rb\nc\r\nd\r\r\n" + Gbk::encode(QStringLiteral("订单")) + "\n";
    const QByteArray out =
        "a\r\nb\r\nc\r\nd\r\n\r\n" + Gbk::encode(QStringLiteral("订单")) + "\r\n";
    // Each break becomes CR LF: "d\r\r\n" is a lone CR and then a CR LF, giving "d\r\n\r\n".
    QCOMPARE(DumpFile::normaliseLineBreaks(in), out);
}

void TestDumpCapture::partsAreCutOnlyWhereACharacterStarts()
{
    // "丂" is 81 40 in GBK: its second byte is an "@" that must not cut the greeting.
    const QByteArray text = dump(listAddress(), QStringLiteral("您好，丂店！退出\n正文"));
    // The parts are the address, the page text and what follows the second "@".
    const QList<QByteArray> parts = DumpFile::parts(text);
    QCOMPARE(parts.size(), 3);
    QCOMPARE(Gbk::decode(parts.at(1)), QStringLiteral("您好，丂店！退出\r\n正文"));
    // The nick is the text between "您好，" and "！退出", here "丂店".
    QCOMPARE(DumpCapture(text).shopNick(), QStringLiteral("丂店"));
}

void TestDumpCapture::composedDumpReadsBack()
{
    const QString address = listAddress();
    const QString text = QStringLiteral("您好，小店！退出\r\n买家留言： 写信到 a@b.cn\nend");
    const QString file = m_folders->programFiles() + QStringLiteral("/new/1122.txt");
    DumpFile::write(file, address, text);

    const QList<QByteArray> parts = DumpFile::parts(DumpFile::read(file));
    QCOMPARE(parts.size(), 3);
    QCOMPARE(Gbk::decode(parts.at(0)), address);
    // The e-mail address keeps the page text whole.
    QCOMPARE(Gbk::decode(parts.at(1)),
             QStringLiteral("您好，小店！退出\r\n买家留言： 写信到 a＠b.cn\r\nend"));
    // The file ends with the second "@", so the third part is empty.
    QCOMPARE(parts.at(2), QByteArray());
}

void TestDumpCapture::missingDumpCannotBeRead()
{
    // A missing file throws rather than yielding an empty dump.
    QVERIFY_THROWS_EXCEPTION(DumpFileError,
                             DumpFile::read(m_folders->programFiles() + QStringLiteral("/no.txt")));
}

void TestDumpCapture::check_data()
{
    QTest::addColumn<QByteArray>("dumpText");
    QTest::addColumn<DumpCapture::Outcome>("outcome");

    const QString host = Marketplace::taobaoLogisticsHost();
    const QString page = QStringLiteral("您好，小店！退出\n");
    // No "@" gives one part and a single "@" gives two; check needs three parts.
    QTest::newRow("one part") << gbkText(listAddress() + page) << DumpCapture::Outcome::TooFewParts;
    QTest::newRow("two parts") << gbkText(listAddress() + QLatin1Char('@') + page)
                               << DumpCapture::Outcome::TooFewParts;
    // Only the logistics host with this exact-case path passes, with or without a query. A bare
    // path, another host, other letter case or the order detail page is refused.
    QTest::newRow("list with query") << dump(listAddress(), page) << DumpCapture::Outcome::Stored;
    QTest::newRow("list without query")
        << dump(host + QStringLiteral("/user/order_list_new.htm"), page)
        << DumpCapture::Outcome::Stored;
    QTest::newRow("path only") << dump(QStringLiteral("/user/order_list_new.htm"), page)
                               << DumpCapture::Outcome::NotLogisticsList;
    QTest::newRow("other host") << dump(QStringLiteral("http://127.0.0.2/user/order_list_new.htm"),
                                        page)
                                << DumpCapture::Outcome::NotLogisticsList;
    QTest::newRow("other case") << dump(host + QStringLiteral("/user/Order_List_New.htm"), page)
                                << DumpCapture::Outcome::NotLogisticsList;
    QTest::newRow("order page") << dump(host +
                                            QStringLiteral("/user/order_detail_new.htm?order_id=1"),
                                        page)
                                << DumpCapture::Outcome::NotLogisticsList;
}

void TestDumpCapture::check()
{
    QFETCH(QByteArray, dumpText);
    QFETCH(DumpCapture::Outcome, outcome);
    QCOMPARE(DumpCapture(dumpText).check(), outcome);
}

void TestDumpCapture::shopNick_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("nick");
    // A nick is found only when "您好，" starts the text and "！退出" follows it; otherwise it is empty.
    QTest::newRow("greeting") << QStringLiteral("您好，小店！退出 | 站内信\n订单") << "小店";
    QTest::newRow("no logout mark") << QStringLiteral("您好，小店 | 站内信\n订单") << "";
    QTest::newRow("no greeting mark") << QStringLiteral("欢迎光临小店！退出\n订单") << "";
    QTest::newRow("greeting not first") << QStringLiteral("\n您好，小店！退出") << "";
}

void TestDumpCapture::shopNick()
{
    QFETCH(QString, text);
    QFETCH(QString, nick);
    QCOMPARE(DumpCapture(dump(listAddress(), text)).shopNick(), nick);
}

void TestDumpCapture::emptiesOnlyTheLastRunsRowsWithoutAddress()
{
    // The last run stored L1 without an address; H1 was entered by hand without one.
    exec(m_db, QStringLiteral("insert into tb_lsddb(ddh) values ('L1')"));
    // A log row left by the last run, which storing must clear.
    exec(m_db, QStringLiteral("insert into tb_rzb(ddh,bz) values ('X','old log')"));
    insertOrder(m_db, QStringLiteral("L1"), QStringLiteral("b1"), QString(), today, 1);
    insertOrder(m_db, QStringLiteral("H1"), QStringLiteral("b2"), QString(), today, 2);

    // A page with the search form's label only: no order block.
    QCOMPARE(store(QStringLiteral("您好，小店！退出\n订单编号：  买家昵称：\n")),
             DumpCapture::Outcome::Stored);
    // L1 is on the last run's list and has no address, so it goes. H1 has no address either but is
    // not on that list, so it stays.
    QVERIFY(orderRow(m_db, QStringLiteral("L1")).isEmpty());
    QVERIFY(!orderRow(m_db, QStringLiteral("H1")).isEmpty());
    QCOMPARE(count(m_db, QStringLiteral("tb_lsddb")), 0);
    QCOMPARE(count(m_db, QStringLiteral("tb_rzb")), 0);
    QCOMPARE(count(m_db, QStringLiteral("tb_ddb")), 1);
}

void TestDumpCapture::pageWithoutOrderLabel()
{
    exec(m_db, QStringLiteral("insert into tb_lsddb(ddh) values ('L1')"));
    exec(m_db, QStringLiteral("insert into tb_rzb(ddh,bz) values ('X','old log')"));
    insertOrder(m_db, QStringLiteral("L1"), QStringLiteral("b1"), QString(), today, 1);

    // The page has no "订单编号：" label, yet the run tables below are already emptied.
    QCOMPARE(store(QStringLiteral("您好，小店！退出\n请登录\n")),
             DumpCapture::Outcome::NoOrderLabel);
    // The run tables were emptied before the page was looked at.
    QCOMPARE(count(m_db, QStringLiteral("tb_ddb")), 0);
    QCOMPARE(count(m_db, QStringLiteral("tb_lsddb")), 0);
    QCOMPARE(count(m_db, QStringLiteral("tb_rzb")), 0);
}

void TestDumpCapture::atInsidePageTextEndsIt()
{
    QString page = pageText(QStringLiteral("list_new.txt"));
    // The raw "@" splits the dump, so the page part ends right after "a".
    page.replace(QStringLiteral("尽快发货"), QStringLiteral("尽快发货 写信 a@b.cn"));
    QCOMPARE(store(page), DumpCapture::Outcome::Stored);

    // The first order ends at the "@"; the orders after it are not on the page text.
    QCOMPARE(count(m_db, QStringLiteral("tb_ddb")), 1);
    const QVariantMap row = orderRow(m_db, QStringLiteral("12345678901234"));
    QCOMPARE(row.value(QStringLiteral("bz")).toString(), QStringLiteral("尽快发货 写信 a"));
    // mcdp takes the nick that was passed to store, not one read from the page.
    QCOMPARE(row.value(QStringLiteral("mcdp")).toString(), QStringLiteral("小店"));
}

void TestDumpCapture::zeroRowsGoWithTheNextMultiItemOrder_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("failingRow"); // a write after this row fails; empty: none
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("zeroRowKept");

    // An order whose goods line has no "price×quantity", which gives a row with quantity and price
    // 0.
    const QString zeroOrder =
        QStringLiteral("订单编号：99999999999999 创建时间：2011-05-27 10:00:00\n"
                       "商品Z\n收货信息：buyer9旺旺在线浙江省 杭州市 "
                       "西湖区 路1号，310000，甲，0571-1买家选择： 快递\n发货\n");
    const QString full = pageText(QStringLiteral("list_new.txt"));
    // head is the page before order 1. multi runs from order 2 to the end: 2 + 3 = 5 rows. single
    // is order 1 alone.
    const QString head = full.left(full.indexOf(QStringLiteral("订单编号：1")));
    const QString multi = full.mid(full.indexOf(QStringLiteral("订单编号：2")));
    const qsizetype singleStart = full.indexOf(QStringLiteral("订单编号：1"));
    const QString single =
        full.mid(singleStart, full.indexOf(QStringLiteral("订单编号：2")) - singleStart);
    // Alone, the zero row stays: 1 row.
    QTest::newRow("alone") << head + zeroOrder << QString() << 1 << true;
    // The five rows of orders 2 and 3 are stored and the zero row is removed with them.
    QTest::newRow("before a multi-item order")
        << head + zeroOrder + multi << QString() << 5 << false;
    // The multi-item order that fails is not stored, but it still takes the zero row along.
    QTest::newRow("before a multi-item order that fails")
        << head + zeroOrder + multi << QStringLiteral("22222222222222_2") << 0 << false;
    // A single-item order that fails takes nothing along.
    QTest::newRow("before a single-item order that fails")
        << head + zeroOrder + single << QStringLiteral("12345678901234") << 1 << true;
}

void TestDumpCapture::zeroRowsGoWithTheNextMultiItemOrder()
{
    QFETCH(QString, page);
    QFETCH(QString, failingRow);
    QFETCH(int, rows);
    QFETCH(bool, zeroRowKept);
    // A row of an earlier run with quantity and price 0 is not this run's to remove.
    insertOrder(m_db, QStringLiteral("OLD"), QStringLiteral("b"), QStringLiteral("a"),
                today.addDays(-3), 1);
    // Only OLD exists here, so this makes OLD a zero row dated three days back.
    exec(m_db, QStringLiteral("update tb_ddb set gmsl = 0, xsdj = 0"));

    if (failingRow.isEmpty()) {
        QCOMPARE(store(page), DumpCapture::Outcome::Stored);
    } else {
        // The hook runs after each row is written, with that row's number; it throws only for
        // failingRow.
        CaptureStore::setRowWrittenHook([failingRow](const QString &ddh) {
            if (ddh == failingRow)
                throw DatabaseError(QStringLiteral("database is locked"));
        });
        // The DatabaseError thrown by the hook must leave store as a std::runtime_error.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, store(page));
        // The hook is static, so it is cleared before later rows or tests can reach it.
        CaptureStore::setRowWrittenHook({});
    }
    // The +1 is the OLD row, which every case must keep.
    QCOMPARE(count(m_db, QStringLiteral("tb_ddb")), rows + 1);
    QCOMPARE(orderRow(m_db, QStringLiteral("99999999999999")).isEmpty(), !zeroRowKept);
    QVERIFY(!orderRow(m_db, QStringLiteral("OLD")).isEmpty());
}

void TestDumpCapture::refusedOrderIsTakenBackWholeAndNamed()
{
    // The trigger aborts the insert of the second item of order 22222222222222.
    exec(m_db, QStringLiteral("create trigger refuse before insert on tb_ddb "
                              "when new.ddh = '22222222222222_2' "
                              "begin select raise(abort, 'refused'); end"));
    DumpCapture capture(dump(listAddress(), pageText(QStringLiteral("list_new.txt"))));
    try {
        capture.store(m_db, QStringLiteral("小店"), 8.0);
        QFAIL("the refused row was not reported");
    } catch (const std::runtime_error &error) {
        // The error text names the order whose row was refused.
        QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("22222222222222")),
                 error.what());
    }
    // The order before stays; the refused order left no row and no run entry; the run stopped.
    QCOMPARE(scalar(m_db, QStringLiteral("select group_concat(ddh) from tb_ddb")).toString(),
             QStringLiteral("12345678901234"));
    QCOMPARE(scalar(m_db, QStringLiteral("select group_concat(ddh) from tb_lsddb")).toString(),
             QStringLiteral("12345678901234"));
}

QTEST_GUILESS_MAIN(TestDumpCapture)
#include "test_dumpcapture.moc"
