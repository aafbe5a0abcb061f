/*
 * Checks the amount helpers notes print with: the short text of an amount, its eight places from
 * 拾万 down to 分 as plain digits and as capitals, and the note number built from a date format and a
 * group number.
 */
#include <QtTest>

#include "notedigits.h"
#include "noteprinting.h"
#include "notestyles.h"

class TestNoteDigits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void digits_data();
    void digits();
    void noteNumber();
};

// Amounts are rounded to two decimals half to even, so 0.125 gives 0.12 and 0.375 gives 0.38. An
// amount of a million or more keeps only the 角 and 分 places, so 1000000.5 gives 50, and a negative
// amount gives no places at all.
void TestNoteDigits::digits_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain"); // 拾万 down to 分
    QTest::addColumn<QString>("capitals");
    QTest::newRow("25") << 25.0 << "25"
                        << "00002500"
                        << "零零零零贰伍零零";
    QTest::newRow("39.9") << 39.9 << "39.9"
                          << "00003990"
                          << "零零零零叁玖玖零";
    QTest::newRow("12.05") << 12.05 << "12.05"
                           << "00001205"
                           << "零零零零壹贰零伍";
    QTest::newRow("1234.5") << 1234.5 << "1234.5"
                            << "00123450"
                            << "零零壹贰叁肆伍零";
    QTest::newRow("0.125 half to even") << 0.125 << "0.12"
                                        << "00000012"
                                        << "零零零零零零壹贰";
    QTest::newRow("0.375 half to even") << 0.375 << "0.38"
                                        << "00000038"
                                        << "零零零零零零叁捌";
    QTest::newRow("128") << 128.0 << "128"
                         << "00012800"
                         << "零零零壹贰捌零零";
    QTest::newRow("zero") << 0.0 << "0"
                          << "00000000"
                          << "零零零零零零零零";
    QTest::newRow("999999.99") << 999999.99 << "999999.99"
                               << "99999999"
                               << "玖玖玖玖玖玖玖玖";
    // No room for a seventh whole digit: only 角 and 分.
    QTest::newRow("1,000,000") << 1000000.0 << "1000000"
                               << "00"
                               << "零零";
    QTest::newRow("1,000,000.5") << 1000000.5 << "1000000.5"
                                 << "50"
                                 << "伍零";
    // Below zero no place is written.
    QTest::newRow("-5") << -5.0 << "-5"
                        << ""
                        << "";
}

// Each amount is checked three ways: shortAmountText writes it without trailing zeros, and
// AmountDigits::of gives its places first as digits and then as capitals.
void TestNoteDigits::digits()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QFETCH(QString, capitals);
    QCOMPARE(shortAmountText(amount), text);
    const AmountDigits digits = AmountDigits::of(amount);
    QCOMPARE(digits.text(), plain);
    QCOMPARE(digits.capitals().text(), capitals);
}

// The note number is the date in the given format, a hyphen, then the number unpadded; swapping
// the format's day and month letters swaps those fields in the result.
void TestNoteDigits::noteNumber()
{
    QCOMPARE(NotePrinting::noteNumber(QDate(2026, 12, 15), QStringLiteral("yyMMdd"), 57),
             QStringLiteral("261215-57"));
    QCOMPARE(NotePrinting::noteNumber(QDate(2026, 12, 15), QStringLiteral("yyddMM"), 57),
             QStringLiteral("261512-57"));
    QCOMPARE(NotePrinting::noteNumber(QDate(2007, 5, 9), QStringLiteral("yyMMdd"), 15),
             QStringLiteral("070509-15"));
}

QTEST_MAIN(TestNoteDigits)
#include "test_notedigits.moc"
