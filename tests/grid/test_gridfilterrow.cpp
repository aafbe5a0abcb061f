/*
 * Checks GridFilterRow against a plain QWidget strip that hosts its line edits and an OrderFixture
 * data set of four orders, with a fresh folder, fixture, strip and row built in init and deleted
 * in cleanup for every test. The row keeps one text per field whether or not an edit exists for
 * it. Edits are made only for the current fields and only while the row is visible, and place()
 * lays them out over grid cells. apply() turns the texts into a filter on the data set but leaves
 * the rows alone unless setLocal(true) was called, and dataSetReset() lets the row notice when its
 * filter was dropped elsewhere.
 */
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "gridfilterrow.h"
#include "orderfixture.h"
#include "testfolders.h"

namespace {

// Four orders, one per buyer; the applyFilters cases pick them out by buyer name, amount and
// status, so changing a value here changes which buyers each case expects.
const QList<OrderFixture::Row> Orders = {
    {"张三", 0.1, 1, 19.9, false, "等待发货"},
    {"李四", 0.2, 2, 35.5, true, "交易关闭"},
    {"王五", 0.0, 4, 0.0, false, "等待付款"},
    {"Apple小店", 1.5, 1, 10.0, false, "等待发货"},
};

// Object names of every line edit under the strip, sorted so a comparison does not depend on the
// order findChildren returns them in.
QStringList editNames(const QWidget &strip)
{
    QStringList names;
    for (const QLineEdit *edit : strip.findChildren<QLineEdit *>())
        names << edit->objectName();
    names.sort();
    return names;
}

} // namespace

// The filter row on its own: a bare strip widget and a real data set.
class TestGridFilterRow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void editsFollowFieldsAndVisibility();
    void placing();
    void applyFilters_data();
    void applyFilters();
    void notLocalLeavesRows();
    void filterDroppedElsewhereEmptiesTexts();
    void enterAsksToApply();

private:
    TestFolders *m_folders = nullptr;
    OrderFixture *m_orders = nullptr;
    QWidget *m_strip = nullptr;
    GridFilterRow *m_row = nullptr;
};

// Runs before every test function, so each test starts from four unfiltered rows and a new filter
// row with no fields set.
void TestGridFilterRow::init()
{
    m_folders = new TestFolders;
    m_orders = new OrderFixture(m_folders->root(), Orders);
    m_strip = new QWidget;
    m_strip->resize(600, 30);
    m_row = new GridFilterRow(m_strip);
}

void TestGridFilterRow::cleanup()
{
    // The row goes first, while the strip its edits were parented to still exists.
    delete m_row;
    delete m_strip;
    delete m_orders;
    delete m_folders;
}

void TestGridFilterRow::editsFollowFieldsAndVisibility()
{
    // The row is still hidden here, so setting fields makes no edits, and the text set next must
    // be kept until there is an edit to show it.
    m_row->setFields({"tbyhm", "DDZT"});
    m_row->setText(QStringLiteral("ddzt"), QStringLiteral("等待")); // before there are edits
    QVERIFY(!m_row->edit(QStringLiteral("tbyhm")));
    QVERIFY(editNames(*m_strip).isEmpty());

    m_row->setVisible(true);
    // Becoming visible makes one edit per field, named filter_ plus the field as spelled in
    // setFields, and the DDZT edit already shows the text set earlier.
    QCOMPARE(editNames(*m_strip), (QStringList{"filter_DDZT", "filter_tbyhm"}));
    // Field lookups ignore case: Ddzt, ddzt and DDZT are one field.
    QCOMPARE(m_row->edit(QStringLiteral("Ddzt"))->text(), QStringLiteral("等待"));
    QCOMPARE(m_row->edit(QStringLiteral("ddzt"))->parentWidget(), m_strip);

    // A field that goes takes its edit along; its text stays for when it comes back.
    QLineEdit *kept = m_row->edit(QStringLiteral("ddzt"));
    m_row->setText(QStringLiteral("tbyhm"), QStringLiteral("张"));
    // DDZT stays under its lower-case spelling and keeps both its edit object and its name; the
    // edit for tbyhm is removed while its text is kept.
    m_row->setFields({"ddzt", "hjje"});
    QCOMPARE(editNames(*m_strip), (QStringList{"filter_DDZT", "filter_hjje"}));
    QCOMPARE(m_row->edit(QStringLiteral("ddzt")), kept);
    QVERIFY(!m_row->edit(QStringLiteral("tbyhm")));
    QCOMPARE(m_row->text(QStringLiteral("TBYHM")), QStringLiteral("张"));

    // Hidden: no edits, the texts stay.
    m_row->setVisible(false);
    QVERIFY(editNames(*m_strip).isEmpty());
    QCOMPARE(m_row->text(QStringLiteral("ddzt")), QStringLiteral("等待"));

    // Typing keeps the text.
    m_row->setVisible(true);
    // Typed characters reach the row's own stored text, not only the edit.
    QTest::keyClicks(m_row->edit(QStringLiteral("hjje")), QStringLiteral("35"));
    QCOMPARE(m_row->text(QStringLiteral("hjje")), QStringLiteral("35"));
}

void TestGridFilterRow::placing()
{
    // Real geometry and visibility checks need a shown, exposed window.
    m_strip->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_strip));
    m_row->setFields({"tbyhm", "ddzt", "hjje"});
    m_row->setVisible(true);
    // ddzt listed twice: its first shown cell; hjje has none.
    m_row->place({{"tbyhm", QRect(0, 10, 80, 20)},
                  {"ddzt", QRect()},
                  {"ddzt", QRect(80, 10, 60, 20)},
                  {"ddzt", QRect(200, 10, 60, 20)},
                  {"hjje", QRect()}});
    // For a field listed more than once, the first non-empty rectangle wins: ddzt's empty first
    // entry is skipped and its later cell at x 200 is ignored.
    QCOMPARE(m_row->edit(QStringLiteral("tbyhm"))->geometry(), QRect(0, 10, 80, 20));
    QCOMPARE(m_row->edit(QStringLiteral("ddzt"))->geometry(), QRect(80, 10, 60, 20));
    QVERIFY(m_row->edit(QStringLiteral("tbyhm"))->isVisible());
    QVERIFY(m_row->edit(QStringLiteral("ddzt"))->isVisible());
    // A field whose only rectangle is empty keeps its edit but hides it.
    QVERIFY(!m_row->edit(QStringLiteral("hjje"))->isVisible());

    // A field left out of the next placing is hidden.
    m_row->place({{"ddzt", QRect(0, 10, 60, 20)}});
    QVERIFY(!m_row->edit(QStringLiteral("tbyhm"))->isVisible());
    QVERIFY(m_row->edit(QStringLiteral("ddzt"))->isVisible());
}

void TestGridFilterRow::applyFilters_data()
{
    QTest::addColumn<QStringList>("filters"); // "field=text"
    QTest::addColumn<QStringList>("buyers");
    QTest::addColumn<QString>("rows");
    // Each case lists the buyers left, in fixture order. Matching is a case-insensitive substring
    // test on the text as displayed: 35.5 shows as 35.50 and 0.1 as 0.10, which does not occur in
    // 1.50, so only 张三 passes kdfy=0.10; with ddzt=等待发货 and hjje=10 together, 张三's 19.90 fails and
    // only Apple小店's 10.00 is left.
    const struct {
        const char *name;
        QStringList filters;
        QStringList buyers;
    } cases[] = {
        {"part of a name", {"tbyhm=张"}, {"张三"}},
        {"any case, any field case", {"TBYHM=aPPLE"}, {"Apple小店"}},
        {"yes/no as shown", {"sfdy=是"}, {"李四"}},
        {"amount as shown", {"hjje=35.5"}, {"李四"}},
        {"amount with its decimals", {"kdfy=0.10"}, {"张三"}},
        {"every text must match", {"ddzt=等待发货", "hjje=10"}, {"Apple小店"}},
        {"a field the rows lack is no condition", {"nosuch=x", "ddzt=付款"}, {"王五"}},
        {"% and _ are plain text", {"tbyhm=%_"}, {}},
        {"a backslash is plain text", {"tbyhm=\\"}, {}},
    };
    // In memory with the iid, by page, and in memory without a key: the same rows.
    for (const char *rows : {"in memory", "paged", "keyless"}) {
        // Every case runs once per row source, giving three data rows per case.
        for (const auto &c : cases)
            QTest::addRow("%s, %s", c.name, rows)
                << c.filters << c.buyers << QString::fromUtf8(rows);
    }
}

void TestGridFilterRow::applyFilters()
{
    QFETCH(QStringList, filters);
    QFETCH(QStringList, buyers);
    QFETCH(QString, rows);
    DataSet *set = m_orders->dataSet;
    // The fixture's set already holds its rows in memory; the other sources close it, switch
    // paging and, for keyless, select the same columns without iid before opening again.
    if (rows != QLatin1String("in memory")) {
        set->close();
        set->setPagedRows(rows == QLatin1String("paged"));
        if (rows == QLatin1String("keyless"))
            set->setSql(QStringLiteral(
                "select tbyhm, kdfy, gmsl, hjje, sfdy, ddzt from tb_ddb order by iid"));
        set->open();
    }
    // Guards the setup itself: only the paged source may report paging.
    QCOMPARE(set->isPaged(), rows == QLatin1String("paged"));
    m_row->setLocal(true);
    for (const QString &filter : filters)
        m_row->setText(filter.section(QLatin1Char('='), 0, 0), filter.section(QLatin1Char('='), 1));
    m_row->apply(m_orders->dataSet);
    QCOMPARE(m_orders->column(QStringLiteral("tbyhm")), buyers);
    // A paged set stays paged, filtered in SQL.
    QCOMPARE(set->isPaged(), rows == QLatin1String("paged"));
    // Only the paged set carries the filter as SQL; the two in-memory sources report none.
    QCOMPARE(set->hasSqlFilter(), rows == QLatin1String("paged"));

    // Emptied texts drop the filter.
    for (const QString &filter : filters)
        m_row->setText(filter.section(QLatin1Char('='), 0, 0), QString());
    // Applying with every text empty must remove the filter rather than leave one that matches
    // everything, bringing back all four rows.
    m_row->apply(m_orders->dataSet);
    QVERIFY(!m_orders->dataSet->isFiltered());
    QCOMPARE(m_orders->dataSet->rowCount(), 4);
}

void TestGridFilterRow::notLocalLeavesRows()
{
    // setLocal is never called in this test, so apply must not filter the rows.
    m_row->setText(QStringLiteral("tbyhm"), QStringLiteral("张"));
    m_row->apply(m_orders->dataSet);
    QVERIFY(!m_orders->dataSet->isFiltered());
    m_row->apply(nullptr); // no data set: nothing to do
}

void TestGridFilterRow::filterDroppedElsewhereEmptiesTexts()
{
    m_row->setLocal(true);
    m_row->setFields({"tbyhm"});
    m_row->setVisible(true);
    m_row->setText(QStringLiteral("tbyhm"), QStringLiteral("张"));
    m_row->apply(m_orders->dataSet);
    QCOMPARE(m_orders->dataSet->rowCount(), 1);

    // A reset that keeps our filter keeps the texts.
    m_orders->dataSet->reopen();
    // After reopen the row's filter is still on the set, so the reset leaves the texts as they
    // were.
    m_row->dataSetReset(*m_orders->dataSet);
    QCOMPARE(m_row->text(QStringLiteral("tbyhm")), QStringLiteral("张"));

    // Dropping the filter outside the row must empty both the stored text and the visible edit
    // once the row is told of the reset.
    m_orders->dataSet->clearFilter();
    m_row->dataSetReset(*m_orders->dataSet);
    QVERIFY(m_row->text(QStringLiteral("tbyhm")).isEmpty());
    QVERIFY(m_row->edit(QStringLiteral("tbyhm"))->text().isEmpty());
}

void TestGridFilterRow::enterAsksToApply()
{
    m_row->setFields({"tbyhm"});
    m_row->setVisible(true);
    // Return in an edit only asks for filtering through the signal; applying is left to whoever
    // listens.
    QSignalSpy asked(m_row, &GridFilterRow::applyRequested);
    QTest::keyClick(m_row->edit(QStringLiteral("tbyhm")), Qt::Key_Return);
    QCOMPARE(asked.count(), 1);
}

QTEST_MAIN(TestGridFilterRow)
#include "test_gridfilterrow.moc"
