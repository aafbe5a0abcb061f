/*
 * Tests TextCollation, which turns text into sort keys that compareKeys orders. The rows expect
 * Chinese in pinyin order, Latin before Chinese, case ignored, a prefix before any longer text,
 * and digits compared character by character.
 */
#include <algorithm>

#include <QStringList>
#include <QTest>

#include "collation.h"

// The order the data sets sort text in.
class TestCollation : public QObject {
    Q_OBJECT

private:
    // stable_sort keeps equal keys in input order, which decides the order among case variants;
    // keys are recomputed for every comparison.
    static QStringList sorted(QStringList texts)
    {
        const TextCollation collation;
        std::stable_sort(texts.begin(), texts.end(), [&](const QString &a, const QString &b) {
            return TextCollation::compareKeys(collation.key(a), collation.key(b)) < 0;
        });
        return texts;
    }

private Q_SLOTS:
    void order_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("expected");
        // Chinese names sort by their pinyin reading, not by code point.
        QTest::newRow("pinyin") << QStringList{"张三", "李四", "王五", "阿强"}
                                << QStringList{"阿强", "李四", "王五", "张三"};
        QTest::newRow("latin before chinese") << QStringList{"王五", "zed", "阿强", "Bob"}
                                              << QStringList{"Bob", "zed", "阿强", "王五"};
        // Case gives equal keys, so each pair keeps its input order under the stable sort: "Amy"
        // before "amy", "bob" before "BOB".
        QTest::newRow("case does not order")
            << QStringList{"bob", "Amy", "BOB", "amy"} << QStringList{"Amy", "amy", "bob", "BOB"};
        QTest::newRow("prefix first")
            << QStringList{"abc", "ab", "", "a"} << QStringList{"", "a", "ab", "abc"};
        // "10" comes before "9" because the first characters are compared first.
        QTest::newRow("digits as text")
            << QStringList{"10", "9", "1"} << QStringList{"1", "10", "9"};
    }
    void order()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, expected);
        QCOMPARE(sorted(texts), expected);
    }

    void caseMakesEqualKeys()
    {
        const TextCollation collation;
        QCOMPARE(TextCollation::compareKeys(collation.key(QStringLiteral("Shop A")),
                                            collation.key(QStringLiteral("shop a"))),
                 0);
        QVERIFY(TextCollation::compareKeys(collation.key(QStringLiteral("shop a")),
                                           collation.key(QStringLiteral("shop b"))) < 0);
    }
};

// No application object is created, since collation needs none.
QTEST_APPLESS_MAIN(TestCollation)
#include "test_collation.moc"
