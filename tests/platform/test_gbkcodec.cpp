#include <QTest>

#include "gbkcodec.h"

class TestGbkCodec : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void unmappableBecomesQuestionMark();
    void bytesThatAreNotGbk_data();
    void bytesThatAreNotGbk();
};

void TestGbkCodec::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ascii") << QStringLiteral("A1 x") << QByteArray("A1 x");
    QTest::newRow("times sign") << QStringLiteral("×") << QByteArray("\xA1\xC1");
    QTest::newRow("city") << QStringLiteral("市") << QByteArray("\xCA\xD0");
    QTest::newRow("full-width colon") << QStringLiteral("：") << QByteArray("\xA3\xBA");
    QTest::newRow("mixed") << QStringLiteral("甘新a")
                           << QByteArray("\xB8\xCA\xD0\xC2"
                                         "a");
    QTest::newRow("order label") << QStringLiteral("订单编号：")
                                 << QByteArray("\xB6\xA9\xB5\xA5\xB1\xE0\xBA\xC5\xA3\xBA");
}

void TestGbkCodec::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Gbk::encode(text), bytes);
    bool ok = false;
    QCOMPARE(Gbk::decode(bytes, &ok), text);
    QVERIFY(ok);
    QCOMPARE(Gbk::decode(bytes), text);
}

void TestGbkCodec::unmappableBecomesQuestionMark()
{
    QCOMPARE(Gbk::encode(QStringLiteral("a😀b")), QByteArray("a?b"));
    QCOMPARE(Gbk::encode(QStringLiteral("店ü")), QByteArray("\xB5\xEA\xA8\xB9"));
    QCOMPARE(Gbk::encode(QStringLiteral("한")), QByteArray("?"));
}

void TestGbkCodec::bytesThatAreNotGbk_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QString bad(QChar::ReplacementCharacter);
    QTest::newRow("lead byte at the end") << QByteArray("ab\xB5") << QStringLiteral("ab") + bad;
    QTest::newRow("lead byte before a control character")
        << QByteArray("\xB5\x01x") << bad + QStringLiteral("\x01x");
    QTest::newRow("between good characters")
        << QByteArray("\xB5\xEA\xB5\x7F\xB5\xEA")
        << QStringLiteral("店") + bad + QStringLiteral("\x7F店");
}

void TestGbkCodec::bytesThatAreNotGbk()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    bool ok = true;
    QCOMPARE(Gbk::decode(bytes, &ok), text);
    QVERIFY(!ok);
    // The same text without asking, and the next good text is good again.
    QCOMPARE(Gbk::decode(bytes), text);
    QCOMPARE(Gbk::decode(QByteArray("\xB5\xEA"), &ok), QStringLiteral("店"));
    QVERIFY(ok);
}

QTEST_GUILESS_MAIN(TestGbkCodec)
#include "test_gbkcodec.moc"
