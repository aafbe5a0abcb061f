/*
 * Tests StoredDate, which reads SQLite's date text straight from bytes into one packed 64-bit
 * number and turns that number back into a QDateTime. Each text row either parses, with its packed
 * value equal to pack of the expected moment and unpacking back to that moment, or is refused; an
 * invalid expected moment marks a refusal. packingKeepsOrder checks that comparing packed numbers
 * orders moments as time does.
 */
#include <QDateTime>
#include <QTest>

#include "storeddate.h"

// Dates as the data sets hold them in memory, read straight from SQLite's text.
class TestStoredDate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void texts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QDateTime>("moment"); // invalid: no date
        const QDate day(2011, 5, 28);
        QTest::newRow("stored form")
            << QByteArray("2011-05-28 10:05:09") << QDateTime(day, QTime(10, 5, 9));
        QTest::newRow("whole day") << QByteArray("2011-05-28 00:00:00") << day.startOfDay();
        QTest::newRow("bare day") << QByteArray("2011-05-28") << day.startOfDay();
        QTest::newRow("iso T") << QByteArray("2011-05-28T23:59:59")
                               << QDateTime(day, QTime(23, 59, 59));
        // An unpadded month and hour are accepted.
        QTest::newRow("older writer")
            << QByteArray("2011-5-28 9:05:00") << QDateTime(day, QTime(9, 5));
        QTest::newRow("leap day") << QByteArray("2012-02-29 00:00:00")
                                  << QDate(2012, 2, 29).startOfDay();
        QTest::newRow("no such day") << QByteArray("2011-02-30 00:00:00") << QDateTime();
        // Hour 24 is refused rather than read as the next day's midnight.
        QTest::newRow("no such hour") << QByteArray("2011-05-28 24:00:00") << QDateTime();
        QTest::newRow("letters") << QByteArray("2011-05-2x 00:00:00") << QDateTime();
        QTest::newRow("empty") << QByteArray() << QDateTime();
        QTest::newRow("text") << QByteArray("否") << QDateTime();
    }
    void texts()
    {
        QFETCH(QByteArray, text);
        QFETCH(QDateTime, moment);
        // The -1 is only a start value; the packed result is compared only when parse succeeds.
        qint64 packed = -1;
        // parse takes a pointer and a length instead of a terminated string, returns whether it
        // read a date, and writes the packed value through its last argument.
        const bool read = StoredDate::parse(text.constData(), int(text.size()), &packed);
        QCOMPARE(read, moment.isValid());
        if (read) {
            QCOMPARE(packed, StoredDate::pack(moment));
            QCOMPARE(StoredDate::unpack(packed), moment);
        }
    }

    // Packed values keep the order of the moments, across days and years, to the second.
    void packingKeepsOrder()
    {
        // The moments run from 1899-12-30 through a year end, across one second and across one
        // day.
        const QList<QDateTime> moments = {QDateTime(QDate(1899, 12, 30), QTime(0, 0)),
                                          QDateTime(QDate(2010, 12, 31), QTime(23, 59, 59)),
                                          QDateTime(QDate(2011, 1, 1), QTime(0, 0)),
                                          QDateTime(QDate(2011, 1, 1), QTime(0, 0, 1)),
                                          QDateTime(QDate(2011, 1, 2), QTime(0, 0))};
        // Each neighbouring pair must pack to strictly increasing numbers.
        for (qsizetype i = 0; i + 1 < moments.size(); ++i)
            QVERIFY(StoredDate::pack(moments.at(i)) < StoredDate::pack(moments.at(i + 1)));
        for (const QDateTime &moment : moments)
            QCOMPARE(StoredDate::unpack(StoredDate::pack(moment)), moment);
    }
};

QTEST_APPLESS_MAIN(TestStoredDate)
#include "test_storeddate.moc"
