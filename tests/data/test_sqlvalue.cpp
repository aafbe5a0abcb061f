/*
 * Tests the free function kindOfDeclaredType and SqlValue's conversions. kindOfDeclaredType maps a
 * declared column type to a field kind. The SqlValue checks cover currency rounding, the single
 * text form of dates, text that is never null, per-kind conversion of loose input (including the
 * input each kind rejects), reading dates back and escaping LIKE patterns. Most checks are
 * data-driven pairs of slots, whose _data slot lists named rows.
 */
#include <cmath>

#include <QTest>

#include "databaseerror.h"
#include "sqlvalue.h"

// FieldKind must be declared as a meta type to serve as a column type of QTest data tables.
Q_DECLARE_METATYPE(FieldKind)

class TestSqlValue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void kindOfDeclaredType_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<bool>("primaryKey");
        QTest::addColumn<FieldKind>("kind");
        QTest::newRow("text") << "TEXT" << false << FieldKind::Text;
        // An empty declared type reads as text.
        QTest::newRow("untyped") << "" << false << FieldKind::Text;
        QTest::newRow("varchar") << "varchar(50)" << false << FieldKind::Text;
        QTest::newRow("yes/no") << "BOOLEAN INTEGER" << false << FieldKind::Bool;
        QTest::newRow("currency") << "CURRENCY REAL" << false << FieldKind::Currency;
        QTest::newRow("double") << "DOUBLE" << false << FieldKind::Double;
        QTest::newRow("long") << "INTEGER" << false << FieldKind::Integer;
        // INTEGER is a counter only when the column is the primary key.
        QTest::newRow("counter") << "INTEGER" << true << FieldKind::Counter;
        QTest::newRow("date") << "DATETIME TEXT" << false << FieldKind::Date;
        // The declared type is matched regardless of case.
        QTest::newRow("lower case") << "datetime text" << false << FieldKind::Date;
    }
    void kindOfDeclaredType()
    {
        QFETCH(QString, declared);
        QFETCH(bool, primaryKey);
        QFETCH(FieldKind, kind);
        QCOMPARE(::kindOfDeclaredType(declared, primaryKey), kind);
    }

    // Currency keeps four decimals and rounds half away from zero on the decimal as written:
    // 1.00005 gives 1.0001 and -1.00005 gives -1.0001.
    void currencyRounding_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("stored");
        QTest::newRow("sum of tenths") << 0.1 + 0.2 << 0.3;
        QTest::newRow("half up as written") << 1.00005 << 1.0001;
        QTest::newRow("negative half away from zero") << -1.00005 << -1.0001;
        QTest::newRow("below half") << 2.34564 << 2.3456;
        QTest::newRow("carry into units") << 9.99995 << 10.0;
        QTest::newRow("short stays") << 12.5 << 12.5;
        // -0.00004 rounds to zero, and the signbit check below demands a plain zero, not a
        // negative zero.
        QTest::newRow("tiny negative is zero") << -0.00004 << 0.0;
        QTest::newRow("large") << 1e15 + 0.12345 << 1e15 + 0.1235;
    }
    void currencyRounding()
    {
        QFETCH(double, value);
        QFETCH(double, stored);
        const QVariant result = SqlValue::currency(value);
        // A currency value stays a double, not a decimal text.
        QCOMPARE(result.metaType().id(), QMetaType::Double);
        QCOMPARE(result.toDouble(), stored);
        QCOMPARE(std::signbit(result.toDouble()), std::signbit(stored));
    }

    void oneDayIsOneText()
    {
        const QDate day(2011, 5, 28);
        // A date is written as its midnight, so a date and that day's midnight as a date-time give
        // equal values.
        QCOMPARE(SqlValue::date(day).toString(), QStringLiteral("2011-05-28 00:00:00"));
        QCOMPARE(SqlValue::dateTime(QDateTime(day, QTime(0, 0))), SqlValue::date(day));
        // Milliseconds do not appear in the stored text.
        QCOMPARE(SqlValue::dateTime(QDateTime(day, QTime(7, 5, 9, 450))).toString(),
                 QStringLiteral("2011-05-28 07:05:09"));
        // An invalid date or date-time gives a null value instead of text.
        QVERIFY(SqlValue::date(QDate()).isNull());
        QVERIFY(SqlValue::dateTime(QDateTime()).isNull());
        // Days are written out by hand; they read as Qt writes them, at the ends of the
        // four-digit years and past them.
        for (const QDate &other : {QDate(1000, 1, 1), QDate(9999, 12, 31), QDate(999, 12, 31),
                                   QDate(10000, 1, 1), QDate(2024, 2, 29)}) {
            const QString text = other.toString(QStringLiteral("yyyy-MM-dd"));
            QCOMPARE(SqlValue::date(other).toString(), text + QStringLiteral(" 00:00:00"));
            QCOMPARE(SqlValue::dateTime(QDateTime(other, QTime(23, 59, 58))).toString(),
                     text + QStringLiteral(" 23:59:58"));
        }
    }

    void textIsNeverNull()
    {
        const QVariant empty = SqlValue::text(QString());
        QCOMPARE(empty.metaType().id(), QMetaType::QString);
        QVERIFY(!empty.toString().isNull());
        // forKind for text also turns a null variant into '' rather than null.
        QCOMPARE(SqlValue::forKind(FieldKind::Text, QVariant()).toString(), QString(""));
        QVERIFY(!SqlValue::forKind(FieldKind::Text, QVariant()).toString().isNull());
    }

    void forKind_data()
    {
        QTest::addColumn<FieldKind>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("bool true") << FieldKind::Bool << QVariant(true) << QVariant(qint64(1));
        // Qt::Checked counts as true.
        QTest::newRow("bool check state")
            << FieldKind::Bool << QVariant(int(Qt::Checked)) << QVariant(qint64(1));
        // The text 是 counts as true.
        QTest::newRow("bool 是") << FieldKind::Bool << QVariant(QStringLiteral("是"))
                                 << QVariant(qint64(1));
        QTest::newRow("bool false text")
            << FieldKind::Bool << QVariant(QStringLiteral("False")) << QVariant(qint64(0));
        // Surrounding spaces are trimmed and currency rounding applies, so 12.34567 becomes
        // 12.3457.
        QTest::newRow("currency text")
            << FieldKind::Currency << QVariant(QStringLiteral(" 12.34567 ")) << QVariant(12.3457);
        QTest::newRow("double") << FieldKind::Double << QVariant(2) << QVariant(2.0);
        // An integer kind rounds to the nearest value, so 2.6 becomes 3.
        QTest::newRow("integer rounds")
            << FieldKind::Integer << QVariant(2.6) << QVariant(qint64(3));
        // An empty text for a number kind gives null, not zero.
        QTest::newRow("empty number is null")
            << FieldKind::Double << QVariant(QString()) << QVariant();
        QTest::newRow("date from QDate") << FieldKind::Date << QVariant(QDate(2011, 5, 8))
                                         << QVariant(QStringLiteral("2011-05-08 00:00:00"));
        // An unpadded month and day are accepted and written out padded.
        QTest::newRow("date short text") << FieldKind::Date << QVariant(QStringLiteral("2011-5-8"))
                                         << QVariant(QStringLiteral("2011-05-08 00:00:00"));
        // The ISO form with T is accepted, and its milliseconds are dropped.
        QTest::newRow("date iso text")
            << FieldKind::Date << QVariant(QStringLiteral("2011-05-08T13:04:05.120"))
            << QVariant(QStringLiteral("2011-05-08 13:04:05"));
        QTest::newRow("date null") << FieldKind::Date << QVariant() << QVariant();
        QTest::newRow("text from number")
            << FieldKind::Text << QVariant(12) << QVariant(QStringLiteral("12"));
    }
    void forKind()
    {
        QFETCH(FieldKind, kind);
        QFETCH(QVariant, value);
        QFETCH(QVariant, stored);
        const QVariant result = SqlValue::forKind(kind, value);
        // Null-ness must agree. Values are compared only when a value is expected, and the
        // metaType check tells qint64 apart from int or double.
        QCOMPARE(result.isNull(), stored.isNull());
        if (!stored.isNull()) {
            QCOMPARE(result.metaType(), stored.metaType());
            QCOMPARE(result, stored);
        }
    }

    // Text that does not convert throws rather than becoming null.
    void forKindRejects_data()
    {
        QTest::addColumn<FieldKind>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("not a date") << FieldKind::Date << QVariant(QStringLiteral("yesterday"));
        // February 30 is refused instead of rolling over into March.
        QTest::newRow("impossible day")
            << FieldKind::Date << QVariant(QStringLiteral("2011-02-30"));
        QTest::newRow("money with unit") << FieldKind::Currency << QVariant(QStringLiteral("12元"));
        QTest::newRow("quantity word") << FieldKind::Double << QVariant(QStringLiteral("two"));
    }
    void forKindRejects()
    {
        QFETCH(FieldKind, kind);
        QFETCH(QVariant, value);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, SqlValue::forKind(kind, value));
    }

    // toDateTime reads the stored form, a bare day and a QDate. An impossible day or a number
    // gives an invalid QDateTime.
    void readBackDates_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QDateTime>("moment");
        const QDate day(2012, 2, 29);
        QTest::newRow("stored form")
            << QVariant(QStringLiteral("2012-02-29 23:59:58")) << QDateTime(day, QTime(23, 59, 58));
        QTest::newRow("day only") << QVariant(QStringLiteral("2012-02-29"))
                                  << QDateTime(day, QTime(0, 0));
        QTest::newRow("qt date") << QVariant(day) << QDateTime(day, QTime(0, 0));
        QTest::newRow("garbage") << QVariant(QStringLiteral("2012-02-30 00:00:00")) << QDateTime();
        QTest::newRow("number") << QVariant(40000) << QDateTime();
    }
    void readBackDates()
    {
        QFETCH(QVariant, stored);
        QFETCH(QDateTime, moment);
        QCOMPARE(SqlValue::toDateTime(stored), moment);
    }

    // escapeLike puts a backslash before each _, % and backslash, and leaves other text, quotes
    // included, as it is.
    void escapeLike_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain") << "张三"
                               << "张三";
        QTest::newRow("wildcards") << "O'Brien_%"
                                   << "O'Brien\\_\\%";
        // In C++ source "a\\b" is a\b, and the escaped form doubles the backslash.
        QTest::newRow("backslash") << "a\\b"
                                   << "a\\\\b";
    }
    void escapeLike()
    {
        QFETCH(QString, value);
        QFETCH(QString, escaped);
        QCOMPARE(SqlValue::escapeLike(value), escaped);
    }
};

QTEST_GUILESS_MAIN(TestSqlValue)
#include "test_sqlvalue.moc"
