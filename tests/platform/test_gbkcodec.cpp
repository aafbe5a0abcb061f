/*
 * Tests Gbk::encode and Gbk::decode on round trips, on characters GBK can't hold, which become
 * '?', and on invalid bytes, which become replacement characters with ok set false. It also tests
 * TextStreamDecoder, which must join a multi-byte character cut across two calls for several
 * encodings, and must throw when no converter exists for the encoding name.
 */
#include <stdexcept>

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
    void streamDecoderJoinsCutCharacters_data();
    void streamDecoderJoinsCutCharacters();
    void streamDecoderWithoutConverter();
};

void TestGbkCodec::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // Empty text encodes to empty bytes and decodes back with ok true.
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
    // Decoding is checked with and without the ok pointer, and both must give the same text.
    QCOMPARE(Gbk::decode(bytes, &ok), text);
    QVERIFY(ok);
    QCOMPARE(Gbk::decode(bytes), text);
}

void TestGbkCodec::unmappableBecomesQuestionMark()
{
    // The emoji is outside the BMP, two UTF-16 units in QString, yet it becomes a single '?'.
    QCOMPARE(Gbk::encode(QStringLiteral("a😀b")), QByteArray("a?b"));
    // Both characters have GBK codes, so no '?' appears.
    QCOMPARE(Gbk::encode(QStringLiteral("店ü")), QByteArray("\xB5\xEA\xA8\xB9"));
    QCOMPARE(Gbk::encode(QStringLiteral("한")), QByteArray("?"));
}

void TestGbkCodec::bytesThatAreNotGbk_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // Each malformed sequence is expected to become one replacement character.
    const QString bad(QChar::ReplacementCharacter);
    // A lead byte with no trail byte after it, at the end of the data.
    QTest::newRow("lead byte at the end") << QByteArray("ab\xB5") << QStringLiteral("ab") + bad;
    // Only the lead byte is replaced. The control byte and the 'x' after it are kept as they are.
    QTest::newRow("lead byte before a control character")
        << QByteArray("\xB5\x01x") << bad + QStringLiteral("\x01x");
    // The good characters on both sides decode unchanged, and the byte after the bad lead byte is
    // kept as its own character.
    QTest::newRow("between good characters")
        << QByteArray("\xB5\xEA\xB5\x7F\xB5\xEA")
        << QStringLiteral("店") + bad + QStringLiteral("\x7F店");
}

void TestGbkCodec::bytesThatAreNotGbk()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // ok starts true, so the check below proves decode set it false.
    bool ok = true;
    QCOMPARE(Gbk::decode(bytes, &ok), text);
    QVERIFY(!ok);
    // The same text without asking, and the next good text is good again.
    QCOMPARE(Gbk::decode(bytes), text);
    // Decoding good bytes afterwards sets ok back to true, so no error state carries over between
    // calls.
    QCOMPARE(Gbk::decode(QByteArray("\xB5\xEA"), &ok), QStringLiteral("店"));
    QVERIFY(ok);
}

void TestGbkCodec::streamDecoderJoinsCutCharacters_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // "市" is two bytes in GBK; U+20000 four bytes in GB18030 and in UTF-8.
    QTest::newRow("GBK") << QByteArray("windows-936")
                         << QByteArray("a\xCA\xD0\xCA\xD0"
                                       "b")
                         << QStringLiteral("a市市b");
    QTest::newRow("GB18030 four bytes")
        << QByteArray("GB18030")
        << QByteArray("x\x95\x32\x82\x36"
                      "y")
        << (QStringLiteral("x") + QString::fromUcs4(U"\U00020000") + QStringLiteral("y"));
    QTest::newRow("UTF-8") << QByteArray("UTF-8") << QByteArray("\xF0\xA0\x80\x80\xE5\xB8\x82")
                           << (QString::fromUcs4(U"\U00020000") + QStringLiteral("市"));
}

// Every cut of the bytes into two pieces gives the same text as decoding them whole.
void TestGbkCodec::streamDecoderJoinsCutCharacters()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // The cut runs from 0 to the full size, so it includes an empty first piece and an empty
    // second piece.
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        TextStreamDecoder decoder(encoding.constData());
        // The text starts as "kept" to show that decode appends to out rather than replacing it.
        QString out = QStringLiteral("kept");
        QVERIFY(decoder.decode(bytes.constData(), cut, false, out));
        QVERIFY(decoder.decode(bytes.constData() + cut, bytes.size() - cut, false, out));
        // The last call passes no bytes and true, which ends the stream. Every earlier call passes
        // false, so a cut character waits for its other bytes.
        QVERIFY(decoder.decode(nullptr, 0, true, out));
        QCOMPARE(out, QStringLiteral("kept") + text);
    }
}

void TestGbkCodec::streamDecoderWithoutConverter()
{
    // An encoding name with no converter makes the constructor throw std::runtime_error.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, TextStreamDecoder("no-such-encoding"));
}

QTEST_GUILESS_MAIN(TestGbkCodec)
#include "test_gbkcodec.moc"
