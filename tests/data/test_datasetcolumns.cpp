/*
 * Tests the in-memory column store of data sets with no database behind it. Text columns keep one
 * shared entry per distinct text until too many distinct texts appear, and then hold one text per
 * row. Typed columns take values in stored SQL form and return them in the data set's form.
 * Expression columns choose their kind from the values they hold. Each data-driven test pairs a
 * _data function, which fills named QTest columns, with a test function that reads them back
 * through QFETCH.
 */
#include <QDateTime>
#include <QTest>

#include "datasetcolumns.h"
#include "sqlvalue.h"

// Registers FieldKind with the meta-type system so expressionKind_data can use it as a QTest
// column; valuesByKind_data passes the kind as an int instead.
Q_DECLARE_METATYPE(FieldKind)

// The column store of the data sets, without a database.
class TestDataSetColumns : public QObject {
    Q_OBJECT

private:
    // Appends each byte array as UTF-8 with its explicit length, then calls finishLoading once;
    // every test here checks pooling only after that call.
    static void load(TextColumn &column, const QList<QByteArray> &texts)
    {
        for (const QByteArray &text : texts)
            column.appendUtf8(text.constData(), int(text.size()));
        column.finishLoading();
    }

    // Builds an empty column whose storage comes from DataColumn::storageOf for the kind, so each
    // kind is tested in its own storage.
    static DataColumn column(FieldKind kind)
    {
        DataColumn c;
        c.kind = kind;
        c.storage = DataColumn::storageOf(kind);
        return c;
    }

private Q_SLOTS:
    // A pooled column keeps one entry per distinct text, however often rows change.
    void pooledTextsAreReused()
    {
        TextColumn flags;
        // Five rows hold only three distinct texts, and the empty text counts as one of them.
        load(flags, {"是", "否", "是", "", "否"});
        QVERIFY(flags.isPooled());
        QCOMPARE(flags.pooledTexts(), 3); // "", 是, 否
        // The 10000 writes only move between two texts already in the pool, so the count stays at
        // three.
        for (int round = 0; round < 10000; ++round)
            flags.set(round % 5, round % 2 ? QStringLiteral("是") : QStringLiteral("否"));
        QCOMPARE(flags.pooledTexts(), 3);
        // The first new text adds one entry; the second set and the append reuse it, giving 4
        // entries and 5 loaded plus 1 appended = 6 rows.
        flags.set(2, QStringLiteral("待定"));
        flags.set(3, QStringLiteral("待定"));
        flags.append(QStringLiteral("待定"));
        QCOMPARE(flags.pooledTexts(), 4);
        QCOMPARE(flags.size(), 6);
        // Row 0 was last written in round 9995, which is odd, so it holds 是; row 1 was last
        // written in round 9996, which is even, so it holds 否.
        QCOMPARE(flags.at(0), QStringLiteral("是"));
        QCOMPARE(flags.at(1), QStringLiteral("否"));
        QCOMPARE(flags.at(2), QStringLiteral("待定"));
        QCOMPARE(flags.at(5), QStringLiteral("待定"));
        // The pool tells texts apart by case: the cells show what was written.
        flags.set(0, QStringLiteral("Yes"));
        flags.set(1, QStringLiteral("yes"));
        QCOMPARE(flags.at(0), QStringLiteral("Yes"));
        QCOMPARE(flags.at(1), QStringLiteral("yes"));
    }

    // Past the pool's limit a column holds one text per row, with nothing lost on the way.
    void manyDistinctTextsLeaveThePool()
    {
        TextColumn numbers;
        load(numbers, {"1", "2", "3"});
        // Writes MaxDistinct+10 distinct texts n0, n1, … round-robin into three rows, which pushes
        // the column past the pool's limit.
        for (int i = 0; i < TextColumn::MaxDistinct + 10; ++i)
            numbers.set(i % 3, QStringLiteral("n%1").arg(i));
        // Once a column has left the pool, pooledTexts reports 0.
        QVERIFY(!numbers.isPooled());
        QCOMPARE(numbers.pooledTexts(), 0);
        QCOMPARE(numbers.size(), 3);
        // The last write, n(MaxDistinct+9), went to row (MaxDistinct+9)%3 and the write before it
        // to the row before that; both must survive the switch.
        const int last = TextColumn::MaxDistinct + 9;
        QCOMPARE(numbers.at(last % 3), QStringLiteral("n%1").arg(last));
        QCOMPARE(numbers.at((last - 1) % 3), QStringLiteral("n%1").arg(last - 1));
        // Removing a row also works on the unpooled form.
        numbers.remove(0);
        QCOMPARE(numbers.size(), 2);

        // Loading MaxDistinct+1 distinct texts at once, with no later writes, also leaves the
        // column unpooled.
        TextColumn loaded;
        QList<QByteArray> texts;
        for (int i = 0; i < TextColumn::MaxDistinct + 1; ++i)
            texts << QByteArray::number(i);
        load(loaded, texts);
        QVERIFY(!loaded.isPooled());
        QCOMPARE(loaded.at(TextColumn::MaxDistinct), QString::number(TextColumn::MaxDistinct));
    }

    // Each storage gives values in the data set's form and takes them in stored form.
    void valuesByKind_data()
    {
        // Each row holds a kind, a value in stored form, what get must return, a value that
        // matches the cell and one that does not.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("given");
        QTest::addColumn<QVariant>("same");  // matches the cell
        QTest::addColumn<QVariant>("other"); // does not
        const QDateTime noon(QDate(2011, 5, 28), QTime(12, 0));
        // Text matching ignores case here, since "alice" matches "Alice", while the text pool
        // keeps case apart.
        QTest::newRow("text") << int(FieldKind::Text) << SqlValue::text(QStringLiteral("Alice"))
                              << QVariant(QStringLiteral("Alice"))
                              << QVariant(QStringLiteral("alice"))
                              << QVariant(QStringLiteral("Bob"));
        // A true boolean matches the integer 1 and does not match 0.
        QTest::newRow("bool") << int(FieldKind::Bool) << SqlValue::boolean(true) << QVariant(true)
                              << QVariant(qint64(1)) << QVariant(qint64(0));
        // Currency matches only the exact amount, so 12.51 does not match 12.5.
        QTest::newRow("currency") << int(FieldKind::Currency) << SqlValue::currency(12.5)
                                  << QVariant(12.5) << QVariant(12.5) << QVariant(12.51);
        QTest::newRow("integer") << int(FieldKind::Integer) << SqlValue::integer(42)
                                 << QVariant(qint64(42)) << QVariant(qint64(42))
                                 << QVariant(qint64(43));
        // A date-time cell matches its own text form but not the same day given as a date value.
        QTest::newRow("date") << int(FieldKind::Date) << SqlValue::dateTime(noon) << QVariant(noon)
                              << QVariant(QStringLiteral("2011-05-28 12:00:00"))
                              << SqlValue::date(noon.date());
    }
    void valuesByKind()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, given);
        QFETCH(QVariant, same);
        QFETCH(QVariant, other);
        DataColumn c = column(FieldKind(kind));
        // Row 0 stays empty so the empty state can be checked; row 1 receives the value.
        c.appendEmpty();
        c.appendEmpty();
        // set takes the stored form, get returns the data set's form, and stored returns the
        // stored form unchanged.
        c.set(1, stored);
        QCOMPARE(c.get(1), given);
        QCOMPARE(c.stored(1), stored);
        QVERIFY(c.matches(1, same));
        QVERIFY(!c.matches(1, other));
        QVERIFY(!c.isNull(1));
        // A new cell is empty text or null, and matches a null value.
        if (c.storage == DataColumn::Strings) {
            QCOMPARE(c.get(0), QVariant(QString()));
        } else {
            QVERIFY(c.isNull(0));
            QVERIFY(c.get(0).isNull());
        }
        // Both empty forms, empty text and null, match a null value.
        QVERIFY(c.matches(0, QVariant()));
        c.set(1, QVariant());
        QVERIFY(c.matches(1, QVariant()));
        c.set(1, stored);
        // Removing row 0 shifts the value in row 1 down to row 0 with its form intact.
        c.remove(0);
        QCOMPARE(c.get(0), given);
    }

    // An expression field without a declared kind takes the kind that fits all its values.
    void expressionKind_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<FieldKind>("kind");
        const QVariant none;
        const QVariant whole(qint64(0));
        const QVariant half(12.5);
        const QVariant text(QStringLiteral("x"));
        // The order of values does not matter, and nulls are skipped: any fraction turns the
        // column into Double.
        QTest::newRow("first whole, then a fraction")
            << QVariantList{whole, half} << FieldKind::Double;
        QTest::newRow("null, fraction, whole")
            << QVariantList{none, half, whole} << FieldKind::Double;
        QTest::newRow("all whole")
            << QVariantList{whole, QVariant(qint64(3))} << FieldKind::Integer;
        // Any text among the values gives Text; a column with only nulls or with no rows also
        // falls back to Text.
        QTest::newRow("a text among numbers") << QVariantList{none, half, text} << FieldKind::Text;
        QTest::newRow("all null") << QVariantList{none, none} << FieldKind::Text;
        QTest::newRow("no rows") << QVariantList{} << FieldKind::Text;
    }
    void expressionKind()
    {
        QFETCH(QVariantList, values);
        QFETCH(FieldKind, kind);
        // The column starts as Text, is then switched to variant storage and marked as coming from
        // an expression, and its raw variants are assigned directly before the kind is settled.
        DataColumn c = column(FieldKind::Text);
        c.storage = DataColumn::Variants;
        c.fromExpression = true;
        c.variants.assign(values.cbegin(), values.cend());
        c.settleExpressionKind();
        QCOMPARE(c.kind, kind);
        // Values read in their kind: the whole ones of a column of fractions are doubles.
        for (int raw = 0; raw < int(values.size()); ++raw) {
            // In a Double column even the whole value qint64(0) must come back as a double.
            if (kind == FieldKind::Double && !values.at(raw).isNull())
                QCOMPARE(c.get(raw).metaType().id(), int(QMetaType::Double));
            // The string forms still agree: qint64(0) read as a double prints "0", just like the
            // original value.
            QCOMPARE(c.get(raw).toString(), values.at(raw).toString());
        }
    }
};

// No QApplication is created, because the column store needs no GUI.
QTEST_APPLESS_MAIN(TestDataSetColumns)
#include "test_datasetcolumns.moc"
