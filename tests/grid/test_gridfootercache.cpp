/*
 * Checks GridFooterCache, which turns a footer description and a column's field into the text of
 * one grid footer cell, over the same four orders in an OrderFixture. The cache reads rows through
 * the fixture's model, and sums and counts show only while setSumsActive(true) holds. text()
 * stores its result per footer row and column until invalidate(), while compute() returns the text
 * for a footer directly. The static showsNumber() tells whether a footer cell holds a number,
 * judged from the footer kind and the field's type in the data set.
 */
#include <QTest>

#include "gridfootercache.h"
#include "orderfixture.h"
#include "testfolders.h"

namespace {

using Kind = DataGrid::FooterKind;

// Values behind the expected texts: hjje 19.9 + 35.5 + 0.0 + 10.0 = 65.40, kdfy 0.1 + 0.2 + 0.0 +
// 1.5 = 1.80, gmsl 1 + 2 + 4 + 1 = 8, whose average over four rows is 2.
const QList<OrderFixture::Row> Orders = {
    {"张三", 0.1, 1, 19.9, false, "等待发货"},
    {"李四", 0.2, 2, 35.5, true, "交易关闭"},
    {"王五", 0.0, 4, 0.0, false, "等待付款"},
    {"Apple小店", 1.5, 1, 10.0, false, "等待发货"},
};

// Builds a footer of one kind; an empty field leaves the column's own field in charge, and the
// text is what a Text footer shows and a None footer ignores.
DataGrid::Footer footer(Kind kind, const QString &text = {}, const QString &field = {})
{
    DataGrid::Footer made;
    made.kind = kind;
    made.text = text;
    made.field = field;
    return made;
}

} // namespace

// The footer cache on its own, over a real data set.
class TestGridFooterCache : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void texts_data();
    void texts();
    void sumsOnlyWhileActive();
    void keptUntilInvalidated();
    void numbers_data();
    void numbers();

private:
    TestFolders *m_folders = nullptr;
    OrderFixture *m_orders = nullptr;
    GridFooterCache m_cache;
};

void TestGridFooterCache::init()
{
    m_folders = new TestFolders;
    m_orders = new OrderFixture(m_folders->root(), Orders);
    // The cache is a plain member, so the test object keeps it across test functions; assigning a
    // new one drops whatever the previous test stored before the model is set.
    m_cache = GridFooterCache();
    m_cache.setModel(m_orders->model);
    // Most tests expect sums and counts to show; sumsOnlyWhileActive switches this off itself.
    m_cache.setSumsActive(true);
}

void TestGridFooterCache::cleanup()
{
    delete m_orders;
    delete m_folders;
}

void TestGridFooterCache::texts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("columnField");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sum of money") << int(Kind::Sum) << ""
                                  << ""
                                  << "hjje"
                                  << "65.40";
    QTest::newRow("sum of a named field") << int(Kind::Sum) << ""
                                          << "kdfy"
                                          << "hjje"
                                          << "1.80";
    QTest::newRow("sum of a count") << int(Kind::Sum) << ""
                                    << ""
                                    << "gmsl"
                                    << "8";
    QTest::newRow("average") << int(Kind::Average) << ""
                             << ""
                             << "gmsl"
                             << "2";
    QTest::newRow("count") << int(Kind::Count) << ""
                           << ""
                           << "tbyhm"
                           << "4";
    QTest::newRow("text") << int(Kind::Text) << "合计"
                          << ""
                          << "tbyhm"
                          << "合计";
    QTest::newRow("none") << int(Kind::None) << "合计"
                          << ""
                          << "hjje"
                          << "";
    QTest::newRow("current row's value, as shown") << int(Kind::FieldValue) << ""
                                                   << ""
                                                   << "hjje"
                                                   << "35.50";
    QTest::newRow("current row's named field") << int(Kind::FieldValue) << ""
                                               << "tbyhm"
                                               << "hjje"
                                               << "李四";
    QTest::newRow("a field the rows lack") << int(Kind::Sum) << ""
                                           << "nosuch"
                                           << "hjje"
                                           << "";
}

void TestGridFooterCache::texts()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(QString, columnField);
    QFETCH(QString, expected);
    // Row 1 is 李四, so FieldValue footers read 35.50 from hjje, or 李四 when the footer names tbyhm
    // itself.
    m_orders->dataSet->setCurrentRow(1);
    const DataGrid::Footer f = footer(Kind(kind), text, field);
    QCOMPARE(m_cache.compute(f, columnField), expected);
    // text() must agree with compute(); nothing is stored for cell (0, 3) yet because init made a
    // new cache for this data row.
    QCOMPARE(m_cache.text(0, 3, f, columnField), expected);
}

void TestGridFooterCache::sumsOnlyWhileActive()
{
    // While sums are off, Sum and Count cells come out empty but a Text label still shows.
    m_cache.setSumsActive(false);
    QVERIFY(m_cache.text(0, 0, footer(Kind::Sum), QStringLiteral("hjje")).isEmpty());
    QVERIFY(m_cache.text(0, 1, footer(Kind::Count), QStringLiteral("hjje")).isEmpty());
    QCOMPARE(m_cache.text(0, 2, footer(Kind::Text, QStringLiteral("条数")), QString()),
             QStringLiteral("条数"));
    m_cache.setSumsActive(true);
    QCOMPARE(m_cache.text(0, 0, footer(Kind::Sum), QStringLiteral("hjje")),
             QStringLiteral("65.40"));

    // A closed data set has nothing to add up.
    m_orders->dataSet->close();
    // Without invalidate the 65.40 stored for cell (0, 0) would still be returned; afterwards the
    // closed set gives an empty sum.
    m_cache.invalidate();
    QVERIFY(m_cache.text(0, 0, footer(Kind::Sum), QStringLiteral("hjje")).isEmpty());
    // With no model at all the cache also answers with an empty text.
    m_cache.setModel(nullptr);
    QVERIFY(m_cache.text(0, 0, footer(Kind::Count), QStringLiteral("hjje")).isEmpty());
}

// Painting asks for the texts again and again; the rows are added up once per change.
void TestGridFooterCache::keptUntilInvalidated()
{
    const DataGrid::Footer sum = footer(Kind::Sum);
    QCOMPARE(m_cache.text(1, 4, sum, QStringLiteral("hjje")), QStringLiteral("65.40"));
    DataSetModel *model = m_orders->model;
    const int hjje = m_orders->dataSet->fieldIndex(QStringLiteral("hjje"));
    // Row 0's hjje goes from 19.9 to 20.0, so a fresh sum is 20.0 + 35.5 + 0.0 + 10.0 = 65.50.
    QVERIFY(model->setData(model->index(0, hjje), 20.0, Qt::EditRole));
    // Cell (1, 4) still holds the 65.40 it stored above, since nothing has invalidated it.
    QCOMPARE(m_cache.text(1, 4, sum, QStringLiteral("hjje")), QStringLiteral("65.40"));
    // Cells are kept apart by footer row and column.
    QCOMPARE(m_cache.text(0, 4, sum, QStringLiteral("hjje")), QStringLiteral("65.50"));
    m_cache.invalidate();
    // After invalidate the same cell is added up again from the changed row.
    QCOMPARE(m_cache.text(1, 4, sum, QStringLiteral("hjje")), QStringLiteral("65.50"));
}

void TestGridFooterCache::numbers_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("number");
    // Sum, Average and Count are numbers even on the text field tbyhm; FieldValue follows the
    // field's own type, and a field the set lacks is not a number.
    QTest::newRow("sum") << int(Kind::Sum) << "tbyhm" << true;
    QTest::newRow("average") << int(Kind::Average) << "hjje" << true;
    QTest::newRow("count") << int(Kind::Count) << "tbyhm" << true;
    QTest::newRow("money value") << int(Kind::FieldValue) << "hjje" << true;
    QTest::newRow("quantity value") << int(Kind::FieldValue) << "gmsl" << true;
    QTest::newRow("name value") << int(Kind::FieldValue) << "tbyhm" << false;
    QTest::newRow("value of a field the rows lack") << int(Kind::FieldValue) << "nosuch" << false;
    QTest::newRow("label") << int(Kind::Text) << "hjje" << false;
    QTest::newRow("none") << int(Kind::None) << "hjje" << false;
}

void TestGridFooterCache::numbers()
{
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(bool, number);
    // Here the field comes from the column, with the footer naming none.
    QCOMPARE(GridFooterCache::showsNumber(footer(Kind(kind)), field, m_orders->dataSet), number);
    // The footer's own field wins over the column's.
    QCOMPARE(GridFooterCache::showsNumber(footer(Kind(kind), {}, field), QStringLiteral("tbyhm"),
                                          m_orders->dataSet),
             number);
}

QTEST_MAIN(TestGridFooterCache)
#include "test_gridfootercache.moc"
