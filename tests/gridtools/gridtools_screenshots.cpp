// Saves pictures of the grid tools' windows for a look by eye:
//   gridtools_screenshots [folder]
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>

#include <cstdio>

#include "conditionfilter.h"
#include "datagrid.h"
#include "dataset.h"
#include "gridchartdialog.h"
#include "gridcolumns.h"
#include "gridexport.h"
#include "gridfinddialog.h"
#include "gridfixture.h"
#include "gridprintdialog.h"
#include "groupgrid.h"
#include "rawsql.h"
#include "report.h"
#include "reportdataregistry.h"
#include "reportpreview.h"

namespace {

void save(QWidget *widget, const QString &folder, const char *name)
{
    // Showing the widget and processing pending events lays it out and paints it before grab()
    // takes the picture. Printing the path lets a caller find each file.
    widget->show();
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    widget->grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QFile skin(QStringLiteral(KESTROW_SKIN));
    if (skin.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(skin.readAll()));
    // Pictures go to the first argument or to the current folder, and KESTROW_HOME is set to that
    // same folder.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    qputenv("KESTROW_HOME", folder.toUtf8());

    GridFixture fixture;
    fixture.fillRows(40);

    GridFindDialog find(*fixture.grid());
    find.textBox()->setText(QStringLiteral("买家1"));
    save(&find, folder, "find.png");

    ConditionFilterDialog filter(*fixture.grid());
    // addCondition runs twice: first with value 12, then after the column and comparison boxes
    // change.
    filter.valueBox()->setCurrentText(QStringLiteral("12"));
    filter.addCondition();
    filter.columnBox()->setCurrentText(QStringLiteral("买家"));
    filter.comparisonBox()->setCurrentText(QStringLiteral("等于"));
    filter.addCondition();
    save(&filter, folder, "filter.png");

    GridPrintDialog print(*fixture.grid());
    print.titleBox()->setText(QStringLiteral("订单报表"));
    save(&print, folder, "print.png");

    GridPrintSettings settings;
    settings.title = QStringLiteral("订单报表");
    settings.header.texts.at(0) = QStringLiteral("网店订单");
    settings.header.rule = GridPrintSettings::SingleRule;
    settings.footer.texts.at(1) = QStringLiteral("第[Page]页");
    settings.footer.rule = GridPrintSettings::DoubleRule;
    settings.colour = true;
    settings.fitToWidth = true;
    ReportDataRegistry registry;
    // The set goes into the registry under GridPrint::dataSetName before the report and its
    // GridPrint template are built.
    registry.add(QLatin1String(GridPrint::dataSetName), fixture.set());
    Report report(&registry);
    report.setTemplate(GridPrint::layout(*fixture.grid(), settings));
    ReportPreview preview(&report);
    preview.resize(900, 700);
    preview.start();
    preview.prepareAll();
    save(&preview, folder, "print_preview.png");

    GroupStatisticsDialog group(*fixture.grid());
    group.tickAll(true);
    save(&group, folder, "group.png");

    GridChartDialog chart(*fixture.grid(), QString());
    chart.labelsBox()->setCurrentText(QStringLiteral("买家"));
    // After fillRows(40), gmsl runs from 0 to 39, so the filter gmsl < 8 leaves eight rows for the
    // chart.
    SqlFilter::apply(*fixture.set(),
                     ConditionFilter::parse(*fixture.set(), {QStringLiteral("gmsl < 8")}));
    chart.draw();
    // These names must follow the order of GridChartDialog::Kind's values 0 to 3.
    const char *names[] = {"chart_bars.png", "chart_pie.png", "chart_area.png", "chart_line.png"};
    for (int kind = 0; kind < 4; ++kind) {
        chart.chooseKind(GridChartDialog::Kind(kind));
        save(&chart, folder, names[kind]);
    }

    // The notice after an export that cut long texts and that no program opened.
    RawSql::run(fixture.db(), QStringLiteral("update tb_dd set bz = ? where iid % 7 = 0"),
                {QString(40000, QChar(u'长'))});
    // The generated rows hold iids 5 to 44, so the update above gave iids 7, 14, 21, 28, 35 and 42
    // a 40000-character bz. That is longer than an xlsx cell's 32767-character limit. Closing and
    // reopening the set rereads the rows.
    fixture.set()->close();
    fixture.set()->open();
    const QString file = QDir(folder).filePath(QStringLiteral("订单.xlsx"));
    const GridColumns columns = GridColumns::of(*fixture.grid());
    const GridExport::Written written =
        GridExport::write(*fixture.set(), columns, file, GridExport::Format::Xlsx);
    // The notice text is built from the file path and from what cutCellsText reports for the
    // written result and the columns.
    QMessageBox notice(
        QMessageBox::Information, QStringLiteral("提示"),
        GridExport::writtenNotice(file, GridExport::cutCellsText(written, columns), true),
        QMessageBox::Ok);
    save(&notice, folder, "export_notice.png");
    return 0;
}
