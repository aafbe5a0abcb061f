/*
 * Checks through Qt Test data-driven slots that WaybillText::build turns goods rows into numbered
 * goods lines, per-order attribute lines and one kdfy value, and that WaybillNumbers extends a
 * waybill number by a fixed step. Each *_data slot fills a table whose column names its partner
 * slot reads with QFETCH or compares with QTEST, so the names in both slots must match. The
 * numbering checks also pin which start numbers can advance, and they pin that an increment below
 * 1 is refused or throws std::invalid_argument.
 */
#include <stdexcept>

#include <QtTest>

#include "waybillnumbers.h"
#include "waybilltext.h"

// The goods and attribute texts of a waybill, and continuous waybill numbers.
class TestWaybillText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void goodsAndAttributes_data();
    void goodsAndAttributes();
    void atMostSixtyRows();
    void numbering_data();
    void numbering();
    void startNumbersThatCannotAdvance();
    void incrementBelowOneIsRefused();
};

void TestWaybillText::goodsAndAttributes_data()
{
    QTest::addColumn<QList<WaybillGoodsRow>>("rows");
    QTest::addColumn<bool>("withRemark");
    QTest::addColumn<QString>("fhnr");
    QTest::addColumn<QString>("cmyshh");
    QTest::addColumn<QString>("kdfy");

    // The fields are positional: the fourth holds the expected kdfy, and the fifth to eighth hold
    // size, colour, the K9-style field and the remark. The expected attribute text prints colour
    // before size.
    const WaybillGoodsRow dress{
        QStringLiteral("连衣裙"), QStringLiteral("T1"),   2,  QStringLiteral("8"),
        QStringLiteral("L"),      QStringLiteral("红色"), {}, {}};
    const WaybillGoodsRow shirt{
        QStringLiteral("T恤"), QStringLiteral("T1_2"), 1, QStringLiteral("0"), {}, {}, {},
        QStringLiteral("送礼")};
    const WaybillGoodsRow everything{QStringLiteral("裤"),
                                     QStringLiteral("T3"),
                                     1.5,
                                     {},
                                     QStringLiteral("XL"),
                                     QStringLiteral("黑"),
                                     QStringLiteral("K9"),
                                     QStringLiteral("加急")};
    // Goods lines end in \r\n but attribute lines end in a bare \r. The shirt gets no attribute
    // line here because its only attribute is a remark and withRemark is false. kdfy comes out as
    // the dress row's "8", not the shirt's "0".
    QTest::newRow("two rows, no remark")
        << QList<WaybillGoodsRow>{dress, shirt} << false
        << QStringLiteral("1:连衣裙数量:2订单号:T1\r\n2:T恤数量:1订单号:T1_2\r\n")
        << QStringLiteral("订单T1->颜色:红色尺码:L\r") << QStringLiteral("8");
    QTest::newRow("remark-only row with remark")
        << QList<WaybillGoodsRow>{shirt} << true << QStringLiteral("1:T恤数量:1订单号:T1_2\r\n")
        << QStringLiteral("订单T1_2->备注:送礼\r") << QStringLiteral("0");
    // The attribute order is the seventh field, then colour, size and remark. Quantity 1.5 prints
    // unrounded, and an empty fourth field gives a null kdfy.
    QTest::newRow("all four attributes in order")
        << QList<WaybillGoodsRow>{everything} << true << QStringLiteral("1:裤数量:1.5订单号:T3\r\n")
        << QStringLiteral("订单T3->货号:K9颜色:黑尺码:XL备注:加急\r") << QString();
    // An empty row list gives three empty strings rather than an error.
    QTest::newRow("no rows") << QList<WaybillGoodsRow>{} << true << QString() << QString()
                             << QString();
}

void TestWaybillText::goodsAndAttributes()
{
    QFETCH(QList<WaybillGoodsRow>, rows);
    QFETCH(bool, withRemark);
    const WaybillContent content = WaybillText::build(rows, withRemark);
    QTEST(content.fhnr, "fhnr");
    QTEST(content.cmyshh, "cmyshh");
    QTEST(content.kdfy, "kdfy");
}

// Each of the 61 rows has a size, so each would produce both a goods line and an attribute line.
// Exactly sixty of each come out, and order D61 is absent, so the excess is dropped from the end.
void TestWaybillText::atMostSixtyRows()
{
    QList<WaybillGoodsRow> rows;
    for (int i = 1; i <= 61; ++i)
        rows << WaybillGoodsRow{QStringLiteral("品%1").arg(i),
                                QStringLiteral("D%1").arg(i),
                                1,
                                {},
                                QStringLiteral("M"),
                                {},
                                {},
                                {}};
    const WaybillContent content = WaybillText::build(rows, false);
    QCOMPARE(content.fhnr.count(QStringLiteral("\r\n")), 60);
    QCOMPARE(content.cmyshh.count(QLatin1Char('\r')), 60);
    QVERIFY(!content.fhnr.contains(QStringLiteral("D61")));
}

// The trailing digits act as one number and keep their width. KD002345 plus 2 gives KD002347. A
// carry runs past the last four digits, so AB129999 becomes AB130000. An all-nines tail grows a
// digit, so ZX9999 becomes ZX10000. XY00000001 plus 999999999 widens to XY1000000000.
void TestWaybillText::numbering_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<quint32>("increment");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("step 1") << QStringLiteral("AB120009") << 1u
                            << QStringList{"AB120009", "AB120010", "AB120011"};
    QTest::newRow("step 2") << QStringLiteral("KD002345") << 2u
                            << QStringList{"KD002345", "KD002347", "KD002349"};
    QTest::newRow("0999") << QStringLiteral("YT0999") << 1u << QStringList{"YT0999", "YT1000"};
    QTest::newRow("carry into the rest")
        << QStringLiteral("AB129999") << 1u << QStringList{"AB129999", "AB130000", "AB130001"};
    QTest::newRow("nines grow a digit")
        << QStringLiteral("ZX9999") << 1u << QStringList{"ZX9999", "ZX10000"};
    QTest::newRow("thirteen digits")
        << QStringLiteral("1234567899999") << 3u << QStringList{"1234567899999", "1234567900002"};
    QTest::newRow("letters before four digits")
        << QStringLiteral("A-B 7") << 1u << QStringList{"A-B 7"};
    QTest::newRow("large increment")
        << QStringLiteral("XY00000001") << 999999999u << QStringList{"XY00000001", "XY1000000000"};
}

void TestWaybillText::numbering()
{
    QFETCH(QString, start);
    QFETCH(quint32, increment);
    QFETCH(QStringList, numbers);
    // Only the "A-B 7" row asks for three numbers while expecting one back, so the check is that
    // sequence stops at the start when the number cannot advance.
    const int count = start == QLatin1String("A-B 7") ? 3 : int(numbers.size());
    QCOMPARE(WaybillNumbers::sequence(start, increment, count), numbers);
}

void TestWaybillText::startNumbersThatCannotAdvance()
{
    // canAdvance needs at least four trailing ASCII digits: "0000" passes, but "123" and
    // "AB12000X" fail.
    QVERIFY(WaybillNumbers::canAdvance(QStringLiteral("AB120009")));
    QVERIFY(WaybillNumbers::canAdvance(QStringLiteral("0000")));
    QVERIFY(!WaybillNumbers::canAdvance(QStringLiteral("AB12000X")));
    QVERIFY(!WaybillNumbers::canAdvance(QStringLiteral("123")));
    // Only ASCII digits count.
    QVERIFY(!WaybillNumbers::canAdvance(QStringLiteral("AB１２３４")));
    // The scan lists' increment goes on from a short all-digit number, widened to four.
    QVERIFY(WaybillNumbers::hasNumericTail(QStringLiteral("5")));
    // hasNumericTail accepts the single digit "5" but refuses "X12" and the empty string. advance
    // pads the short number to four digits ("5" plus 1 gives "0006") and then keeps that width.
    QVERIFY(!WaybillNumbers::hasNumericTail(QStringLiteral("X12")));
    QVERIFY(!WaybillNumbers::hasNumericTail(QString()));
    QCOMPARE(WaybillNumbers::advance(QStringLiteral("5"), 1), QStringLiteral("0006"));
    QCOMPARE(WaybillNumbers::advance(QStringLiteral("0006"), 1), QStringLiteral("0007"));
}

// An increment below 1 would give two parcels one number: the numbering refuses it for the
// waybill write-back and the scan lists alike.
void TestWaybillText::incrementBelowOneIsRefused()
{
    // isUsableIncrement refuses 0 and -1 and accepts 1. sequence and advance throw
    // std::invalid_argument for a zero step instead of returning numbers.
    QVERIFY(!WaybillNumbers::isUsableIncrement(0));
    QVERIFY(!WaybillNumbers::isUsableIncrement(-1));
    QVERIFY(WaybillNumbers::isUsableIncrement(1));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             WaybillNumbers::sequence(QStringLiteral("EMS00001"), 0, 3));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             WaybillNumbers::advance(QStringLiteral("EMS00001"), 0));
}

QTEST_MAIN(TestWaybillText)
#include "test_waybilltext.moc"
