#include <algorithm>
#include <atomic>
#include <random>
#include <tuple>
#include <vector>

#include <QTemporaryDir>
#include <QTest>

#include "collation.h"
#include "connection.h"
#include "fixture.h"
#include "keysorter.h"
#include "sqlstatement.h"

// The sort of a title click, done beside the window: on lists long enough that its parts run
// on several threads it must give exactly the order a sort of each row's key gives.
class TestKeySorter : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_path;

    // Texts that collate alike in many ways: pinyin, case, Latin before Han, prefixes.
    static QString someText(std::mt19937 &random)
    {
        static const QStringList parts{
            QStringLiteral("张"), QStringLiteral("李"), QStringLiteral("王"), QStringLiteral("阿"),
            QStringLiteral("赵"), QStringLiteral("a"),  QStringLiteral("B"),  QStringLiteral("b"),
            QStringLiteral("Z"),  QStringLiteral("_"),  QStringLiteral("9"),  QStringLiteral("é")};
        QString text;
        const int length = int(random() % 6);
        for (int i = 0; i < length; ++i)
            text += parts.at(int(random() % quint32(parts.size())));
        return text;
    }

    std::vector<qint64> sortedBy(const QString &sql, std::vector<KeySorter::Term> terms,
                                 const std::atomic<bool> *stop = nullptr)
    {
        Connection db = Connection::openReadOnly(m_path);
        const KeySorter::Keys keys = KeySorter(sql, {}, std::move(terms)).run(db, stop);
        return {keys.begin(), keys.end()};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("orders.db"));
        QStringList statements = orderTable();
        // 60,000 rows, about 40,000 texts told apart, some NULL; amounts, texts and blobs mixed
        // in one column the way an untyped SQLite column may hold them.
        std::mt19937 random(41);
        statements << QStringLiteral("begin");
        for (int row = 1; row <= 60000; ++row) {
            QString buyer = row % 97 == 0
                                ? QStringLiteral("null")
                                : QLatin1Char('\'') + someText(random) +
                                      QString::number(random() % 9000) + QLatin1Char('\'');
            QString mixed;
            switch (random() % 5) {
            case 0:
                mixed = QStringLiteral("null");
                break;
            case 1:
                mixed = QString::number(int(random() % 200) - 100);
                break;
            case 2:
                mixed = QString::number(double(random() % 2000) / 7.0 - 100, 'f', 3);
                break;
            case 3:
                mixed = QStringLiteral("'%1'").arg(
                    QStringList{"x", "X", "y", "ab", "AB", "a"}.at(int(random() % 6)));
                break;
            default:
                mixed = QStringLiteral("x'%1'").arg(random() % 4096, 4, 16, QLatin1Char('0'));
            }
            statements << QStringLiteral(
                              "insert into tb_ddb (iid, tbyhm, xsdj) values (%1, %2, %3)")
                              .arg(row)
                              .arg(buyer, mixed);
        }
        statements << QStringLiteral("commit");
        writeDatabaseFile(m_path, statements);
    }

    // Texts by their collation key (NULL as the empty text), ties by key, in both directions.
    void textsAsTheirKeysOrderThem()
    {
        struct Row {
            QByteArray key;
            qint64 iid;
        };
        std::vector<Row> rows;
        {
            Connection db = Connection::openReadOnly(m_path);
            SqlStatement read(db, QStringLiteral("select iid, tbyhm from tb_ddb"));
            const TextCollation collation;
            while (read.step())
                rows.push_back({collation.key(read.columnValue(1).toString()),
                                read.columnValue(0).toLongLong()});
        }
        for (const bool descending : {false, true}) {
            std::vector<Row> expected = rows;
            std::sort(expected.begin(), expected.end(), [&](const Row &a, const Row &b) {
                const int order = TextCollation::compareKeys(a.key, b.key);
                if (order != 0)
                    return descending ? order > 0 : order < 0;
                return a.iid < b.iid;
            });
            std::vector<qint64> keys;
            for (const Row &row : expected)
                keys.push_back(row.iid);
            QCOMPARE(
                sortedBy(QStringLiteral("select iid, tbyhm from tb_ddb"), {{true, descending}}),
                keys);
        }
    }

    // Other values as SQLite orders them: NULL, numbers, texts without case, blobs bytewise;
    // then a second term; ties by key.
    void valuesAsSQLiteOrdersThem()
    {
        std::vector<qint64> expected;
        {
            Connection db = Connection::openReadOnly(m_path);
            SqlStatement read(db, QStringLiteral("select iid from tb_ddb order by xsdj collate "
                                                 "nocase desc, tbyhm collate binary, iid"));
            while (read.step())
                expected.push_back(read.columnValue(0).toLongLong());
        }
        // The buyers' bytes as a second term, in hexadecimal: a text, not ordered by pinyin.
        const std::vector<qint64> sorted =
            sortedBy(QStringLiteral("select iid, xsdj, hex(tbyhm) from tb_ddb"),
                     {{false, true}, {false, false}});
        QCOMPARE(sorted, expected);
    }

    // Numbers as SQLite compares them: integers as integers even where two of them share one
    // double, an integer against a real exactly. Each case is read in both insertion orders,
    // so a tie broken by the key cannot pass for the order.
    void numbersAsSQLiteComparesThem_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::newRow("integers sharing a double")
            << QStringList{"9007199254740993", "9007199254740992"};
        QTest::newRow("near the largest integer")
            << QStringList{"9223372036854775807", "9223372036854775806", "-9223372036854775808",
                           "-9223372036854775807"};
        QTest::newRow("integer against real") << QStringList{"9007199254740993",
                                                             "9007199254740992.0",
                                                             "9007199254740994.0",
                                                             "3",
                                                             "3.0",
                                                             "2.5",
                                                             "-2",
                                                             "-2.5",
                                                             "-3"};
        QTest::newRow("reals beyond integers") << QStringList{
            "9223372036854775807", "9.3e18", "-9.3e18", "-9223372036854775808", "0", "-0.0"};
    }

    void numbersAsSQLiteComparesThem()
    {
        QFETCH(QStringList, values);
        for (const bool reversed : {false, true}) {
            const QString path = m_dir.filePath(
                QStringLiteral("numbers-%1-%2.db").arg(QTest::currentDataTag()).arg(reversed));
            QStringList statements{QStringLiteral("create table t (iid integer primary key, n)")};
            for (qsizetype i = 0; i < values.size(); ++i)
                statements << QStringLiteral("insert into t values (%1, %2)")
                                  .arg(i + 1)
                                  .arg(values.at(reversed ? values.size() - 1 - i : i));
            writeDatabaseFile(path, statements);
            Connection db = Connection::openReadOnly(path);
            for (const bool descending : {false, true}) {
                std::vector<qint64> expected;
                SqlStatement read(db, QStringLiteral("select iid from t order by n %1, iid")
                                          .arg(descending ? "desc" : "asc"));
                while (read.step())
                    expected.push_back(read.columnValue(0).toLongLong());
                const KeySorter::Keys sorted =
                    KeySorter(QStringLiteral("select iid, n from t"), {}, {{false, descending}})
                        .run(db);
                QCOMPARE(std::vector<qint64>(sorted.begin(), sorted.end()), expected);
            }
        }
    }

    // The read is told as it goes: rows read of the rows expected (0 for not known, or the
    // rows read once they outnumber those expected), rising every few thousand rows, ending
    // on all the rows read; the order is the one a sort without it gives.
    void tellsTheRowsRead_data()
    {
        QTest::addColumn<qint64>("expected");
        QTest::newRow("rows known") << qint64(60000);
        QTest::newRow("rows not known") << qint64(0);
        QTest::newRow("more rows than expected") << qint64(10000);
    }

    void tellsTheRowsRead()
    {
        QFETCH(qint64, expected);
        const QString sql = QStringLiteral("select iid, tbyhm from tb_ddb");
        std::vector<std::pair<qint64, qint64>> told;
        KeySorter::Progress progress;
        progress.expectedRows = expected;
        progress.rowsRead = [&told](qint64 read, qint64 rows) {
            told.emplace_back(read, rows);
        };
        Connection db = Connection::openReadOnly(m_path);
        const KeySorter::Keys keys = KeySorter(sql, {}, {{true, false}}).run(db, nullptr, progress);
        QCOMPARE(std::vector<qint64>(keys.begin(), keys.end()), sortedBy(sql, {{true, false}}));
        QVERIFY(told.size() >= 10);
        QCOMPARE(told.back(), (std::pair<qint64, qint64>(60000, 60000)));
        for (size_t i = 0; i + 1 < told.size(); ++i) {
            const auto [read, rows] = told[i];
            QVERIFY(read > (i == 0 ? 0 : told[i - 1].first));
            QVERIFY(read < 60000);
            QCOMPARE(rows, expected == 0 ? 0 : std::max(expected, read));
        }
    }

    void stopsWhenAsked()
    {
        const std::atomic<bool> stop = true;
        QVERIFY_THROWS_EXCEPTION(
            KeySorter::Stopped,
            sortedBy(QStringLiteral("select iid, tbyhm from tb_ddb"), {{true, false}}, &stop));
    }
};

QTEST_GUILESS_MAIN(TestKeySorter)
#include "test_keysorter.moc"
