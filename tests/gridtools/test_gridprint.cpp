/*
 * Qt Test suite for grid printing. It fills in the print dialog's fields, reads them back into
 * GridPrintSettings, builds report layouts with GridPrint::layout and prepares pages through
 * ReportPreparer. One case renders a PDF and reads it back with the external pdftotext tool. Each
 * test builds its own GridFixture. Tests that check messages create a ScriptedPrompter before the
 * dialog, so shown messages are recorded in prompter.shown.
 */
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include "datagrid.h"
#include "dataset.h"
#include "gridfixture.h"
#include "gridprintdialog.h"
#include "preparedreport.h"
#include "reportdataregistry.h"
#include "reportpreparer.h"
#include "reportrenderer.h"
#include "scriptedprompter.h"
#include "testwaits.h"

namespace {

// Registers the grid's data set under GridPrint::dataSetName, the name the layout binds to, so the
// pages are filled from the fixture's rows. On failure it only logs the error and returns whatever
// pages exist, leaving the caller's checks to fail.
PreparedReport prepare(DataGrid &grid, const GridPrintSettings &settings)
{
    ReportDataRegistry registry;
    registry.add(QLatin1String(GridPrint::dataSetName), grid.dataSet());
    PreparedReport pages;
    QString error;
    if (!ReportPreparer::prepare(GridPrint::layout(grid, settings), &registry, &pages, &error))
        qWarning().noquote() << error;
    return pages;
}

// Runs pdftotext with -layout, writing to standard output ("-"). It splits the output on form
// feeds, one string per page. SkipEmptyParts drops empty pieces such as the one after the final
// form feed, so the list size can be compared with the page count.
QStringList pdfPages(const QString &file)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // If the tool is absent or does not finish within the wait, the output is empty and the list
    // has no pages, so the caller's page-count comparison fails.
    process.waitForFinished(TestWaits::programMs);
    // The CJK font maps a few glyphs to their radical forms in the text it embeds.
    return QString::fromUtf8(process.readAllStandardOutput())
        .replace(QChar(0x2EDA), QChar(0x9875)) // 页
        .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
}

} // namespace

class TestGridPrint : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dialogStartValues();
    void settingsReachThePages();
    void rulesAndFit();
    void longListPrintsOnSeveralPages();
    void badMarginKeepsTheDialog();
};

// Checks the dialog's defaults: the three footer rule choices and margins of 2. readSettings must
// turn the defaults into 2 mm margins on every side, with fit-to-width and colour off.
void TestGridPrint::dialogStartValues()
{
    GridFixture fixture;
    GridPrintDialog dialog(*fixture.grid());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("打印设置"));
    QCOMPARE(dialog.headerFontBox()->text(), QStringLiteral("宋体"));
    QCOMPARE(dialog.bodyFontBox()->text(), QStringLiteral("宋体"));
    QCOMPARE(dialog.headerRuleBox()->currentText(), QStringLiteral("无"));
    QCOMPARE(dialog.footerRuleBox()->count(), 3);
    for (QLineEdit *margin : {dialog.topMarginBox(), dialog.bottomMarginBox(),
                              dialog.leftMarginBox(), dialog.rightMarginBox()})
        QCOMPARE(margin->text(), QStringLiteral("2"));
    GridPrintSettings settings;
    QVERIFY(dialog.readSettings(&settings));
    QCOMPARE(settings.marginsMm, QMarginsF(2, 2, 2, 2));
    QVERIFY(!settings.fitToWidth);
    QVERIFY(!settings.colour);
}

void TestGridPrint::settingsReachThePages()
{
    GridFixture fixture;
    ScriptedPrompter prompter;
    GridPrintDialog dialog(*fixture.grid());
    dialog.titleBox()->setText(QStringLiteral("订单报表"));
    dialog.headerText(0)->setText(QStringLiteral("左页眉"));
    dialog.headerText(1)->setText(QStringLiteral("中页眉"));
    dialog.headerText(2)->setText(QStringLiteral("右页眉"));
    dialog.footerText(1)->setText(QStringLiteral("第[Page]页"));
    dialog.leftMarginBox()->setText(QStringLiteral("0"));
    dialog.topMarginBox()->setText(QStringLiteral("15"));
    GridPrintSettings settings;
    QVERIFY(dialog.readSettings(&settings));
    // QMarginsF takes left, top, right, bottom, so left 0 and top 15 give (0, 15, 2, 2).
    QCOMPARE(settings.marginsMm, QMarginsF(0, 15, 2, 2));
    // A sum list with one footer row and a Sum footer on column 4 puts the total 130.74 after the
    // rows on the single page.
    fixture.grid()->setSumListActive(true);
    fixture.grid()->setFooterRowCount(1);
    fixture.grid()->setFooters(4, {DataGrid::Footer{DataGrid::FooterKind::Sum, {}, {}}});
    const PreparedReport pages = prepare(*fixture.grid(), settings);
    QCOMPARE(pages.pageCount(), 1);
    const QStringList texts = pages.pages.first().texts();
    for (const char *expected :
         {"订单报表", "左页眉", "中页眉", "右页眉", "订单号", "备注", "20120001234567_2", "O'Brien",
          "12.50", "2012-05-02 10:30:00", "130.74"})
        QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
    QVERIFY(!texts.contains(QStringLiteral("编号"))); // the hidden column
    // Rows in the grid's order, the footer after the last row.
    const int first = texts.indexOf(QStringLiteral("xABy"));
    const int last = texts.indexOf(QStringLiteral("O'Brien"));
    // Relies on texts() listing items in layout order: the first row's text comes before the last
    // row's, which comes before the sum.
    QVERIFY(first >= 0 && first < last && last < texts.indexOf(QStringLiteral("130.74")));
    QVERIFY(prompter.shown.isEmpty());
}

void TestGridPrint::rulesAndFit()
{
    GridFixture fixture;
    GridPrintSettings settings;
    // Counts Line items in one band. A single rule gives one line and a double rule gives two.
    auto lineCount = [](const ReportTemplate &layout, ReportBand::Type type) {
        int lines = 0;
        for (const ReportItem &item : layout.band(type)->items)
            lines += item.kind == ReportItem::Kind::Line;
        return lines;
    };
    settings.header.rule = GridPrintSettings::SingleRule;
    settings.footer.rule = GridPrintSettings::DoubleRule;
    ReportTemplate layout = GridPrint::layout(*fixture.grid(), settings);
    QCOMPARE(lineCount(layout, ReportBand::Type::PageHeader), 1);
    QCOMPARE(lineCount(layout, ReportBand::Type::PageFooter), 2);
    QVERIFY(layout.band(ReportBand::Type::MasterHeader)->repeatOnNewPage);
    QVERIFY(!layout.band(ReportBand::Type::Title)); // no title, no band

    // Fit to width: the columns fill the printable width exactly.
    fixture.grid()->setColumnWidth(3, 900);
    auto rightEdge = [](const ReportTemplate &l) {
        double right = 0;
        for (const ReportItem &item : l.band(ReportBand::Type::MasterData)->items)
            right = qMax(right, item.rectMm.right());
        return right;
    };
    layout = GridPrint::layout(*fixture.grid(), settings);
    QVERIFY(rightEdge(layout) > layout.page.printableRectMm().width());
    settings.fitToWidth = true;
    layout = GridPrint::layout(*fixture.grid(), settings);
    QVERIFY(qAbs(rightEdge(layout) - layout.page.printableRectMm().width()) < 0.01);
    // Colour fills the titles.
    settings.colour = true;
    layout = GridPrint::layout(*fixture.grid(), settings);
    QVERIFY(layout.band(ReportBand::Type::MasterHeader)->items.first().fillColor.isValid());
}

void TestGridPrint::longListPrintsOnSeveralPages()
{
    GridFixture fixture;
    // 120 rows force more than one prepared page. The PDF must then have the same page count.
    fixture.fillRows(120);
    GridPrintSettings settings;
    settings.title = QStringLiteral("全部订单");
    // Slot 2 of the footer texts is filled with a [Page] marker, so page n of the PDF must show
    // the number n in that text.
    settings.footer.texts.at(2) = QStringLiteral("第[Page]页");
    const PreparedReport pages = prepare(*fixture.grid(), settings);
    QVERIFY(pages.pageCount() > 1);
    const QString file = QDir(fixture.folder()).filePath(QStringLiteral("grid.pdf"));
    QString error;
    QVERIFY2(ReportRenderer::writePdf(pages, file, &error), qPrintable(error));
    const QStringList pdf = pdfPages(file);
    QCOMPARE(pdf.size(), pages.pageCount());
    QVERIFY(pdf.first().contains(QStringLiteral("全部订单")));
    for (int page = 0; page < pdf.size(); ++page) {
        QVERIFY(pdf.at(page).contains(QStringLiteral("订单号"))); // titles on every page
        // On failure it prints the last 300 characters of the page, where the footer text appears.
        QVERIFY2(pdf.at(page).contains(QStringLiteral("第%1页").arg(page + 1)),
                 qPrintable(pdf.at(page).right(300)));
    }
    // The first fixture row is on the first page and row 119 is on the last page, so no rows are
    // lost across page breaks.
    QVERIFY(pdf.first().contains(QStringLiteral("买家0")));
    QVERIFY(pdf.last().contains(QStringLiteral("买家119")));
}

void TestGridPrint::badMarginKeepsTheDialog()
{
    GridFixture fixture;
    ScriptedPrompter prompter;
    GridPrintDialog dialog(*fixture.grid());
    // An unparsable bottom margin makes both preview() and print() stop with the dialog unaccepted
    // (result 0). Each call records one notice, giving two identical notices and no other prompt.
    dialog.bottomMarginBox()->setText(QStringLiteral("abc"));
    dialog.preview();
    dialog.print();
    QCOMPARE(dialog.result(), 0);
    // A typing mistake is a notice, never the failure box.
    QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Notice),
             (QStringList{QStringLiteral("'abc' is not a valid integer value"),
                          QStringLiteral("'abc' is not a valid integer value")}));
    QCOMPARE(prompter.shown.size(), 2);
    QCOMPARE(prompter.shown.first().title, QStringLiteral("提示"));
}

QTEST_MAIN(TestGridPrint)
#include "test_gridprint.moc"
