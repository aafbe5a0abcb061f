/*
 * Tests turning an order block that lists several items into one row of fields per item. Blocks
 * come either from the saved logistics pages, cut with CutOrderBlocks and picked by index, or from
 * GBK text built inline. ParseMultiItemOrder takes the block, a MultiItemParser value and a
 * short-words flag. Its rows are checked one by one with COMPARE_FIELDS, and its order-level
 * fields are checked separately. Clock is fixed before the tests and cleared after them, so any
 * time read through it is the same on every run. A last test checks which parser ParseOrderBlock
 * hands each saved block to.
 */
#include <QDateTime>
#include <QTest>

#include "capturefixtures.h"
#include "clock.h"
#include "multiitemparser.h"
#include "parsedorderfields.h"
#include "taobaoparser.h"

// QTest data columns and QFETCH need a registered metatype, so MultiItemParser can serve as a
// column only after this declaration.
Q_DECLARE_METATYPE(MultiItemParser)
using Rows = QList<Fields>;

namespace {

// Returns the block at a 0-based index of a saved page. A missing index stops the run with qFatal,
// so at() never goes out of range.
QByteArray fixtureBlock(const QString &fixture, int index)
{
    const QList<QByteArray> blocks = CutOrderBlocks(fixturePage(fixture));
    if (index >= blocks.size())
        qFatal("fixture %s has no block %d", qPrintable(fixture), index);
    return blocks.at(index);
}

} // namespace

class TestMultiItemParser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void rows_data();
    void rows();
    void orderFieldsAreShared();
    void fixturePagesHandOver();
};

void TestMultiItemParser::initTestCase()
{
    Clock::setFixed(QDateTime(QDate(2020, 1, 2), QTime(9, 30)));
}

void TestMultiItemParser::cleanupTestCase()
{
    Clock::setFixed({});
}

void TestMultiItemParser::rows_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<MultiItemParser>("parser");
    QTest::addColumn<bool>("shortWords");
    QTest::addColumn<Rows>("rows");

    // These fields are shared by both items of the block. Each expected row is its own item fields
    // joined with these by +. The expected city and district keep a leading blank.
    const Fields beijing{{"buyer", "buyer2"},
                         {"rowCourier", "X"},
                         {"buyerChoice", "快递"},
                         {"province", "北京"},
                         {"city", " 北京市"},
                         {"district", " 朝阳区"},
                         {"address", "北京 北京市 朝阳区 建国路2号"},
                         {"postcode", "100000"},
                         {"receiverName", "李四"},
                         {"telephone", "010-1234567"},
                         {"mobile", "13800000000"},
                         {"dealTime", "2011-05-29 08:00"},
                         {"dealDate", "2011-05-29"},
                         {"statusText", "买家已付款，等待卖家发货"}};
    // Items after the first get _2, _3 appended to the order number.
    QTest::newRow("two items, new layout")
        << fixtureBlock("logistics_new.txt", 1) << MultiItemParser::Maigwc2 << false
        << Rows{Fields{{"orderNumber", "22222222222222"},
                       {"goodsName", "商品B1"},
                       {"colour", "蓝色"},
                       {"unitPrice", "25.00"},
                       {"quantity", "2"},
                       {"lineAmount", "50"},
                       {"buyerMessage", "Y"}} +
                    beijing,
                Fields{{"orderNumber", "22222222222222_2"},
                       {"goodsName", "商品B2"},
                       {"colour", ""},
                       {"unitPrice", "18.00"},
                       {"quantity", "1"},
                       {"lineAmount", "18"},
                       {"buyerMessage", ""}} +
                    beijing};

    const Fields shenzhen{{"buyer", "buyer3"},          {"courier", "未选物流公司"},
                          {"rowCourier", "快递"},       {"buyerChoice", "快递"},
                          {"province", "广东省"},       {"city", " 深圳市"},
                          {"district", " 南山区"},      {"postcode", "518000"},
                          {"telephone", "13700000000"}, {"mobile", ""}};
    // The empty line before "发货" ends the cutting: the rest of the page stays in the last item.
    QTest::newRow("three items, new layout")
        << fixtureBlock("logistics_new.txt", 2) << MultiItemParser::Maild << false
        << Rows{Fields{{"orderNumber", "33333333333333"},
                       {"goodsName", "商品C1"},
                       {"unitPrice", "10.00"},
                       {"quantity", "1"}} +
                    shenzhen,
                Fields{{"orderNumber", "33333333333333_2"},
                       {"goodsName", "商品C2"},
                       {"unitPrice", "20.00"},
                       {"quantity", "2"}} +
                    shenzhen,
                Fields{{"orderNumber", "33333333333333_3"},
                       {"goodsName", "商品C3"},
                       {"unitPrice", "5.00"},
                       {"quantity", "3"},
                       {"lineAmount", "15"}} +
                    shenzhen};

    // The empty line right after the receiver line starts an item with nothing in it. That row has
    // an empty goods name and zero price and quantity, yet it still carries the buyer and address.
    // The real items that follow become _3 and _4.
    QTest::newRow("empty line after the receiver line gives a zero row")
        << gbkText("10000000000001 创建时间：2011-05-30 09:10:11\n商品A\n1.00×1\n"
                   "收货信息：b旺旺在线浙江省 杭州市 西湖区 文三路1号，310000，张三买家选择： "
                   "快递物流公司： 韵达\n\n商品B\n2.00×1\n\n商品C\n3.00×1\n\n发货\n")
        << MultiItemParser::Maild << false
        << Rows{
               {{"orderNumber", "10000000000001"}, {"goodsName", "商品A"}, {"buyer", "b"}},
               {{"orderNumber", "10000000000001_2"},
                {"goodsName", ""},
                {"unitPrice", "0"},
                {"quantity", "0"},
                {"buyer", "b"},
                {"address", "浙江省 杭州市 西湖区 文三路1号"}},
               {{"orderNumber", "10000000000001_3"}, {"goodsName", "商品B"}, {"unitPrice", "2.00"}},
               {{"orderNumber", "10000000000001_4"},
                {"goodsName", "商品C"},
                {"unitPrice", "3.00"}}};

    const Fields nanjing{{"buyer", "buyer5"},      {"courier", "韵达"},
                         {"buyerChoice", "快递"},  {"province", "江苏省"},
                         {"city", " 南京市"},      {"district", " 鼓楼区"},
                         {"receiverName", "钱七"}, {"mobile", "13500000000"}};
    // In the old layout a size field appears where the new layout has colour. The second item's
    // line amount is 22.00 × 2 = 44.
    QTest::newRow("old layout, user count read")
        << fixtureBlock("logistics_old.txt", 1) << MultiItemParser::Gwc << false
        << Rows{Fields{{"orderNumber", "55555555555555"},
                       {"goodsName", "商品E1"},
                       {"size", "10"},
                       {"unitPrice", "11.00"},
                       {"quantity", "1"},
                       {"buyerMessage", "周末送"}} +
                    nanjing,
                Fields{{"orderNumber", "55555555555555_2"},
                       {"goodsName", "商品E2"},
                       {"size", ""},
                       {"unitPrice", "22.00"},
                       {"quantity", "2"},
                       {"lineAmount", "44"},
                       {"buyerMessage", ""}} +
                    nanjing};

    // The receiver fields come from the first item only; nothing of an earlier order reaches
    // the first row.
    QTest::newRow("old layout, receiver line in the second item")
        << gbkText(
               "10000000000002 创建时间：2011-06-02 11:00:00\n商品A\n1.00×1\n\n商品B\n2.00×1\n"
               "收货信息：b9旺旺在线浙江省 杭州市 西湖区 文三路1号，310000，张三买家选择： 快递\n"
               "物流公司：韵达\n\n发货\n")
        << MultiItemParser::Gwc << false
        << Rows{{{"goodsName", "商品A"}, {"buyer", ""}, {"courier", ""}, {"address", ""}},
                {{"orderNumber", "10000000000002_2"},
                 {"goodsName", "商品B"},
                 {"buyer", "b9"},
                 {"courier", "韵达"},
                 {"buyerChoice", "快递"},
                 {"province", ""},
                 {"address", ""}}};

    // With shortWords set, both items still get the buyer and receiver name from the one receiver
    // line.
    QTest::newRow("old layout, short status words")
        << gbkText(
               "10000000000003 创建时间：2011-06-02 11:00:00\n商品A\n1.00×1\n"
               "收货信息：b8旺旺忙碌浙江省 杭州市 西湖区 文三路1号，310000，张三买家选择： 快递\n"
               "\n商品B\n2.00×1\n\n发货\n")
        << MultiItemParser::Gwc << true
        << Rows{{{"buyer", "b8"}, {"receiverName", "张三"}},
                {{"buyer", "b8"}, {"receiverName", "张三"}}};

    // Without a receiver line or empty lines between the goods, a single row comes out, carrying
    // the second goods line's price and quantity.
    QTest::newRow("two items without receiver line")
        << gbkText(
               "10000000000004 创建时间：2011-06-02 11:00:00\n商品A\n1.00×1\n商品B\n2.00×3\n发货\n")
        << MultiItemParser::Maigwc2 << false
        << Rows{{{"orderNumber", "10000000000004"},
                 {"goodsName", "商品A"},
                 {"unitPrice", "2.00"},
                 {"quantity", "3"},
                 {"buyer", ""}}};
}

void TestMultiItemParser::rows()
{
    QFETCH(QByteArray, block);
    QFETCH(MultiItemParser, parser);
    QFETCH(bool, shortWords);
    QFETCH(Rows, rows);
    const MultiItemOrder order = ParseMultiItemOrder(block, parser, shortWords);
    // The counts are compared first, so at() in the loop stays in range.
    QCOMPARE(order.rows.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The 1-based row number is logged before each comparison, so a field mismatch can be
        // traced to its item.
        qInfo("row %lld", i + 1);
        COMPARE_FIELDS(order.rows.at(i), rows.at(i));
    }
}

// Order-level values are held once in order.fields, apart from the per-item rows. dealTime keeps
// only hours and minutes, and dealDate is a QDate.
void TestMultiItemParser::orderFieldsAreShared()
{
    const MultiItemOrder order =
        ParseMultiItemOrder(fixtureBlock("logistics_new.txt", 2), MultiItemParser::Maild);
    const MultiItemFields &f = order.fields;
    QCOMPARE(f.orderNumber, QStringLiteral("33333333333333"));
    QCOMPARE(f.dealTime, QStringLiteral("2011-05-30 09:10"));
    QCOMPARE(f.dealDate, QDate(2011, 5, 30));
    QCOMPARE(f.buyer, QStringLiteral("buyer3"));
    QCOMPARE(f.buyerChoice, QStringLiteral("快递"));
    QCOMPARE(f.courier, QStringLiteral("未选物流公司"));
    QCOMPARE(f.address, QStringLiteral("广东省 深圳市 南山区 科技园"));
    QCOMPARE(f.receiverName, QStringLiteral("王五"));
    QCOMPARE(f.telephone, QStringLiteral("13700000000"));
    // MultiItemParser::None yields no rows at all.
    QVERIFY(ParseMultiItemOrder(QByteArray("x"), MultiItemParser::None).rows.isEmpty());
}

// The handOver of ParseOrderBlock names the multi-item parser for each block, and the first block
// of each saved page gets None.
void TestMultiItemParser::fixturePagesHandOver()
{
    // Which parser takes each block of the saved pages.
    ParseOptions options;
    QList<MultiItemParser> got;
    for (const QByteArray &block : CutOrderBlocks(fixturePage("logistics_new.txt")))
        got << ParseOrderBlock(block, options).handOver;
    QCOMPARE(got, (QList<MultiItemParser>{MultiItemParser::None, MultiItemParser::Maigwc2,
                                          MultiItemParser::Maild}));
    got.clear();
    // The same options object is reused, so the old layout applies only to the second page.
    options.layout = PageLayout::OldBrowser;
    for (const QByteArray &block : CutOrderBlocks(fixturePage("logistics_old.txt")))
        got << ParseOrderBlock(block, options).handOver;
    QCOMPARE(got, (QList<MultiItemParser>{MultiItemParser::None, MultiItemParser::Gwc}));
}

QTEST_GUILESS_MAIN(TestMultiItemParser)
#include "test_multiitemparser.moc"
