/*
 * Tests parsing the marketplace's deal list, deal records and deal page, and storing the parsed
 * deals in the order database through PaipaiStore. Parsing tests feed GBK bytes, either from saved
 * pages or built line by line with record and section, and check the PaipaiDeal fields and the
 * CapturedRow each item becomes. init gives each test a fresh order database in temporary folders
 * with the clock fixed to today, and cleanup closes and removes it. Storage tests read their
 * results back with raw SQL on tb_ddb, tb_rzb, tb_cpmcb and tb_fhrxxb.
 */
#include <memory>

#include <QDateTime>
#include <QTest>

#include "capturedrow.h"
#include "capturefixtures.h"
#include "clock.h"
#include "connection.h"
#include "databaseerror.h"
#include "orderdatabase.h"
#include "paipaiparser.h"
#include "paipaistore.h"
#include "rawsql.h"
#include "testfolders.h"

using ColumnValues = QMap<QString, QString>;

namespace {

// This is the fixed day of the clock; the capture date stored in sjcjrq is compared with it.
const QDate today(2020, 1, 2);
// These are the numbers of the two deals in the saved list: the single-item deal first, then the
// multi-item one.
const QString deal1 = QStringLiteral("1000000001-20110528-0000001");
const QString deal2 = QStringLiteral("1000000002-20110528-0000002");

// Each call reads and cuts the saved list page again, with one byte record per deal.
QList<QByteArray> records()
{
    return PaipaiDealRecords(fixturePage(QStringLiteral("paipai_deallist.txt")));
}

// A record of the given lines, as it follows "<Deal>" and its line break.
QByteArray record(const QStringList &lines)
{
    return gbkText(QStringLiteral("  \n") + lines.join(QLatin1Char('\n')));
}

// Builds the four lines of a CDATA-wrapped tag. For example, section("Name", "R") gives "-
// <Name>", "  <![CDATA[R", "  ]]>" and "  </Name>".
QStringList section(const QString &tag, const QString &value)
{
    return {QStringLiteral("- <%1>").arg(tag), QStringLiteral("  <![CDATA[") + value,
            QStringLiteral("  ]]>"), QStringLiteral("  </%1>").arg(tag)};
}

} // namespace

class TestPaipai : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void greetingShop_data();
    void greetingShop();
    void dealListAddressIsTheMarketplacesQuery();
    void listState_data();
    void listState();
    void recordsOfTheList();
    void singleDeal();
    void multiItemDeal();
    void multiItemDealWithoutWpa();
    void addressParts_data();
    void addressParts();
    void byteCapsKeepWholeCharacters();
    void statusText_data();
    void statusText();
    void dealPage_data();
    void dealPage();

    void storedDeals();
    void duplicatesAreLoggedAndNamesStillListed();
    void dealPageCompletesTheDealsRowsOnly();
    void senderAddedOnce();

private:
    ColumnValues row(const QString &ddh) const;
    QStringList column(const QString &sql) const;
    void insertRow(const QString &ddh, const QString &cpmc) const;
    // The folders are held by pointer, so cleanup can remove them at a chosen moment.
    std::unique_ptr<TestFolders> m_folders;
    Connection m_db;
};

// init runs before every test function, so each one starts with an empty database. The clock is
// fixed first, and the database file is created before it is opened.
void TestPaipai::init()
{
    Clock::setFixed(QDateTime(today, QTime(9, 30)));
    m_folders = std::make_unique<TestFolders>();
    createOrderDatabase(orderDatabasePath(m_folders->home()));
    m_db = openOrderDatabase(m_folders->home());
}

void TestPaipai::cleanup()
{
    // The connection is released before the folders are removed, so the database file is closed
    // before its directory goes.
    m_db = Connection();
    m_folders.reset();
    Clock::setFixed(QDateTime());
}

// Returns the first tb_ddb row with this number as a map from column name to text. If the query
// fails or finds nothing, the map is empty and value() reads every column as an empty string.
ColumnValues TestPaipai::row(const QString &ddh) const
{
    const RawSql::Result q =
        RawSql::run(m_db, QStringLiteral("select * from tb_ddb where ddh = ?"), {ddh});
    ColumnValues values;
    if (!q.ok || q.rows.isEmpty())
        return values;
    for (qsizetype i = 0; i < q.columns.size(); ++i)
        values.insert(q.columns.at(i), q.rows.first().at(i).toString());
    return values;
}

QStringList TestPaipai::column(const QString &sql) const
{
    return RawSql::column(m_db, sql);
}

// Inserts a bare row with a fixed capture date so the store meets a number that exists already. A
// failed insert stops the run.
void TestPaipai::insertRow(const QString &ddh, const QString &cpmc) const
{
    const RawSql::Result q = RawSql::run(
        m_db, QStringLiteral("insert into tb_ddb(ddh, cpmc, sjcjrq) values(?, ?, '2020-01-01')"),
        QVariantList{ddh, cpmc});
    if (!q.ok)
        qFatal("%s", qPrintable(q.error));
}

// The shop is the trimmed text between the greeting and the logout mark on the first line only. No
// logout mark, no greeting, or a greeting on a later line gives an empty name.
void TestPaipai::greetingShop_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("shop");
    QTest::newRow("greeting") << "欢迎您，abc[退出] 我的拍拍\n其它"
                              << "abc";
    QTest::newRow("blanks trimmed") << "拍拍 欢迎您， abc [退出]"
                                    << "abc";
    QTest::newRow("on a later line") << "首页\n欢迎您，abc[退出]"
                                     << "";
    QTest::newRow("no logout") << "欢迎您，abc"
                               << "";
    QTest::newRow("no greeting") << "abc[退出]"
                                 << "";
    // The Taobao greeting is not PaiPai's.
    QTest::newRow("Taobao greeting") << "您好，abc！退出"
                                     << "";
}

void TestPaipai::greetingShop()
{
    QFETCH(QString, page);
    QFETCH(QString, shop);
    QCOMPARE(PaipaiGreetingShop(gbkText(page)), shop);
}

// The path is a fixed query string with only the page number (start_page=3) and the serial number
// (serial_no=123456) filled in.
void TestPaipai::dealListAddressIsTheMarketplacesQuery()
{
    QCOMPARE(PaipaiDealListPath(3, 123456),
             QStringLiteral("/cgi-bin/trade_deal_list/sold?consignee=&item_name=&deal_id="
                            "&deal_state=2&after_sale=&eval_state=&time_type=&start_time="
                            "&end_time=&uin=&note_type=&is_history=0&start_page=3"
                            "&serial_no=123456&t=3.1182682997012839&page_size%20=%2015"
                            "&g_tk=7438351947&g_ty=j126"));
    // The serial number is drawn anew on each call, so 200 draws check that it stays within
    // 99999–999998.
    for (int i = 0; i < 200; ++i) {
        const int serial = PaipaiSerialNumber();
        QVERIFY(serial >= 99999 && serial <= 999998);
    }
}

// A list of 23 lines or more counts as having deals, and a login error further down still marks it
// not logged in. With 22 lines or fewer there are no deals.
void TestPaipai::listState_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("loginLine"); // -1: none
    QTest::addColumn<int>("state");
    const int deals = int(DealListState::Deals);
    const int login = int(DealListState::NotLoggedIn);
    const int none = int(DealListState::NoDeals);
    QTest::newRow("23 lines") << 23 << -1 << deals;
    QTest::newRow("22 lines") << 22 << -1 << none;
    QTest::newRow("1 line") << 1 << -1 << none;
    QTest::newRow("no lines") << 0 << -1 << none;
    QTest::newRow("login on line 0 of a short text") << 5 << 0 << login;
    // With 22 lines or fewer only the first line is looked at.
    QTest::newRow("login on line 3 of a short text") << 5 << 3 << none;
    QTest::newRow("login on line 20 of a long text") << 30 << 20 << login;
}

// Each line is a filler tag line, except loginLine, which holds the login error; -1 matches no
// index.
void TestPaipai::listState()
{
    QFETCH(int, lineCount);
    QFETCH(int, loginLine);
    QFETCH(int, state);
    QList<QByteArray> lines;
    for (int i = 0; i < lineCount; ++i)
        lines << (i == loginLine ? gbkText(QStringLiteral("错误：请先登录，再执行该操作"))
                                 : QByteArray("  <X>1</X>"));
    QCOMPARE(int(PaipaiListState(lines)), state);
}

// The saved list holds two deals. The first has 2 Name sections and is single-item, while the
// second has 4 and is multi-item.
void TestPaipai::recordsOfTheList()
{
    const QList<QByteArray> deals = records();
    QCOMPARE(deals.size(), 2);
    QCOMPARE(CountNameLines(deals.at(0)), 2);
    QCOMPARE(CountNameLines(deals.at(1)), 4);
    QCOMPARE(ParsePaipaiDeal(deals.at(0)).multiItem, false);
    QCOMPARE(ParsePaipaiDeal(deals.at(1)).multiItem, true);
    // The four bytes after "<Deal>" go with it: a record that starts right on the next line
    // loses the head of its first tag.
    const QList<QByteArray> cut = PaipaiDealRecords(gbkText(QStringLiteral("x<Deal>\n<ID>1</ID>")));
    QCOMPARE(cut.size(), 1);
    QCOMPARE(cut.first(), QByteArray("D>1</ID>"));
    // The damaged record yields no deal number.
    QCOMPARE(ParsePaipaiSingleDeal(cut.first()).dealNumber, QString());
    // Text without any "<Deal>" gives no records.
    QVERIFY(PaipaiDealRecords(gbkText(QStringLiteral("no deals"))).isEmpty());
}

// The item total of 18 is 10 × 2 less a discount of 2. The address parts are joined without
// blanks.
void TestPaipai::singleDeal()
{
    const PaipaiDeal deal = ParsePaipaiDeal(records().at(0));
    QCOMPARE(deal.dealNumber, deal1);
    QCOMPARE(deal.dealTime, QStringLiteral("2011-05-28 13:45:10"));
    QCOMPARE(deal.buyer(), QStringLiteral("12345_abc"));
    QCOMPARE(deal.receiverName, QStringLiteral("张三"));
    QCOMPARE(deal.telephone, QStringLiteral("0755-1234567"));
    QCOMPARE(deal.mobile, QStringLiteral("13800000000"));
    QCOMPARE(deal.address, QStringLiteral("广东省深圳市南山区科技园"));
    QCOMPARE(deal.province, QStringLiteral("广东省"));
    QCOMPARE(deal.city, QStringLiteral("深圳市"));
    QCOMPARE(deal.district, QStringLiteral("南山区"));
    QCOMPARE(deal.items.size(), 1);
    const PaipaiItem &item = deal.items.first();
    QCOMPARE(item.rowNumber, deal1);
    QCOMPARE(item.goodsName, QStringLiteral("商品P"));
    QCOMPARE(item.unitPrice, QStringLiteral("10"));
    QCOMPARE(item.quantity, QStringLiteral("2"));
    QCOMPARE(item.total, QStringLiteral("18"));
    QCOMPARE(item.discount, 2.0);
    QCOMPARE(item.buyerMessage, QStringLiteral("请尽快"));

    // The shop name passed in goes to mcdp. hjje and zrealje both take the total, zzk takes the
    // discount, and sfxz is false for a single-item deal.
    const CapturedRow row = deal.row(item, QStringLiteral("abc"), today);
    QCOMPARE(row.sfxz, false);
    QCOMPARE(row.ddzt, QStringLiteral("退款中的订单"));
    QCOMPARE(row.sffk, QStringLiteral("是"));
    QCOMPARE(row.sfthth, QStringLiteral("是"));
    QCOMPARE(row.sffh, QStringLiteral("否"));
    QCOMPARE(row.hjje, 18.0);
    QCOMPARE(row.zrealje, 18.0);
    QCOMPARE(row.zzk, 2.0);
    QCOMPARE(row.dcjrq, QDate(2011, 5, 28));
    QCOMPARE(row.mcdp, QStringLiteral("abc"));
    QCOMPARE(row.cppy, QStringLiteral("SPP"));

    // Total 25 with a courier fee of 5 is exactly the goods: nothing let off.
    QStringList lines{QStringLiteral("<ID>9</ID>"), QStringLiteral("<TotalPrice>25</TotalPrice>")};
    lines << section(QStringLiteral("Name"), QStringLiteral("R"))
          << section(QStringLiteral("Name"), QStringLiteral("G"))
          << QStringLiteral("<Price>10</Price>") << QStringLiteral("<ItemCount>2</ItemCount>")
          << QStringLiteral("<Fee>5</Fee>") << QStringLiteral("<State>5</State>");
    const PaipaiDeal other = ParsePaipaiDeal(record(lines));
    QCOMPARE(other.items.first().discount, 0.0);
    // State 5 has no status text, so ddzt is empty and sffk and sfgb are "否".
    const CapturedRow unknown = other.row(other.items.first(), QString(), today);
    QCOMPARE(unknown.ddzt, QString());
    QCOMPARE(unknown.sffk, QStringLiteral("否"));
    QCOMPARE(unknown.sfgb, QStringLiteral("否"));
}

// The first item keeps the deal number, and later items get _2 and _3. Only the first carries the
// courier fee, and each total is price × quantity plus fee: 10.5 × 2 + 8 = 29, 5 × 1 = 5 and 1 × 3
// = 3. No item gets a discount.
void TestPaipai::multiItemDeal()
{
    const PaipaiDeal deal = ParsePaipaiDeal(records().at(1));
    QVERIFY(deal.multiItem);
    QCOMPARE(deal.buyer(), QStringLiteral("54321_xyz"));
    QCOMPARE(deal.receiverName, QStringLiteral("李四"));
    QCOMPARE(deal.address, QStringLiteral("北京北京市朝阳区建国路"));
    // The "<State>" after "<Wpa>" does not count.
    QCOMPARE(deal.stateCode, QStringLiteral("2"));
    QCOMPARE(deal.items.size(), 3);

    struct Expected {
        QString ddh, goods;
        double price, quantity, fee, total;
        QString status;
    };
    const QList<Expected> expected{{deal2, QStringLiteral("商品Q1"), 10.5, 2, 8, 29,
                                    QStringLiteral("卖家已发货，等待买家确认")},
                                   {deal2 + QStringLiteral("_2"), QStringLiteral("商品Q2"), 5, 1, 0,
                                    5, QStringLiteral("退款中的订单")},
                                   {deal2 + QStringLiteral("_3"), QStringLiteral("商品Q3"), 1, 3, 0,
                                    3, QStringLiteral("卖家已发货，等待买家确认")}};
    for (int i = 0; i < 3; ++i) {
        const CapturedRow row = deal.row(deal.items.at(i), QStringLiteral("abc"), today);
        const Expected &e = expected.at(i);
        QCOMPARE(row.ddh, e.ddh);
        QCOMPARE(row.cpmc, e.goods);
        QCOMPARE(row.xsdj, e.price);
        QCOMPARE(row.gmsl, e.quantity);
        QCOMPARE(row.kdfy, e.fee);
        QCOMPARE(row.hjje, e.total);
        QCOMPARE(row.zrealje, e.total);
        QCOMPARE(row.zzk, 0.0);
        QCOMPARE(row.ddzt, e.status);
        // sfthth is "是" only for the second item, the one with the refund status.
        QCOMPARE(row.sfthth, QString::fromUtf8(i == 1 ? "是" : "否"));
        QCOMPARE(row.sfxz, true);
        // The first item's message carries on to the items without one.
        QCOMPARE(row.bz, QStringLiteral("留言1"));
        QCOMPARE(row.tbyhm, QStringLiteral("54321_xyz"));
        QCOMPARE(row.sfsf, QStringLiteral("北京"));
        QCOMPARE(row.sfsq, QStringLiteral("北京市"));
        QCOMPARE(row.sfdq, QStringLiteral("朝阳区"));
        QCOMPARE(row.cjrq, QStringLiteral("2011-05-29 09:00:00"));
    }
}

// Without a Wpa tag the first Name section is still taken as the receiver and the rest as goods.
void TestPaipai::multiItemDealWithoutWpa()
{
    QStringList lines{QStringLiteral("<ID>D</ID>"), QStringLiteral("<State>1</State>")};
    lines << section(QStringLiteral("Name"), QStringLiteral("收货人"))
          << section(QStringLiteral("Name"), QStringLiteral("甲"))
          << QStringLiteral("<Price>2</Price>")
          << section(QStringLiteral("Name"), QStringLiteral("乙"))
          << QStringLiteral("<Price>3</Price>");
    const PaipaiDeal deal = ParsePaipaiDeal(record(lines));
    QVERIFY(deal.multiItem);
    QCOMPARE(deal.receiverName, QStringLiteral("收货人"));
    // The receiver is not an item.
    QCOMPARE(deal.items.size(), 2);
    QCOMPARE(deal.items.at(0).goodsName, QStringLiteral("甲"));
    QCOMPARE(deal.items.at(0).rowNumber, QStringLiteral("D"));
    QCOMPARE(deal.items.at(1).goodsName, QStringLiteral("乙"));
    QCOMPARE(deal.items.at(1).rowNumber, QStringLiteral("D_2"));
    // The second item has no ItemCount, and its total is "0".
    QCOMPARE(deal.items.at(1).total, QStringLiteral("0"));
}

// The Address value is split on blanks. Up to three parts fill province, city and district, and
// any fourth part appears only in the address. The address joins all parts without blanks, and
// five parts leave province, city and district empty.
void TestPaipai::addressParts_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("parts"); // address, province, city, district
    QTest::newRow("four") << "广东省 深圳市 南山区 科技园"
                          << QStringList{"广东省深圳市南山区科技园", "广东省", "深圳市", "南山区"};
    QTest::newRow("three") << "a b c" << QStringList{"abc", "a", "b", "c"};
    QTest::newRow("two") << "a b" << QStringList{"ab", "a", "b", ""};
    QTest::newRow("one") << "abc" << QStringList{"abc", "abc", "", ""};
    QTest::newRow("five") << "a b c d e" << QStringList{"abcde", "", "", ""};
}

void TestPaipai::addressParts()
{
    QFETCH(QString, value);
    QFETCH(QStringList, parts);
    QStringList lines{QStringLiteral("<ID>D</ID>")};
    lines << section(QStringLiteral("Address"), value);
    const PaipaiDeal deal = ParsePaipaiSingleDeal(record(lines));
    QCOMPARE((QStringList{deal.address, deal.province, deal.city, deal.district}), parts);
}

void TestPaipai::byteCapsKeepWholeCharacters()
{
    // 39 ASCII bytes and then a Chinese character across the 40-byte cap: it is left out whole.
    const QString value = QString(39, QLatin1Char('x')) + QStringLiteral("省市");
    QStringList lines{QStringLiteral("<ID>D</ID>")};
    lines << section(QStringLiteral("Address"), value)
          << section(QStringLiteral("Name"), QString(59, QLatin1Char('n')) + QStringLiteral("名"));
    const PaipaiDeal deal = ParsePaipaiSingleDeal(record(lines));
    QCOMPARE(deal.address, QString(39, QLatin1Char('x')));
    // The receiver name cap also leaves out the whole character after 59 ASCII bytes.
    QCOMPARE(deal.receiverName, QString(59, QLatin1Char('n')));
    // A half character left in would decode as the replacement character.
    QVERIFY(!deal.address.contains(QChar::ReplacementCharacter));
}

// State 2 depends on the after-sale code: "7" gives the refund text, and other codes give the
// shipped text. States 3, 4 and 6 all give the same success text. An unknown code, an empty one,
// or one that is not exactly a listed code gives an empty status.
void TestPaipai::statusText_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("afterSale");
    QTest::addColumn<QString>("status");
    QTest::newRow("0") << "0"
                       << "7"
                       << "等待买家付款";
    QTest::newRow("1") << "1"
                       << ""
                       << "买家已付款，等待卖家发货";
    QTest::newRow("2 refund") << "2"
                              << "7"
                              << "退款中的订单";
    QTest::newRow("2 other") << "2"
                             << "0"
                             << "卖家已发货，等待买家确认";
    QTest::newRow("3") << "3"
                       << ""
                       << "交易成功";
    QTest::newRow("4") << "4"
                       << ""
                       << "交易成功";
    QTest::newRow("6") << "6"
                       << "7"
                       << "交易成功";
    QTest::newRow("7") << "7"
                       << ""
                       << "交易关闭";
    QTest::newRow("5") << "5"
                       << ""
                       << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("not whole") << "22"
                               << "7"
                               << "";
}

void TestPaipai::statusText()
{
    QFETCH(QString, state);
    QFETCH(QString, afterSale);
    QFETCH(QString, status);
    QCOMPARE(PaipaiStatusText(state, afterSale), status);
}

void TestPaipai::dealPage_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("values"); // postcode, courier, waybill, choice
    // KESTROW_SOURCE_DIR must point at the source tree. The page is read as UTF-8 and encoded to
    // GBK in dealPage.
    QFile file(qEnvironmentVariable("KESTROW_SOURCE_DIR") +
               QStringLiteral("/tests/capture/fixtures/paipai_dealpage.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    QTest::newRow("deal page") << page
                               << QStringList{"518000", "圆通速递", "1234567890", "无需物流"};
    // Without the blank after a comma the next piece loses its first byte.
    QString tight = page;
    tight.replace(QStringLiteral("， 518000"), QStringLiteral("，518000"));
    QTest::newRow("no blank") << tight
                              << QStringList{"18000", "圆通速递", "1234567890", "无需物流"};
    // Removing the street piece leaves four comma-separated pieces, and then no postcode is read.
    QString four = page;
    four.replace(QStringLiteral("， 科技园路1号"), QString());
    QTest::newRow("four pieces") << four << QStringList{"", "圆通速递", "1234567890", "无需物流"};
    // Without the marker line nothing is parsed.
    QTest::newRow("without the marker")
        << QString(page).replace(QStringLiteral("我的拍拍收藏"), QStringLiteral("收藏"))
        << QStringList{"", "", "", ""};
    // The buyer's choice is the bracketed delivery word, and with two of them the later one wins.
    QTest::newRow("express") << "我的拍拍收藏\n（快递）" << QStringList{"", "", "", "快递"};
    QTest::newRow("surface mail last")
        << "我的拍拍收藏\n（快递）\n（平邮）" << QStringList{"", "", "", "平邮"};
}

void TestPaipai::dealPage()
{
    QFETCH(QString, page);
    QFETCH(QStringList, values);
    const PaipaiDealPage parsed = ParsePaipaiDealPage(gbkText(page));
    QCOMPARE(
        (QStringList{parsed.postcode, parsed.courier, parsed.waybillNumber, parsed.buyerChoice}),
        values);
}

// storeDeal reports the rows it wrote: 1 for the single deal and 3 for the multi-item one.
// runNumbers lists the numbers stored in this run, in order.
void TestPaipai::storedDeals()
{
    PaipaiStore store(m_db);
    const QList<QByteArray> deals = records();
    QCOMPARE(store.storeDeal(deals.at(0), QStringLiteral("abc")).rowsStored, 1);
    QCOMPARE(store.storeDeal(deals.at(1), QStringLiteral("abc")).rowsStored, 3);
    QCOMPARE(store.runNumbers(), (QStringList{deal1, deal2, deal2 + QStringLiteral("_2"),
                                              deal2 + QStringLiteral("_3")}));
    const ColumnValues single = row(deal1);
    QCOMPARE(single.value(QStringLiteral("sfxz")), QStringLiteral("0"));
    QCOMPARE(single.value(QStringLiteral("ddzt")), QStringLiteral("退款中的订单"));
    QCOMPARE(single.value(QStringLiteral("zzk")).toDouble(), 2.0);
    QCOMPARE(single.value(QStringLiteral("mcdp")), QStringLiteral("abc"));
    // sjcjrq takes today's date from the fixed clock.
    QCOMPARE(single.value(QStringLiteral("sjcjrq")).left(10), today.toString(Qt::ISODate));
    const ColumnValues second = row(deal2 + QStringLiteral("_2"));
    QCOMPARE(second.value(QStringLiteral("sfxz")), QStringLiteral("1"));
    QCOMPARE(second.value(QStringLiteral("hjje")).toDouble(), 5.0);
    QCOMPARE(row(deal2).value(QStringLiteral("hjje")).toDouble(), 29.0);
    // No row was logged, and each goods name appears once in tb_cpmcb.
    QCOMPARE(column(QStringLiteral("select count(*) from tb_rzb")), QStringList{"0"});
    QCOMPARE(column(QStringLiteral("select cpmc from tb_cpmcb order by cpmc")),
             (QStringList{"商品P", "商品Q1", "商品Q2", "商品Q3"}));
}

// An existing number is not overwritten. Its item counts as a duplicate and is logged in tb_rzb
// with its goods name. The stored row keeps "old", yet the goods name is still listed once in
// tb_cpmcb.
void TestPaipai::duplicatesAreLoggedAndNamesStillListed()
{
    // D_2 is stored already.
    insertRow(deal2 + QStringLiteral("_2"), QStringLiteral("old"));
    PaipaiStore store(m_db);
    const PaipaiStore::DealResult result = store.storeDeal(records().at(1), QStringLiteral("abc"));
    QCOMPARE(result.rowsStored, 2);
    QCOMPARE(result.duplicates, 1);
    QCOMPARE(column(QStringLiteral("select ddh from tb_rzb")),
             QStringList{deal2 + QStringLiteral("_2")});
    QCOMPARE(column(QStringLiteral("select bz from tb_rzb")), QStringList{"采集到相同订单忽略了"});
    QCOMPARE(column(QStringLiteral("select cpmc from tb_rzb")), QStringList{"商品Q2"});
    QCOMPARE(column(QStringLiteral("select count(*) from tb_cpmcb where cpmc = '商品Q2'")),
             QStringList{"1"});
    QCOMPARE(column(QStringLiteral("select cpmc from tb_ddb where ddh = '") + deal2 +
                    QStringLiteral("_2'")),
             QStringList{"old"});
}

void TestPaipai::dealPageCompletesTheDealsRowsOnly()
{
    PaipaiStore store(m_db);
    // Storing the multi-item deal gives rows deal2, deal2_2 and deal2_3.
    store.storeDeal(records().at(1), QStringLiteral("abc"));
    // Numbers that a LIKE wildcard in the deal number would reach.
    for (const QString &other :
         {QStringLiteral("A%B"), QStringLiteral("AxB"), QStringLiteral("A_C"),
          QStringLiteral("AzC"), QStringLiteral("1000000002-20110528-00000029")})
        insertRow(other, QStringLiteral("x"));
    // The fields are in the order postcode, courier, waybill number and buyer's choice.
    const PaipaiDealPage page{QStringLiteral("518000"), QStringLiteral("圆通速递"),
                              QStringLiteral("1234567890"), QStringLiteral("无需物流")};
    QCOMPARE(store.completeDeal(deal2, page), 4); // D, D_2, D_3 and a longer number
    QCOMPARE(row(deal2 + QStringLiteral("_3")).value(QStringLiteral("kdmc")),
             QStringLiteral("圆通速递"));
    QCOMPARE(row(deal2).value(QStringLiteral("yzbm")), QStringLiteral("518000"));
    QCOMPARE(row(deal2).value(QStringLiteral("mjxz")), QStringLiteral("无需物流"));
    // completeDeal updates every row whose number starts with the one given. Here "%" matches only
    // itself, so A%B is updated and AxB keeps an empty kddh.
    QCOMPARE(store.completeDeal(QStringLiteral("A%"), page), 1);
    QCOMPARE(row(QStringLiteral("A%B")).value(QStringLiteral("kddh")),
             QStringLiteral("1234567890"));
    QCOMPARE(row(QStringLiteral("AxB")).value(QStringLiteral("kddh")), QString());
    // Likewise "_" matches only itself, so A_C is updated and AzC is left as it was.
    QCOMPARE(store.completeDeal(QStringLiteral("A_"), page), 1);
    QCOMPARE(row(QStringLiteral("AzC")).value(QStringLiteral("kddh")), QString());
}

// addSenderWhenMissing returns true only when it inserts. A second call for the same name and a
// call with an empty name both return false. The single row holds the name as both tbyhm and dwmc.
void TestPaipai::senderAddedOnce()
{
    PaipaiStore store(m_db);
    QVERIFY(store.addSenderWhenMissing(QStringLiteral("abc")));
    QVERIFY(!store.addSenderWhenMissing(QStringLiteral("abc")));
    QVERIFY(!store.addSenderWhenMissing(QString()));
    QCOMPARE(
        column(QStringLiteral("select tbyhm || '/' || dwmc from tb_fhrxxb where tbyhm = 'abc'")),
        QStringList{"abc/abc"});
}

QTEST_GUILESS_MAIN(TestPaipai)
#include "test_paipai.moc"
