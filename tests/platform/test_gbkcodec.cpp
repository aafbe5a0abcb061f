#include <QTest>

#include "gbkbytes.h"
#include "gbkcodec.h"

class TestGbkCodec : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void badBytes_data();
    void badBytes();
    void characterGbkLacksIsEncodedAsQuestionMark();
};

void TestGbkCodec::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("ASCII") << QStringLiteral("str_dcwl=ST09");
    QTest::newRow("Chinese and full-width marks") << QStringLiteral("我的老店，申通09！");
    QTest::newRow("euro sign of code page 936") << QStringLiteral("价格€5");
}

void TestGbkCodec::roundTrip()
{
    QFETCH(QString, text);
    const QByteArray bytes = gbkBytes(text);
    QCOMPARE(GbkCodec::encode(text), bytes);
    QCOMPARE(GbkCodec::decode(bytes), text);
    const std::optional<QString> strict = GbkCodec::decodeStrict(bytes);
    QVERIFY(strict.has_value());
    QCOMPARE(*strict, text);
}

void TestGbkCodec::badBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("lenient"); // what decode() gives
    const QString bad(QChar::ReplacementCharacter);
    QTest::newRow("lead byte before a blank")
        << QByteArray("\xCE\xD2\x81 x")
        << QString(QStringLiteral("我") + bad + QStringLiteral(" x"));
    QTest::newRow("lead byte before DEL")
        << QByteArray("a\x81\x7F") << QString(QStringLiteral("a") + bad + QChar(0x7F));
    QTest::newRow("lead byte at the end")
        << QByteArray("\xCE\xD2\xCE") << QString(QStringLiteral("我") + bad);
}

void TestGbkCodec::badBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, lenient);
    QVERIFY(!GbkCodec::decodeStrict(bytes).has_value());
    QCOMPARE(GbkCodec::decode(bytes), lenient);
    // The strict converter is left ready for good text.
    QCOMPARE(GbkCodec::decodeStrict(gbkBytes(QStringLiteral("店"))).value_or(QString()),
             QStringLiteral("店"));
}

void TestGbkCodec::characterGbkLacksIsEncodedAsQuestionMark()
{
    // A character outside the BMP is one "?", not two.
    QCOMPARE(GbkCodec::encode(QStringLiteral("店😀ก")), gbkBytes(QStringLiteral("店")) + "??");
}

QTEST_APPLESS_MAIN(TestGbkCodec)
#include "test_gbkcodec.moc"
