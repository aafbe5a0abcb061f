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
#include <QImage>
#include <QLineSeries>
#include <QPieSeries>
#include <QTest>

#include "chartgrid.h"
#include "datagrid.h"
#include "gridfixture.h"
#include "scriptedprompter.h"

class TestChartGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsAndStart();
    void kindsDrawOnlyAfterTheFirstDraw();
    void missingValueColumn();
    void bitmapNames_data();
    void bitmapNames();
    void bitmapOnWhite();
};

void TestChartGrid::listsAndStart()
{
    GridFixture fixture;
    TFormChart dialog(*fixture.grid(), QStringLiteral("标题"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("图形分析"));
    QCOMPARE(dialog.ComboBox2()->count(), 1);
    QCOMPARE(dialog.ComboBox2()->currentText(), QStringLiteral("快递费"));
    QCOMPARE(dialog.ComboBox1()->currentText(), QStringLiteral("订单号"));
    QCOMPARE(dialog.ComboBox1()->count(), 7); // 数量 is a whole number: a label
    QVERIFY(dialog.CheckBox1()->isChecked());
    QCOMPARE(dialog.RadioGroup1()->checkedButton()->text(), QStringLiteral("柱状图"));
    QCOMPARE(dialog.DBChart1()->title(), QStringLiteral("标题"));
}

void TestChartGrid::kindsDrawOnlyAfterTheFirstDraw()
{
    GridFixture fixture;
    ScriptedPrompter prompter;
    TFormChart dialog(*fixture.grid(), QString());
    dialog.ComboBox1()->setCurrentText(QStringLiteral("买家"));
    dialog.chooseKind(TFormChart::Kind::Pie);
    QVERIFY(dialog.DBChart1()->series().isEmpty());
    dialog.draw();
    QCOMPARE(dialog.DBChart1()->series().size(), 1);
    auto *pie = qobject_cast<QPieSeries *>(dialog.DBChart1()->series().first());
    QVERIFY(pie);
    QCOMPARE(pie->count(), 4);
    QCOMPARE(pie->slices().first()->label(), QStringLiteral("xABy 12.50"));
    QCOMPARE(pie->slices().first()->value(), 12.5);
    dialog.chooseKind(TFormChart::Kind::Bars);
    auto *bars = qobject_cast<QBarSeries *>(dialog.DBChart1()->series().value(0));
    QVERIFY(bars);
    QCOMPARE(bars->barSets().first()->count(), 4);
    QCOMPARE(bars->barSets().first()->at(2), 100.25);
    QVERIFY(bars->isLabelsVisible());
    dialog.chooseKind(TFormChart::Kind::Area);
    QVERIFY(qobject_cast<QAreaSeries *>(dialog.DBChart1()->series().value(0)));
    dialog.chooseKind(TFormChart::Kind::Line);
    auto *line = qobject_cast<QLineSeries *>(dialog.DBChart1()->series().value(0));
    QVERIFY(line);
    QCOMPARE(line->count(), 4);
    QCOMPARE(dialog.DBChart1()->series().size(), 1);
    QVERIFY(prompter.shown.isEmpty());
}

void TestChartGrid::missingValueColumn()
{
    GridFixture fixture;
    ScriptedPrompter prompter;
    fixture.grid()->setColumnVisible(4, false); // the only amount column
    TFormChart dialog(*fixture.grid(), QString());
    QCOMPARE(dialog.ComboBox2()->count(), 0);
    dialog.draw();
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("请录入统计字段")});
    QVERIFY(dialog.DBChart1()->series().isEmpty());
}

void TestChartGrid::bitmapNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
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
    QCOMPARE(TFormChart::bitmapName(name), expected);
}

void TestChartGrid::bitmapOnWhite()
{
    GridFixture fixture;
    TFormChart dialog(*fixture.grid(), QString());
    dialog.show();
    dialog.draw();
    const QString name = QDir(fixture.folder()).filePath(QStringLiteral("chart"));
    QString error;
    QVERIFY(dialog.saveBitmap(name, &error));
    QImage image(name + QStringLiteral(".BMP"), "BMP");
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), dialog.chartView()->size());
    QCOMPARE(QColor(image.pixel(1, 1)), QColor(Qt::white));
    // A folder of the name: the system's error.
    QVERIFY(QDir(fixture.folder()).mkpath(QStringLiteral("taken.BMP")));
    QVERIFY(!dialog.saveBitmap(QDir(fixture.folder()).filePath(QStringLiteral("taken")), &error));
    QVERIFY(!error.isEmpty());
}

QTEST_MAIN(TestChartGrid)
#include "test_chartgrid.moc"
