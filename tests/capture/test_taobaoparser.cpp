/*
 * Tests the order-page parser with table-driven Qt Test slots. Each `_data` slot builds named
 * rows, and the slot of the same name fetches them and checks the parser's result. Text is turned
 * into GBK bytes with gbkText before parsing, because the parser works on byte arrays.
 * initTestCase fixes the clock so that DealDate's fallback to today gives a known date, and
 * cleanupTestCase releases it. Single-block tests wrap their lines in a synthetic order block.
 * Saved-page tests cut a fixture page with CutOrderBlocks and check one chosen block field by
 * field.
 */
#include <QDateTime>
#include <QTest>

#include "capturefixtures.h"
#include "clock.h"
#include "gbktext.h"
#include "parsedorderfields.h"
#include "taobaoparser.h"

// Registers both enums with QMetaType so that QTest::addColumn and QFETCH can carry them as column
// values.
Q_DECLARE_METATYPE(PageLayout)
Q_DECLARE_METATYPE(MultiItemParser)

namespace {

// The date the fixed clock reports during the run; dealDate rows whose text cannot be parsed
// expect exactly this date.
const QDate today(2020, 1, 2);

// A block as the page gives it after "订单编号：": head line, goods, then the given lines.
QByteArray block(const QString &lines)
{
    // The head line gives the order number and creation time that every block opens with. The
    // goods line and the closing ship line bracket the given lines, so each test line sits where
    // item lines sit in a real page block.
    return gbkText(QStringLiteral("99999999999999 创建时间：2011-01-01 08:00:00\n商品\n") + lines +
                   QStringLiteral("\n发货\n"));
}

// Parses one synthetic block with the chosen layout and status-word mode. A block with two or more
// counted item lines is handed over and leaves orderNumber empty, as handOver checks. qFatal stops
// the whole run in that case, so field comparisons never run against such a half-filled order.
ParsedOrder parseSingle(const QByteArray &block, PageLayout layout, bool shortWords = false)
{
    ParseOptions options;
    options.layout = layout;
    options.shortStatusWords = shortWords;
    const OrderBlock result = ParseOrderBlock(block, options);
    if (result.handOver != MultiItemParser::None)
        qFatal("block handed over unexpectedly");
    return result.order;
}

} // namespace

// Qt Test runs initTestCase first and cleanupTestCase last, and feeds each slot the rows of the
// `_data` slot with the matching name.
class TestTaobaoParser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void shopName_data();
    void shopName();
    void pageTextNeedsTheOrderList();
    void orderBlocks();
    void handOver_data();
    void handOver();
    void browserVersion();
    void savedPages_data();
    void savedPages();
    void itemRules_data();
    void itemRules();
    void receiverLine_data();
    void receiverLine();
    void statusFlags_data();
    void statusFlags();
    void dealDate_data();
    void dealDate();
    void numbersAsStored_data();
    void numbersAsStored();
};

void TestTaobaoParser::initTestCase()
{
    // Fixing the clock for the whole run keeps dates that fall back to today equal to `today`,
    // whatever the real date is.
    Clock::setFixed(QDateTime(today, QTime(9, 30)));
}

void TestTaobaoParser::cleanupTestCase()
{
    // An empty QDateTime releases the fixed time, so later code sees the real clock again.
    Clock::setFixed({});
}

void TestTaobaoParser::shopName_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("shop");
    // The shop is the text between "您好，" and "！退出" on the first line. The following rows show that
    // spaces inside are kept, that a greeting on a later line is ignored, and that a missing mark
    // gives an empty name.
    QTest::newRow("greeting") << "您好，测试店铺！退出 | 站内信\n订单编号："
                              << "测试店铺";
    QTest::newRow("ascii, untrimmed") << "您好， shop-01 ！退出"
                                      << " shop-01 ";
    QTest::newRow("only on the first line") << "首页\n您好，别的！退出"
                                            << "";
    QTest::newRow("no logout mark") << "您好，测试店铺 | 站内信"
                                    << "";
    // The byte rule would give the bytes before "！退出" from byte 6: left empty instead, so
    // that the capture keeps the shop it has.
    QTest::newRow("no greeting mark") << "亲爱的测试店铺！退出"
                                      << "";
    QTest::newRow("empty page") << ""
                                << "";
}

void TestTaobaoParser::shopName()
{
    QFETCH(QString, page);
    QFETCH(QString, shop);
    // ReadShopName reads bytes, so the page goes through gbkText first, just as a captured page
    // would arrive.
    QCOMPARE(ReadShopName(gbkText(page)), shop);
}

void TestTaobaoParser::pageTextNeedsTheOrderList()
{
    // No text and a login page both give no value. Only text holding the order-list label "订单编号："
    // is returned, and then as GBK bytes, as the comparison below checks.
    QVERIFY(!ReadPageText(QString()).has_value());
    QVERIFY(!ReadPageText(QStringLiteral("登录 淘宝网\n账户名：\n密码：")).has_value());
    const auto text = ReadPageText(QStringLiteral("您好，店！退出\n订单编号：\n"));
    QVERIFY(text.has_value());
    QCOMPARE(*text, Gbk::encode(QStringLiteral("您好，店！退出\n订单编号：\n")));
}

void TestTaobaoParser::orderBlocks()
{
    const QList<QByteArray> blocks =
        CutOrderBlocks(fixturePage(QStringLiteral("logistics_new.txt")));
    // The new-layout fixture holds three orders. Each block starts right after its label with the
    // 14-digit order number and a space.
    QCOMPARE(blocks.size(), 3);
    QVERIFY(blocks.at(0).startsWith("12345678901234 "));
    QVERIFY(blocks.at(1).startsWith("22222222222222 "));
    QVERIFY(blocks.at(2).startsWith("33333333333333 "));
    // Each block runs to the next label; the last to the end of the page.
    QVERIFY(blocks.at(0).endsWith(gbkText(QStringLiteral("发货\n"))));
    QVERIFY(blocks.at(2).endsWith(gbkText(QStringLiteral("下一页\n"))));

    // The page head and the search form's label are no orders.
    QVERIFY(
        CutOrderBlocks(gbkText(QStringLiteral("您好，店！退出\n订单编号：  买家昵称：\n搜索\n")))
            .isEmpty());
    // Text without any label gives no blocks instead of one block for the whole page.
    QVERIFY(CutOrderBlocks(QByteArray("no label")).isEmpty());
    // A label with nothing after it on its line is skipped, like the search form's label, so only
    // the block that starts with "1" is kept.
    QCOMPARE(CutOrderBlocks(gbkText(QStringLiteral("头\n订单编号：\n订单编号：1\n"))).size(), 1);
}

void TestTaobaoParser::handOver_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<PageLayout>("layout");
    // itemLines counts the price×quantity lines in the block. The parser column is the multi-item
    // parser the block is handed over to, chosen by the count and the layout.
    QTest::addColumn<int>("itemLines");
    QTest::addColumn<MultiItemParser>("parser");
    const auto oldL = PageLayout::OldBrowser;
    const auto newL = PageLayout::NewBrowser;
    QTest::newRow("none") << "颜色分类：红" << newL << 0 << MultiItemParser::None;
    QTest::newRow("one") << "1.00×1" << newL << 1 << MultiItemParser::None;
    // With two item lines the new layout hands over to Maigwc2 and the old to Gwc. With three, the
    // new layout picks Maild while the old still picks Gwc.
    QTest::newRow("two, new") << "1.00×1\n2.00×1" << newL << 2 << MultiItemParser::Maigwc2;
    QTest::newRow("two, old") << "1.00×1\n2.00×1" << oldL << 2 << MultiItemParser::Gwc;
    QTest::newRow("three, new") << "1.00×1\n2.00×1\n3.00×1" << newL << 3 << MultiItemParser::Maild;
    QTest::newRow("three, old") << "1.00×1\n2.00×1\n3.00×1" << oldL << 3 << MultiItemParser::Gwc;
    // A line that carries " *n" is not counted, so only one item line is left and the block is
    // parsed here with no hand-over.
    QTest::newRow("*n line not counted")
        << "1.00×1 *n\n2.00×1" << newL << 1 << MultiItemParser::None;
}

void TestTaobaoParser::handOver()
{
    QFETCH(QString, lines);
    QFETCH(PageLayout, layout);
    QFETCH(int, itemLines);
    QFETCH(MultiItemParser, parser);
    ParseOptions options;
    options.layout = layout;
    const OrderBlock result = ParseOrderBlock(block(lines), options);
    QCOMPARE(result.itemLines, itemLines);
    QCOMPARE(result.handOver, parser);
    if (parser != MultiItemParser::None)
        QVERIFY(result.order.orderNumber.isEmpty());
}

void TestTaobaoParser::browserVersion()
{
    // Versions up to 6 map to the old layout and 6.5 and above to the new. Values between 6 and
    // 6.5 are not tried.
    QCOMPARE(LayoutForBrowserVersion(5.5), PageLayout::OldBrowser);
    QCOMPARE(LayoutForBrowserVersion(6), PageLayout::OldBrowser);
    QCOMPARE(LayoutForBrowserVersion(6.5), PageLayout::NewBrowser);
    QCOMPARE(LayoutForBrowserVersion(8), PageLayout::NewBrowser);
}

void TestTaobaoParser::savedPages_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("blockIndex");
    QTest::addColumn<PageLayout>("layout");
    // Each row lists only the fields it checks. Field values are compared as text.
    QTest::addColumn<Fields>("expected");

    // Worked values: lineAmount 24 is 12.00 × 2 written without trailing zeros. dealDate is the
    // date part of dealTime. City and district keep the leading space left by splitting the
    // address at spaces. rowCourier repeats the chosen courier.
    QTest::newRow("new layout, every field")
        << "logistics_new.txt" << 0 << PageLayout::NewBrowser
        << Fields{{"orderNumber", "12345678901234"},
                  {"dealTime", "2011-05-28 13:45"},
                  {"dealDate", "2011-05-28"},
                  {"goodsName", "商品A"},
                  {"colour", "红色"},
                  {"size", "XL"},
                  {"package", ""},
                  {"unitPrice", "12.00"},
                  {"quantity", "2"},
                  {"lineAmount", "24"},
                  {"productCode", "A1"},
                  {"buyerChoice", "快递"},
                  {"courier", "圆通速递"},
                  {"rowCourier", "圆通速递"},
                  {"buyerMessage", "尽快发货"},
                  {"buyer", "buyer1"},
                  {"province", "浙江省"},
                  {"city", " 杭州市"},
                  {"district", " 西湖区"},
                  {"address", "浙江省 杭州市 西湖区 文三路1号"},
                  {"postcode", "310000"},
                  {"receiverName", "张三"},
                  {"telephone", "0571-88888888"},
                  {"mobile", "13900000000"},
                  {"statusText", "买家已付款，等待卖家发货"},
                  {"courierFee", "0"},
                  {"realAmount", "0"},
                  {"flagColour", ""}};
    // In the old layout a shoe-size line keeps its "尺码：" label in size, and the buyer's choice and
    // message come from their own lines.
    QTest::newRow("old layout")
        << "logistics_old.txt" << 0 << PageLayout::OldBrowser
        << Fields{{"orderNumber", "44444444444444"},
                  {"dealTime", "2011-06-01 10:00"},
                  {"goodsName", "商品D"},
                  {"size", "尺码：42"}, // the user-count line only counts in the new layout
                  {"unitPrice", "30.00"},
                  {"quantity", "1"},
                  {"buyerChoice", "平邮"},
                  {"courier", "申通E物流"},
                  {"buyerMessage", "请包装好"},
                  {"buyer", "buyer4"},
                  {"province", "上海"},
                  {"city", " 上海市"},
                  {"district", " 浦东新区"},
                  {"address", "上海 上海市 浦东新区 世纪大道1号"},
                  {"postcode", "200120"},
                  {"receiverName", "赵六"},
                  {"telephone", "021-5555555"},
                  {"mobile", "13600000000"}};
    // The same block read in the new layout lets the user-count line override size with 5.
    // buyerChoice and buyerMessage come out empty, because this page has no courier label on the
    // receiver line.
    QTest::newRow("old page read in the new layout")
        << "logistics_old.txt" << 0 << PageLayout::NewBrowser
        << Fields{{"size", "5"},
                  {"buyerChoice", ""},
                  {"courier", "申通E物流"},
                  {"buyerMessage", ""},
                  {"buyer", "buyer4"}};
    // Block 1 of the edge fixture has ASCII goods and no receiver line, so buyer, receiver text,
    // address parts and courier are all empty. lineAmount 25.5 is 8.50 × 3.
    QTest::newRow("ascii, without address") << "logistics_edge.txt" << 1 << PageLayout::NewBrowser
                                            << Fields{{"orderNumber", "66666666666666"},
                                                      {"goodsName", "USB Cable 2m"},
                                                      {"productCode", "USB-2M"},
                                                      {"unitPrice", "8.50"},
                                                      {"quantity", "3"},
                                                      {"lineAmount", "25.5"},
                                                      {"buyer", ""},
                                                      {"receiverText", ""},
                                                      {"province", ""},
                                                      {"city", ""},
                                                      {"district", ""},
                                                      {"address", ""},
                                                      {"courier", ""}};
    // Without an item line, price, quantity and amount all read "0", while the receiver and
    // courier fields are still filled.
    QTest::newRow("without item line") << "logistics_edge.txt" << 2 << PageLayout::NewBrowser
                                       << Fields{{"orderNumber", "77777777777777"},
                                                 {"goodsName", "商品G"},
                                                 {"unitPrice", "0"},
                                                 {"quantity", "0"},
                                                 {"lineAmount", "0"},
                                                 {"buyer", "buyer7"},
                                                 {"courier", "顺丰速运"},
                                                 {"province", "湖北省"},
                                                 {"city", " 武汉市"},
                                                 {"district", " 洪山区"}};
    // 甘新 is B8 CA D0 C2, whose middle bytes are 市: no city mark, the county is the district.
    QTest::newRow("city mark hidden across characters")
        << "logistics_edge.txt" << 0 << PageLayout::NewBrowser
        << Fields{{"orderNumber", "88888888888888"},
                  {"package", "官方标配"},
                  {"province", "甘肃省"},
                  {"city", " "},
                  {"district", " 甘新县"},
                  {"address", "甘肃省 甘新县 文化路1号"},
                  {"postcode", "735000"},
                  {"receiverName", "孙八"},
                  {"telephone", "0937-1234567"},
                  {"mobile", ""}};
}

void TestTaobaoParser::savedPages()
{
    QFETCH(QString, fixture);
    QFETCH(int, blockIndex);
    QFETCH(PageLayout, layout);
    QFETCH(Fields, expected);
    const QList<QByteArray> blocks = CutOrderBlocks(fixturePage(fixture));
    QVERIFY(blockIndex < blocks.size());
    COMPARE_FIELDS(parseSingle(blocks.at(blockIndex), layout), expected);
}

void TestTaobaoParser::itemRules_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<PageLayout>("layout");
    QTest::addColumn<Fields>("expected");
    const auto oldL = PageLayout::OldBrowser;
    const auto newL = PageLayout::NewBrowser;

    // Leading and trailing blanks are trimmed from the line before the label is matched, so the
    // colour comes out as 红色.
    QTest::newRow("colour from the trimmed line")
        << "  颜色分类：红色 " << newL << Fields{{"colour", "红色"}};
    QTest::newRow("height and age") << "身高/年龄：120cm" << newL << Fields{{"size", "120cm"}};
    QTest::newRow("laptop bag") << "笔记本包尺寸：14寸" << newL << Fields{{"size", "14寸"}};
    QTest::newRow("height and stage") << "身高/阶段：幼儿" << oldL << Fields{{"size", "幼儿"}};
    QTest::newRow("age range") << "适用年龄：3岁" << newL << Fields{{"size", "3岁"}};
    // A shoe-size label keeps "尺码：" in the value, unlike the plain size labels in the rows above.
    QTest::newRow("shoe size keeps the size label")
        << "运动鞋尺码：42" << oldL << Fields{{"size", "尺码：42"}};
    // A later size line overwrites an earlier one, so M wins over S.
    QTest::newRow("later line wins") << "尺码：S\n尺码：M" << newL << Fields{{"size", "M"}};
    QTest::newRow("package") << "套餐：套餐一" << newL << Fields{{"package", "套餐一"}};
    // The user-count line replaces size only in the new layout; the old-layout row keeps S.
    QTest::newRow("user count, new") << "尺码：S\n支持用户数：5" << newL << Fields{{"size", "5"}};
    QTest::newRow("user count, old") << "尺码：S\n支持用户数：5" << oldL << Fields{{"size", "S"}};
    QTest::newRow("item line and code") << "12.00×2\n商家编码：A1" << newL
                                        << Fields{{"unitPrice", "12.00"},
                                                  {"quantity", "2"},
                                                  {"lineAmount", "24"},
                                                  {"productCode", "A1"}};
    // The " *n" line is skipped for price and quantity, so the next line sets them to 9.00 and 4.
    QTest::newRow("*n line before the item line")
        << "5.00×1 *n\n9.00×4" << newL << Fields{{"unitPrice", "9.00"}, {"quantity", "4"}};
    // An empty price reads as 0, so the amount is 0 even though the quantity is 2.
    QTest::newRow("empty price") << "×2" << newL
                                 << Fields{
                                        {"unitPrice", "0"}, {"quantity", "2"}, {"lineAmount", "0"}};
    // A price that is not a number leaves the line amount at 0.
    QTest::newRow("price not a number") << "abc×2" << newL << Fields{{"lineAmount", "0"}};
    // The price is rounded to four decimals first, 0.33333 to 0.3333, and then times 3 gives
    // 0.9999. Rounding only the product would give 1.
    QTest::newRow("amount to four decimals")
        << "0.33333×3" << newL << Fields{{"lineAmount", "0.9999"}};
    // In the old layout the choice is the text after "买家选择：", trimmed. In the new layout it stays
    // empty unless a courier label follows it.
    QTest::newRow("choice, old") << "收货信息：b旺旺在线某地，1买家选择： 平邮" << oldL
                                 << Fields{{"buyerChoice", "平邮"}};
    QTest::newRow("choice without courier, new")
        << "收货信息：b旺旺在线某地，1买家选择： 平邮" << newL << Fields{{"buyerChoice", ""}};
    QTest::newRow("courier line, old") << "物流公司：申通" << oldL << Fields{{"courier", "申通"}};
    // In the new layout one receiver line holds all three fields. The choice ends at "物流公司：", the
    // courier at "买家留言：", and each value is trimmed.
    QTest::newRow("courier up to the message, new")
        << "收货信息：b旺旺在线某地，1买家选择： 快递物流公司： 圆通买家留言： hi" << newL
        << Fields{{"buyerChoice", "快递"}, {"courier", "圆通"}, {"buyerMessage", "hi"}};
    QTest::newRow("message line, old")
        << "买家留言：请包装好" << oldL << Fields{{"buyerMessage", "请包装好"}};
    QTest::newRow("message line, new")
        << "买家留言：请包装好" << newL << Fields{{"buyerMessage", ""}};
    // When the courier reads "未选物流公司", rowCourier takes the buyer's choice (快递) in its place.
    QTest::newRow("courier not chosen")
        << "收货信息：b旺旺在线某地，1买家选择： 快递物流公司： 未选物流公司" << newL
        << Fields{{"courier", "未选物流公司"}, {"rowCourier", "快递"}, {"buyerChoice", "快递"}};
}

void TestTaobaoParser::itemRules()
{
    QFETCH(QString, lines);
    QFETCH(PageLayout, layout);
    QFETCH(Fields, expected);
    COMPARE_FIELDS(parseSingle(block(lines), layout), expected);
}

void TestTaobaoParser::receiverLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("shortWords");
    // shortWords sets ParseOptions::shortStatusWords. Every row is parsed in the old layout.
    QTest::addColumn<Fields>("expected");

    // The buyer is the text before the status word, and the receiver text runs from after it up to
    // "买家选择：". Parts split on "，" give address, postcode, name and phones. The address split on
    // spaces gives province, city and district.
    QTest::newRow("municipality drops four bytes")
        << "收货信息：b2旺旺离线北京 北京市 朝阳区 建国路2号，100000，李四，010-1234567 "
           "13800000000买家选择： 快递物流公司： X买家留言： Y"
        << false
        << Fields{{"buyer", "b2"},
                  {"province", "北京"},
                  {"city", " 北京市"},
                  {"district", " 朝阳区"},
                  {"address", "北京 北京市 朝阳区 建国路2号"},
                  {"telephone", "010-1234567"},
                  {"mobile", "13800000000"}};
    // A province spelled as an autonomous region is kept whole, and the city and district after it
    // split normally.
    QTest::newRow("autonomous region removed")
        << "收货信息：b旺旺在线新疆维吾尔自治区 乌鲁木齐市 天山区 "
           "解放路1号，830000，马十买家选择： 快递"
        << false
        << Fields{
               {"province", "新疆维吾尔自治区"}, {"city", " 乌鲁木齐市"}, {"district", " 天山区"}};
    // A prefecture ("地区") counts as the city, and the county after it becomes the district.
    QTest::newRow("prefecture") << "收货信息：b旺旺在线新疆维吾尔自治区 阿勒泰地区 布尔津县 "
                                   "友谊路1号，836600买家选择： 快递"
                                << false
                                << Fields{{"city", " 阿勒泰地区"}, {"district", " 布尔津县"}};
    // With no province, city or district marks, province and city become a single space and
    // district becomes "其它区".
    QTest::newRow("no marks") << "收货信息：b旺旺在线某地 某路1号，000000，某人，123买家选择： 快递"
                              << false
                              << Fields{{"province", " "},
                                        {"city", " "},
                                        {"district", "其它区"},
                                        {"address", "某地 某路1号"},
                                        {"telephone", "123"}};
    // With only two parts the text gives address and postcode, and name and telephone stay empty.
    QTest::newRow("two parts") << "收货信息：b旺旺在线某路1号，310000买家选择： 快递" << false
                               << Fields{{"address", "某路1号"},
                                         {"postcode", "310000"},
                                         {"receiverName", ""},
                                         {"telephone", ""}};
    // With five parts the first two are joined with no separator to form the address, and the rest
    // shift into postcode, name and telephone.
    QTest::newRow("five parts join the address")
        << "收货信息：b旺旺在线浙江省 杭州市 西湖区 "
           "文三路1号，2幢，310000，张三，0571-88888888买家选择： 快递"
        << false
        << Fields{{"address", "浙江省 杭州市 西湖区 文三路1号2幢"},
                  {"postcode", "310000"},
                  {"receiverName", "张三"},
                  {"telephone", "0571-88888888"}};
    // Eight parts match none of the handled counts, so every address field stays empty.
    QTest::newRow("eight parts")
        << "收货信息：b旺旺在线a，b，c，d，e，f，g，h买家选择： 快递" << false
        << Fields{{"address", ""}, {"postcode", ""}, {"receiverName", ""}, {"telephone", ""}};
    // "&nbsp;" marks do not reach the phones. The telephone comes out trimmed, while the mobile
    // keeps one leading space.
    QTest::newRow("phones with nbsp, mobile untrimmed")
        << "收货信息：b旺旺在线某路1号，1，张三，&nbsp;0571-1&nbsp;  139 买家选择： 快递" << false
        << Fields{{"telephone", "0571-1"}, {"mobile", " 139"}};
    // Without a status word neither buyer nor receiver text is found, so nothing after them is
    // filled either.
    QTest::newRow("no status word")
        << "收货信息：b3浙江省 杭州市 西湖区 文三路1号，310000，张三买家选择： 快递" << false
        << Fields{{"buyer", ""}, {"receiverText", ""}, {"address", ""}};
    // Without the choice label the buyer is still found, but the receiver text has no end, so it
    // and the address stay empty.
    QTest::newRow("no choice label")
        << "收货信息：b4旺旺在线浙江省 杭州市 西湖区 文三路1号，310000，张三" << false
        << Fields{{"buyer", "b4"}, {"receiverText", ""}, {"address", ""}};
    // The buyer ends at the first status word and the receiver text starts after the last, so
    // "x手机离线" between them is dropped.
    QTest::newRow("buyer at the first word, receiver after the last")
        << "收货信息：b5旺旺在线x手机离线浙江省 文三路1号，310000买家选择： 快递" << false
        << Fields{{"buyer", "b5"},
                  {"receiverText", "浙江省 文三路1号，310000"},
                  {"address", "浙江省 文三路1号"}};
    // "旺旺忙碌" is recognized only when short status words are enabled. Here the whole line yields no
    // buyer and no receiver.
    QTest::newRow("other status, four words")
        << "收货信息：b6旺旺忙碌浙江省 文三路1号，310000买家选择： 快递" << false
        << Fields{{"buyer", ""}, {"receiverText", ""}};
    QTest::newRow("other status, short words")
        << "收货信息：b6旺旺忙碌浙江省 文三路1号，310000买家选择： 快递" << true
        << Fields{{"buyer", "b6"}, {"province", "浙江省"}, {"postcode", "310000"}};
}

void TestTaobaoParser::receiverLine()
{
    QFETCH(QString, line);
    QFETCH(bool, shortWords);
    QFETCH(Fields, expected);
    // Every receiver row uses the old layout, so the choice and message labels do not change how
    // the receiver text is cut.
    COMPARE_FIELDS(parseSingle(block(line), PageLayout::OldBrowser, shortWords), expected);
}

void TestTaobaoParser::statusFlags_data()
{
    QTest::addColumn<QString>("status");
    // Each row joins the five flags in this order; each flag is "是" or "否".
    QTest::addColumn<QString>("flags"); // sffk sffh sfthth sfhf sfgb
    QTest::newRow("paid") << "买家已付款，等待卖家发货"
                          << "是否否否否";
    QTest::newRow("awaiting payment") << "等待买家付款"
                                      << "否否否否否";
    QTest::newRow("shipped") << "卖家已发货，等待买家确认"
                             << "是是否否否";
    QTest::newRow("success") << "交易成功"
                             << "是否否否否";
    QTest::newRow("closed") << "交易关闭"
                            << "是否否否是";
    QTest::newRow("refund") << "退款中的订单"
                            << "是否是否否";
    QTest::newRow("exchange") << "换货中的订单"
                              << "是否否是否";
    QTest::newRow("bought, awaiting payment") << "宝贝已买下，等待付款。"
                                              << "否否否否否";
    // Status text is matched exactly, so a trailing space turns a successful trade into an unknown
    // status with every flag "否".
    QTest::newRow("other") << "交易成功 "
                           << "否否否否否";
}

void TestTaobaoParser::statusFlags()
{
    QFETCH(QString, status);
    QFETCH(QString, flags);
    const StatusFlagValues f = StatusFlags(status);
    QCOMPARE(f.sffk + f.sffh + f.sfthth + f.sfhf + f.sfgb, flags);
    // sfdy stays false for every status in this table.
    QCOMPARE(f.sfdy, false);
}

void TestTaobaoParser::dealDate_data()
{
    QTest::addColumn<QString>("dealTime");
    QTest::addColumn<QDate>("date");
    // A time to the minute or to the second, and a date without zero padding, all give the date
    // part.
    QTest::newRow("to the minute") << "2011-05-28 13:45" << QDate(2011, 5, 28);
    QTest::newRow("with seconds") << "2011-05-28 13:45:10" << QDate(2011, 5, 28);
    QTest::newRow("day only, short") << "2011-5-8" << QDate(2011, 5, 8);
    // An impossible day or time, label text, or an empty string falls back to today from the fixed
    // clock.
    QTest::newRow("no such day") << "2011-02-30 10:00" << today;
    QTest::newRow("no such time") << "2011-02-03 25:00" << today;
    QTest::newRow("junk") << "创建时间：" << today;
    QTest::newRow("empty") << "" << today;
}

void TestTaobaoParser::dealDate()
{
    QFETCH(QString, dealTime);
    QFETCH(QDate, date);
    QCOMPARE(DealDate(dealTime), date);
}

void TestTaobaoParser::numbersAsStored_data()
{
    // Price and quantity are set as text on a fresh order, so only the conversion to numbers is
    // checked here.
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<double>("priceValue");
    QTest::addColumn<double>("quantityValue");
    QTest::addColumn<double>("amount");
    QTest::newRow("page form") << "12.00"
                               << "2" << 12.0 << 2.0 << 24.0;
    // Blanks and tabs around a number are trimmed before conversion: 8.5 × 3 gives 25.5.
    QTest::newRow("blanks around") << " 8.50 "
                                   << "3\t" << 8.5 << 3.0 << 25.5;
    // The price rounds half up at the fourth decimal, 0.12345 to 0.1235, and the amount uses the
    // rounded price.
    QTest::newRow("five decimals round to four") << "0.12345"
                                                 << "1" << 0.1235 << 1.0 << 0.1235;
    QTest::newRow("leading zeros") << "007.10"
                                   << "010" << 7.1 << 10.0 << 71.0;
    // Signs and exponents are accepted, so -1.5 × 10 gives -15.
    QTest::newRow("sign and exponent") << "-1.5"
                                       << "1e1" << -1.5 << 10.0 << -15.0;
    QTest::newRow("bare point") << ".5"
                                << "2." << 0.5 << 2.0 << 1.0;
    // Text that is not a valid number, including empty text and "inf", reads as 0, and then the
    // amount is 0 as well.
    QTest::newRow("not numbers") << "12.3.4"
                                 << "两" << 0.0 << 0.0 << 0.0;
    QTest::newRow("empty and infinite") << ""
                                        << "inf" << 0.0 << 0.0 << 0.0;
}

void TestTaobaoParser::numbersAsStored()
{
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    QFETCH(double, priceValue);
    QFETCH(double, quantityValue);
    QFETCH(double, amount);
    ParsedOrder order;
    order.unitPrice = price;
    order.quantity = quantity;
    QCOMPARE(order.unitPriceValue(), priceValue);
    QCOMPARE(order.quantityValue(), quantityValue);
    QCOMPARE(order.lineAmount(), amount);
}

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is defined in this source file.
QTEST_GUILESS_MAIN(TestTaobaoParser)
#include "test_taobaoparser.moc"
