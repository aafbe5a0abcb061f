/*
 * Table-driven Qt tests pin down the DisplayText rules for turning values into text and numbers.
 * of() formats a value for a FieldKind, currencyUnits() formats an integer count of
 * ten-thousandths as a two-decimal amount, and toNumber() reads a value as a double or reports
 * that it cannot. Each *_data slot adds named columns and rows, and the matching slot fetches them
 * by those names and compares one call per row.
 */
#include <QDateTime>
#include <QTest>

#include "displaytext.h"

// The one rule by which values read as text in cells, filters, footers and reports.
class TestDisplayText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void values_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // The kinds go in as int because the data column is int; values() casts each back with
        // FieldKind(kind).
        const int date = int(FieldKind::Date), money = int(FieldKind::Currency),
                  real = int(FieldKind::Double), whole = int(FieldKind::Integer),
                  flag = int(FieldKind::Bool), text = int(FieldKind::Text);
        const QDate day(2011, 5, 28);
        QTest::newRow("whole day") << QVariant(day.startOfDay()) << date << "2011-05-28";
        // A date with a time keeps its seconds, and the hour has no leading zero, as in 9:05:07.
        QTest::newRow("day and time")
            << QVariant(QDateTime(day, QTime(9, 5, 7))) << date << "2011-05-28 9:05:07";
        QTest::newRow("stored day text") << QVariant("2011-05-28 00:00:00") << date << "2011-05-28";
        QTest::newRow("a QDate") << QVariant(day) << date << "2011-05-28";
        QTest::newRow("not a date") << QVariant("soon") << date << "soon";
        QTest::newRow("amount") << QVariant(10.5) << money << "10.50";
        QTest::newRow("half a cent up") << QVariant(7.125) << money << "7.13";
        // As a double, 2.675 lies just below 2.675, yet 2.68 is expected, so rounding must not go
        // by the binary value alone.
        QTest::newRow("stored half a cent") << QVariant(2.675) << money << "2.68";
        QTest::newRow("negative amount") << QVariant(-0.125) << money << "-0.13";
        // -0.004 rounds to zero, and the text carries no minus sign.
        QTest::newRow("tiny negative amount") << QVariant(-0.004) << money << "0.00";
        QTest::newRow("amount as text") << QVariant(" 3") << money << "3.00";
        QTest::newRow("quantity") << QVariant(2.25) << real << "2.25";
        QTest::newRow("whole quantity") << QVariant(1.0) << real << "1";
        // 0.1 + 0.2 is 0.30000000000000004 as a double but must read as 0.3.
        QTest::newRow("sum noise") << QVariant(0.1 + 0.2) << real << "0.3";
        QTest::newRow("large") << QVariant(1e15) << real << "1000000000000000";
        QTest::newRow("negative zero") << QVariant(-0.0) << real << "0";
        QTest::newRow("counter") << QVariant(qint64(123456789012)) << whole << "123456789012";
        // The Integer kind rounds 2.6 up to 3 rather than truncating it.
        QTest::newRow("rounded whole") << QVariant(2.6) << whole << "3";
        QTest::newRow("yes") << QVariant(true) << flag << "是";
        QTest::newRow("no") << QVariant(qint64(0)) << flag << "否";
        QTest::newRow("text") << QVariant("顺丰") << text << "顺丰";
        // A number shown in a Text field still gets the number rule.
        QTest::newRow("number in a text field") << QVariant(0.1 + 0.2) << text << "0.3";
        // A null QVariant gives empty text, whatever the kind.
        QTest::newRow("null") << QVariant() << money << "";
    }
    void values()
    {
        QFETCH(QVariant, value);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QCOMPARE(DisplayText::of(value, FieldKind(kind)), text);
    }

    void currencyUnits_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0.00";
        // 1250 units are 0.125, which rounds away from zero to 0.13; 1249 stays at 0.12.
        QTest::newRow("half a cent") << qint64(1250) << "0.13";
        QTest::newRow("under half") << qint64(1249) << "0.12";
        QTest::newRow("negative") << qint64(-1250) << "-0.13";
        QTest::newRow("large sum") << qint64(88800571000) << "8880057.10";
    }
    void currencyUnits()
    {
        QFETCH(qint64, units);
        QFETCH(QString, text);
        QCOMPARE(DisplayText::currencyUnits(units), text);
    }

    // Cells and report fields read numbers by the same rule: a number or its text, spaces
    // around it ignored; anything else leaves the number untouched.
    void toNumber_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("read");
        QTest::addColumn<double>("number");
        QTest::newRow("double") << QVariant(2.5) << true << 2.5;
        QTest::newRow("integer") << QVariant(qint64(-7)) << true << -7.0;
        QTest::newRow("text with spaces") << QVariant(" 3.25 ") << true << 3.25;
        QTest::newRow("word") << QVariant("abc") << false << 99.0;
        QTest::newRow("empty text") << QVariant("") << false << 99.0;
        // Infinity is refused even though it is a double, and the text "nan" is refused too.
        QTest::newRow("infinity") << QVariant(qInf()) << false << 99.0;
        QTest::newRow("not a number text") << QVariant("nan") << false << 99.0;
        QTest::newRow("a date") << QVariant(QDate(2011, 5, 28)) << false << 99.0;
    }
    void toNumber()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, read);
        QFETCH(double, number);
        // got starts at 99 so that every row with read false proves a failed read leaves the
        // number untouched.
        double got = 99.0;
        QCOMPARE(DisplayText::toNumber(value, &got), read);
        QCOMPARE(got, number);
    }
};

// No QApplication is created, since these checks need no event loop.
QTEST_APPLESS_MAIN(TestDisplayText)
#include "test_displaytext.moc"
