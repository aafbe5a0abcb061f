/*
 * Widget tests for GridChartDialog over the fixture's grid. They cover which columns it offers as
 * values and labels, how each chart kind draws its series, and the amount marks laid over the
 * plot. They also cover the prompt when no value column is visible and saving the chart as a
 * bitmap. A ScriptedPrompter in scope collects the dialog's prompts, so a slot can check that
 * none, or which one, was raised. Each slot builds its own GridFixture, so no rows or changes
 * carry over between slots.
 */
#include <sys/stat.h>

#include <QAbstractButton>
#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLineSeries>
#include <QPieSeries>
#include <QTest>

#include "datagrid.h"
#include "dataset.h"
#include "gridchartdialog.h"
#include "gridfixture.h"
#include "rawsql.h"
#include "scriptedprompter.h"

class TestChartGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsAndStart();
    void kindsDrawOnlyAfterTheFirstDraw();
    void missingValueColumn();
    void marksShowAmountsAsTheGridDoes_data();
    void marksShowAmountsAsTheGridDoes();
    void bitmapNames_data();
    void bitmapNames();
    void bitmapOnWhite();
};

void TestChartGrid::listsAndStart()
{
    GridFixture fixture;
    GridChartDialog dialog(*fixture.grid(), QStringLiteral("标题"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("图形分析"));
    // One value column, kdfy under its title 快递费, and seven labels. The first visible column, 订单号,
    // is the starting label.
    QCOMPARE(dialog.valuesBox()->count(), 1);
    QCOMPARE(dialog.valuesBox()->currentText(), QStringLiteral("快递费"));
    QCOMPARE(dialog.labelsBox()->currentText(), QStringLiteral("订单号"));
    QCOMPARE(dialog.labelsBox()->count(), 7); // 数量 is a whole number: a label
    // Before any draw, the dialog starts in 3D with the bar kind, and the title given to the
    // constructor becomes the chart title.
    QVERIFY(dialog.threeD()->isChecked());
    QCOMPARE(dialog.kinds()->checkedButton()->text(), QStringLiteral("柱状图"));
    QCOMPARE(dialog.chart()->title(), QStringLiteral("标题"));
}

void TestChartGrid::kindsDrawOnlyAfterTheFirstDraw()
{
    GridFixture fixture;
    ScriptedPrompter prompter;
    GridChartDialog dialog(*fixture.grid(), QString());
    dialog.labelsBox()->setCurrentText(QStringLiteral("买家"));
    // Choosing a kind before the first draw adds no series; the chosen kind shows only once draw()
    // runs.
    dialog.chooseKind(GridChartDialog::Kind::Pie);
    QVERIFY(dialog.chart()->series().isEmpty());
    dialog.draw();
    QCOMPARE(dialog.chart()->series().size(), 1);
    auto *pie = qobject_cast<QPieSeries *>(dialog.chart()->series().first());
    QVERIFY(pie);
    QCOMPARE(pie->count(), 4);
    // Each slice label is the label field's text plus the amount as the grid shows it. Rows are in
    // ddh order, so the first slice is xABy with 12.5.
    QCOMPARE(pie->slices().first()->label(), QStringLiteral("xABy 12.50"));
    QCOMPARE(pie->slices().first()->value(), 12.5);
    // After the first draw, choosing a kind redraws at once from the same rows and replaces the
    // series rather than adding one, as the size check below confirms.
    dialog.chooseKind(GridChartDialog::Kind::Bars);
    auto *bars = qobject_cast<QBarSeries *>(dialog.chart()->series().value(0));
    QVERIFY(bars);
    QCOMPARE(bars->barSets().first()->count(), 4);
    // Index 2 is the third row in ddh order, whose kdfy is 100.25.
    QCOMPARE(bars->barSets().first()->at(2), 100.25);
    QVERIFY(!bars->isLabelsVisible()); // the marks are drawn over it
    // markTexts holds the two-decimal amount texts, one per row in grid order.
    QCOMPARE(dialog.markTexts(), (QStringList{QStringLiteral("12.50"), QStringLiteral("8.00"),
                                              QStringLiteral("100.25"), QStringLiteral("9.99")}));
    dialog.chooseKind(GridChartDialog::Kind::Area);
    QVERIFY(qobject_cast<QAreaSeries *>(dialog.chart()->series().value(0)));
    dialog.chooseKind(GridChartDialog::Kind::Line);
    auto *line = qobject_cast<QLineSeries *>(dialog.chart()->series().value(0));
    QVERIFY(line);
    QCOMPARE(line->count(), 4);
    QCOMPARE(dialog.chart()->series().size(), 1);
    // None of the draws raised a prompt.
    QVERIFY(prompter.shown.isEmpty());
}

void TestChartGrid::marksShowAmountsAsTheGridDoes_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("bars") << int(GridChartDialog::Kind::Bars);
    QTest::newRow("area") << int(GridChartDialog::Kind::Area);
    QTest::newRow("line") << int(GridChartDialog::Kind::Line);
}

// The series' own labels would print six significant digits ("12910" for 12910.03).
void TestChartGrid::marksShowAmountsAsTheGridDoes()
{
    QFETCH(int, kind);
    GridFixture fixture;
    ScriptedPrompter prompter;
    // 12910.03 goes past six significant digits and 225.6 needs a padded zero. 0 and -8 check zero
    // and a negative amount.
    const QList<double> amounts = {12910.03, 225.6, 0, -8};
    // The set is closed around the updates and reopened to reread them. iid 1 to 4 are the fixture
    // rows in ddh order, so the marks follow this list.
    fixture.set()->close();
    for (int i = 0; i < amounts.size(); ++i)
        RawSql::run(fixture.db(), QStringLiteral("update tb_dd set kdfy = ? where iid = ?"),
                    {amounts.at(i), i + 1});
    fixture.set()->open();
    GridChartDialog dialog(*fixture.grid(), QString());
    // A shown and exposed window of a set size gives the chart a real plot area for the position
    // checks below.
    dialog.resize(758, 485);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.draw();
    dialog.chooseKind(GridChartDialog::Kind(kind));
    QCOMPARE(dialog.markTexts(), (QStringList{QStringLiteral("12910.03"), QStringLiteral("225.60"),
                                              QStringLiteral("0.00"), QStringLiteral("-8.00")}));
    // Each mark sits over its own point of the plot, left to right in row order.
    QList<QGraphicsSimpleTextItem *> marks;
    // Marks are picked out of the chart's child items by matching markTexts; other text items are
    // skipped.
    for (QGraphicsItem *item : dialog.chart()->childItems()) {
        if (auto *mark = dynamic_cast<QGraphicsSimpleTextItem *>(item);
            mark && dialog.markTexts().contains(mark->text()))
            marks.append(mark);
    }
    QCOMPARE(marks.size(), amounts.size());
    // Sorting by x puts the marks left to right, and that order must equal row order.
    std::sort(marks.begin(), marks.end(), [](auto *a, auto *b) { return a->x() < b->x(); });
    const QRectF plot = dialog.chart()->plotArea();
    for (int i = 0; i < marks.size(); ++i) {
        QCOMPARE(marks.at(i)->text(), dialog.markTexts().at(i));
        // Each mark's bounding-box centre, mapped into chart coordinates, must lie horizontally
        // within the plot area. The vertical position is not checked.
        const QPointF centre = marks.at(i)->mapToParent(marks.at(i)->boundingRect().center());
        QVERIFY2(plot.left() <= centre.x() && centre.x() <= plot.right(),
                 qPrintable(QStringLiteral("%1 outside %2..%3")
                                .arg(centre.x())
                                .arg(plot.left())
                                .arg(plot.right())));
    }
    QVERIFY(prompter.shown.isEmpty());
}

void TestChartGrid::missingValueColumn()
{
    GridFixture fixture;
    ScriptedPrompter prompter;
    fixture.grid()->setColumnVisible(4, false); // the only amount column
    GridChartDialog dialog(*fixture.grid(), QString());
    // With kdfy hidden, no value column is left, so draw() raises this one prompt and leaves the
    // chart without series.
    QCOMPARE(dialog.valuesBox()->count(), 0);
    dialog.draw();
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("请录入统计字段")});
    QVERIFY(dialog.chart()->series().isEmpty());
}

void TestChartGrid::bitmapNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // A name gets .BMP appended unless its extension is already bmp in any letter case. Any other
    // extension stays, and .BMP goes after it.
    QTest::newRow("plain") << "chart"
                           << "chart.BMP";
    QTest::newRow("bmp kept") << "chart.bmp"
                              << "chart.bmp";
    QTest::newRow("BMP kept") << "chart.BMP"
                              << "chart.BMP";
    QTest::newRow("other extension") << "chart.png"
                                     << "chart.png.BMP";
}

void TestChartGrid::bitmapNames()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(GridChartDialog::bitmapName(name), expected);
}

void TestChartGrid::bitmapOnWhite()
{
    GridFixture fixture;
    GridChartDialog dialog(*fixture.grid(), QString());
    dialog.show();
    dialog.draw();
    const QString name = QDir(fixture.folder()).filePath(QStringLiteral("chart"));
    QString error;
    // Under umask 027, a file created with the usual 0666 request gets mode 0640. The previous
    // umask is restored right after the save.
    const mode_t umaskBefore = ::umask(027);
    const bool saved = dialog.saveBitmap(name, &error);
    ::umask(umaskBefore);
    QVERIFY(saved);
    // Made as any new file is: the mode the umask gives.
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(name + QStringLiteral(".BMP")).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 07777), 0640);
    // The saved picture must match the chart view's size and show white at pixel (1, 1).
    QImage image(name + QStringLiteral(".BMP"), "BMP");
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), dialog.chartView()->size());
    QCOMPARE(QColor(image.pixel(1, 1)), QColor(Qt::white));
    // A folder of the name: the system's error.
    QVERIFY(QDir(fixture.folder()).mkpath(QStringLiteral("taken.BMP")));
    // A folder named taken.BMP makes the save fail, and the error text must then be filled.
    QVERIFY(!dialog.saveBitmap(QDir(fixture.folder()).filePath(QStringLiteral("taken")), &error));
    QVERIFY(!error.isEmpty());
}

// QTEST_MAIN builds an application object, which the dialogs and charts need.
QTEST_MAIN(TestChartGrid)
#include "test_chartgrid.moc"
