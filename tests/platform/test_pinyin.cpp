#include <QTest>

#include "pinyin.h"

class TestPinyin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initials_data();
    void initials();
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

QTEST_APPLESS_MAIN(TestPinyin)
#include "test_pinyin.moc"
