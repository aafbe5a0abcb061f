#include <QByteArray>
#include <QSet>
#include <QTest>

#include "gbkcodec.h"
#include "pinyin.h"
#include "pinyintable.h"

class TestPinyin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initials_data();
    void initials();
    void tableHoldsEveryHanCharacterOfGbk();
    void tableAgreesWithTheTransliterator();
    void charactersOutsideTheTableAreTransliterated();
};

void TestPinyin::initials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("digits, Chinese, Latin") << "2013新款T恤"
                                            << "2013XKTX";
    QTest::newRow("Chinese only") << "中国"
                                  << "ZG";
    QTest::newRow("Latin case kept") << "iPhone手机壳"
                                     << "iPhoneSJK";
    QTest::newRow("blank and punctuation kept") << "女装 连衣裙(红色)"
                                                << "NZ LYQ(HS)";
    QTest::newRow("full-width punctuation kept") << "包邮，特价！"
                                                 << "BY，TJ！";
    QTest::newRow("control characters dropped") << "毛\t衣\r\n"
                                                << "MY";
    // A surrogate pair is one character: one letter, never half a pair.
    QTest::newRow("character outside the basic plane") << QString::fromUtf8("\xF0\xA0\x80\x80"
                                                                            "a")
                                                       << "Ha";
    QTest::newRow("Han mark without a reading kept") << "人々"
                                                     << "R々";
}

void TestPinyin::initials()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(PinyinInitials(text), expected);
}

// The table is made at build time; a character GBK holds but the table lacks would take the slow
// transliterator, and one it holds twice or out of order would not be found.
void TestPinyin::tableHoldsEveryHanCharacterOfGbk()
{
    QVERIFY(PinyinTable::size > 20000);
    for (std::size_t i = 1; i < PinyinTable::size; ++i)
        QVERIFY2(PinyinTable::characters[i - 1] < PinyinTable::characters[i],
                 qPrintable(QString::number(PinyinTable::characters[i], 16)));

    QSet<char16_t> han;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const char bytes[] = {char(lead), char(trail)};
            bool ok = false;
            const QString text = Gbk::decode(QByteArray(bytes, 2), &ok);
            if (ok && text.size() == 1 && text.at(0).script() == QChar::Script_Han)
                han.insert(text.at(0).unicode());
        }
    }
    QCOMPARE(std::size_t(han.size()), PinyinTable::size);
    for (char16_t character : std::as_const(han))
        QVERIFY2(Pinyin::tableInitial(character).has_value(),
                 qPrintable(QString::number(character, 16)));
}

// Every entry, so a change of ICU between the build and the run, or a slip in the generator,
// shows here.
void TestPinyin::tableAgreesWithTheTransliterator()
{
    int withReading = 0;
    for (std::size_t i = 0; i < PinyinTable::size; ++i) {
        const char16_t character = PinyinTable::characters[i];
        const std::optional<char16_t> tabled = Pinyin::tableInitial(character);
        QVERIFY(tabled.has_value());
        const char16_t transliterated = Pinyin::transliteratedInitial(character);
        if (*tabled != transliterated)
            QFAIL(qPrintable(QStringLiteral("U+%1: table %2, transliterator %3")
                                 .arg(QString::number(character, 16))
                                 .arg(QChar(*tabled ? *tabled : u'-'))
                                 .arg(QChar(transliterated ? transliterated : u'-'))));
        if (*tabled >= u'A' && *tabled <= u'Z')
            ++withReading;
        else
            QCOMPARE(*tabled, char16_t(0));
    }
    // Nearly all have a reading: a table of blanks would pass the comparison only if ICU had
    // none either.
    QVERIFY(withReading > 20000);
    QCOMPARE(Pinyin::tableInitial(U'中'), std::optional<char16_t>(u'Z'));
    QCOMPARE(Pinyin::tableInitial(U'々'), std::optional<char16_t>(0));
}

void TestPinyin::charactersOutsideTheTableAreTransliterated()
{
    // Not Chinese, outside the basic plane, and a Han character that GBK lacks.
    for (char32_t character : {U'a', U'，', char32_t(0x20000), char32_t(0x9FC3)})
        QVERIFY2(!Pinyin::tableInitial(character).has_value(),
                 qPrintable(QString::number(character, 16)));
    QCOMPARE(Pinyin::transliteratedInitial(0x20000), u'H');
    QCOMPARE(PinyinInitials(QString::fromUcs4(U"\U00020000中")), QStringLiteral("HZ"));
}

QTEST_APPLESS_MAIN(TestPinyin)
#include "test_pinyin.moc"
