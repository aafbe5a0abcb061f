/*
 * Data-driven Qt tests fix the texts that GridValues produces from stored values. currencyText
 * turns integer amounts in ten-thousandths into text, numberText turns doubles into text, and
 * filterText reads a QVariant under a FieldKind. Each *_data slot fills a table of rows, and its
 * partner slot runs once per row and compares the call's result with that row's text.
 */
#include <QDateTime>
#include <QTest>

#include "gridvalues.h"

class TestGridValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void currency_data();
    void currency();
    void numbers_data();
    void numbers();
    void filterTexts_data();
    void filterTexts();
};

void TestGridValues::currency_data()
{
    // A value of 10000 is one whole, so 3000 is 0.3000 and shows with two decimals as 0.30.
    QTest::addColumn<qint64>("tenThousandths");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0.00";
    QTest::newRow("cents") << qint64(3000) << "0.30";
    QTest::newRow("half a cent rounds up") << qint64(1250) << "0.13";
    QTest::newRow("under half a cent rounds down") << qint64(1249) << "0.12";
    // -1250 is -0.125 and rounds away from zero to -0.13. -49 is -0.0049, which rounds to zero and
    // shows no minus sign.
    QTest::newRow("negative rounds away from zero") << qint64(-1250) << "-0.13";
    QTest::newRow("tiny negative is zero") << qint64(-49) << "0.00";
    QTest::newRow("large") << qint64(1234567891234) << "123456789.12";
}

void TestGridValues::currency()
{
    QFETCH(qint64, tenThousandths);
    QFETCH(QString, text);
    QCOMPARE(GridValues::currencyText(tenThousandths), text);
}

void TestGridValues::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 3.0 << "3";
    QTest::newRow("fraction") << 2.5 << "2.5";
    // 0.1 + 0.2 is stored as 0.30000000000000004, and the expected text drops that tail.
    QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("large") << 1234567.0 << "1234567";
}

void TestGridValues::numbers()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(GridValues::numberText(value), text);
}

void TestGridValues::filterTexts_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    // A midnight value reads as its day alone, whether it comes as a QDateTime or as stored text.
    // Any other time keeps hours, minutes and seconds.
    const QDateTime midnight(QDate(2024, 3, 5), QTime(0, 0));
    const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 7, 9));
    QTest::newRow("day") << QVariant(midnight) << int(FieldKind::Date) << "2024-03-05";
    QTest::newRow("day and time") << QVariant(afternoon) << int(FieldKind::Date)
                                  << "2024-03-05 14:07:09";
    QTest::newRow("stored day text")
        << QVariant("2024-03-05 00:00:00") << int(FieldKind::Date) << "2024-03-05";
    QTest::newRow("yes") << QVariant(true) << int(FieldKind::Bool) << "是";
    QTest::newRow("no") << QVariant(false) << int(FieldKind::Bool) << "否";
    // Amounts read as their cells show them; a typed "35.5" still finds them.
    QTest::newRow("amount") << QVariant(35.5) << int(FieldKind::Currency) << "35.50";
    QTest::newRow("text") << QVariant("张三") << int(FieldKind::Text) << "张三";
    QTest::newRow("null") << QVariant() << int(FieldKind::Currency) << "";
}

void TestGridValues::filterTexts()
{
    QFETCH(QVariant, value);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QCOMPARE(GridValues::filterText(value, FieldKind(kind)), text);
}

// QTEST_APPLESS_MAIN builds no QApplication, so these calls must work without one.
QTEST_APPLESS_MAIN(TestGridValues)
#include "test_gridvalues.moc"
