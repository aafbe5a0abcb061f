/*
 * Prints through the report preview and checks the result. It checks when the print hook runs and
 * how often, what happens when the print dialog is answered or cancelled, current-page printing,
 * failures shown to the user, background preparation, PDF page sizes and export, page setup, and
 * the page offset in painted images. init gives each test a fresh temporary directory, fresh data,
 * and a Report loaded from the waybill fixture over that data's registry. The ScriptedPrintDialog
 * and ScriptedPrompter objects a test creates answer the dialogs as set up and record what was
 * shown. Printed PDFs are checked by reading the file's text with regular expressions.
 */
#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include "pagesetupdialog.h"
#include "report.h"
#include "reportdata.h"
#include "reportpreparer.h"
#include "reportpreview.h"
#include "reportrenderer.h"
#include "scriptedprintdialog.h"
#include "scriptedprompter.h"
#include "testwaits.h"

namespace {

// An unreadable or missing file gives an empty array, so pdfPageCount reports 0 for a file that
// was never written.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int pdfPageCount(const QString &path)
{
    // The lookahead makes sure "/Pages" tree objects are not counted, only "/Page" objects.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(contentOf(path)).count(page));
}

QList<QSizeF> pdfPageSizes(const QString &path)
{
    // Reads each MediaBox with a 0 0 origin as a width and height in points, one per page object.
    static const QRegularExpression box(
        QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)\\s*\\]"));
    QList<QSizeF> sizes;
    auto matches = box.globalMatch(QString::fromLatin1(contentOf(path)));
    while (matches.hasNext()) {
        const auto match = matches.next();
        sizes << QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
    }
    return sizes;
}

// Where something darker than the paper was painted.
QRect inkBounds(const QImage &image)
{
    // Takes the union of every pixel whose gray level is below 128, and gives an empty rectangle
    // for a blank image. Each scan line is read as QRgb values, which assumes 32 bits per pixel.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(line[x]) < 128)
                bounds = bounds.united(QRect(x, y, 1, 1));
        }
    }
    return bounds;
}

} // namespace

// Printing through the preview: the print hook, the print dialog, pages, PDF.
class TestReportPrint : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void printRunsTheHookOnceBeforeAnyPage_data();
    void printRunsTheHookOnceBeforeAnyPage();
    void cancelledDialogPrintsAndWritesNothing();
    void currentPagePrintsWithoutDialogOrHook_data();
    void currentPagePrintsWithoutDialogOrHook();
    void missingPrinterIsReported();
    void failingHookIsReportedAndPagesStillPrint();
    void hookBelongsToThePreviewThatOpenedIt();
    void firstPagesShowWhileTheRestArePrepared();
    void reportsThatCannotBePreparedAreNotShown_data();
    void reportsThatCannotBePreparedAreNotShown();
    void pdfHasThePageSizeOfTheTemplate_data();
    void pdfHasThePageSizeOfTheTemplate();
    void previewExportsPdf();
    void pageSetupPreparesThePagesAgain();
    void offsetMovesWhatIsPainted();

private:
    void fillWaybills(int count);

    // The report is built over this data's registry, so cleanup resets the report before the data.
    std::unique_ptr<ReportData> m_data;
    std::unique_ptr<Report> m_report;
    std::unique_ptr<QTemporaryDir> m_dir;
    // File inside the temporary directory where the scripted print dialog writes printed pages.
    QString m_pdf;
};

void TestReportPrint::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_pdf = m_dir->filePath(QStringLiteral("printed.pdf"));
    m_data = std::make_unique<ReportData>();
    m_report = std::make_unique<Report>(m_data->registry());
    QVERIFY(m_report->load(ReportData::fixture(QStringLiteral("waybill.rmf"))));
}

void TestReportPrint::cleanup()
{
    m_report.reset();
    m_data.reset();
    m_dir.reset();
}

// Adds count waybills with numbered receiver, address and goods texts and a quantity of 1, giving
// one page each.
void TestReportPrint::fillWaybills(int count)
{
    for (int i = 1; i <= count; ++i) {
        m_data->addWaybill(QStringLiteral("收件人%1").arg(i), QStringLiteral("地址%1").arg(i),
                           QStringLiteral("n:商品%1数量:1").arg(i), {}, 1);
    }
}

// "command" is an action's object name or a key sequence. "events" is the expected log: the hook,
// then each printed page index, counted from 0.
void TestReportPrint::printRunsTheHookOnceBeforeAnyPage_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QStringList>("events");
    const int all = int(ScriptedPrintDialog::Range::All);
    const QStringList everyPage = {"hook", "page 0", "page 1", "page 2"};
    QTest::newRow("toolbar") << "printAction" << all << 1 << everyPage;
    QTest::newRow("context menu") << "printDialogAction" << all << 1 << everyPage;
    QTest::newRow("Ctrl+P") << "Ctrl+P" << all << 1 << everyPage;
    // The write-back covers the whole job whatever pages are chosen.
    QTest::newRow("only page 2") << "printAction" << int(ScriptedPrintDialog::Range::Pages) << 1
                                 << QStringList({"hook", "page 1"});
    // With two copies the hook still runs once, then pages 0 to 2 are printed twice, which puts
    // six pages in the PDF.
    QTest::newRow("two copies") << "printAction" << all << 2
                                << QStringList({"hook", "page 0", "page 1", "page 2", "page 0",
                                                "page 1", "page 2"});
}

void TestReportPrint::printRunsTheHookOnceBeforeAnyPage()
{
    QFETCH(QString, command);
    QFETCH(int, range);
    QFETCH(int, copies);
    QFETCH(QStringList, events);
    fillWaybills(3);
    ScriptedPrintDialog dialog(m_pdf);
    ScriptedPrintDialog::Answer answer;
    answer.range = ScriptedPrintDialog::Range(range);
    // From and to page are counted from 1 and apply only to the Pages range. Page 2 is reported as
    // index 1.
    answer.fromPage = answer.toPage = 2;
    answer.copies = copies;
    dialog.answer(answer);

    QStringList log;
    bool fileExistedAtHook = true;
    // The hook records whether the PDF already existed. It must not, which shows the hook runs
    // before any page is written.
    ReportPreview preview(m_report.get(), [&]() {
        log << QStringLiteral("hook");
        fileExistedAtHook = QFile::exists(m_pdf);
    });
    connect(&preview, &ReportPreview::pagePrinted, this,
            [&log](int page) { log << QStringLiteral("page %1").arg(page); });
    QVERIFY(preview.start());
    preview.prepareAll();
    QCOMPARE(preview.pageCount(), 3);

    // Shortcuts only reach a window that is shown and active.
    if (command.startsWith(QLatin1String("Ctrl"))) {
        preview.show();
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        QTest::keySequence(&preview, QKeySequence(command));
    } else {
        preview.findChild<QAction *>(command)->trigger();
    }
    QCOMPARE(log, events);
    QCOMPARE(dialog.dialogs, 1);
    QCOMPARE(dialog.lastPageCount, 3);
    QVERIFY(!fileExistedAtHook);
    // Every logged event except the hook is one page in the PDF.
    QCOMPARE(pdfPageCount(m_pdf), int(events.size()) - 1);
}

// A cancelled dialog must run no hook, print no page and create no file. A second print from the
// same preview must still go through.
void TestReportPrint::cancelledDialogPrintsAndWritesNothing()
{
    fillWaybills(2);
    ScriptedPrintDialog dialog(m_pdf);
    ScriptedPrintDialog::Answer cancel;
    cancel.accept = false;
    dialog.answer(cancel);
    int hooks = 0;
    int pages = 0;
    ReportPreview preview(m_report.get(), [&hooks]() { ++hooks; });
    connect(&preview, &ReportPreview::pagePrinted, this, [&pages]() { ++pages; });
    QVERIFY(preview.start());
    preview.prepareAll();
    preview.printReport();
    QCOMPARE(dialog.dialogs, 1);
    QCOMPARE(hooks, 0);
    QCOMPARE(pages, 0);
    QVERIFY(!QFile::exists(m_pdf));
    // The preview stays usable: a later print goes through.
    preview.printReport();
    QCOMPARE(hooks, 1);
    QCOMPARE(pages, 2);
}

void TestReportPrint::currentPagePrintsWithoutDialogOrHook_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("context menu") << "printCurrentPageAction";
    QTest::newRow("Ctrl+Alt+P") << "Ctrl+Alt+P";
}

// Prints the shown page, here index 1, straight to the default printer, without a dialog and
// without running the hook.
void TestReportPrint::currentPagePrintsWithoutDialogOrHook()
{
    QFETCH(QString, command);
    fillWaybills(3);
    ScriptedPrintDialog dialog(m_pdf);
    int hooks = 0;
    QList<int> printed;
    ReportPreview preview(m_report.get(), [&hooks]() { ++hooks; });
    connect(&preview, &ReportPreview::pagePrinted, this, [&printed](int page) { printed << page; });
    QVERIFY(preview.start());
    preview.prepareAll();
    preview.showPage(1);
    if (command.startsWith(QLatin1String("Ctrl"))) {
        preview.show();
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        QTest::keySequence(&preview, QKeySequence(command));
    } else {
        preview.findChild<QAction *>(command)->trigger();
    }
    QCOMPARE(printed, QList<int>{1});
    QCOMPARE(hooks, 0);
    QCOMPARE(dialog.dialogs, 0);
    QCOMPARE(dialog.defaultPrinter, 1);
    QCOMPARE(pdfPageCount(m_pdf), 1);
}

// With no printer available, printing the current page prints nothing and shows one failure text.
void TestReportPrint::missingPrinterIsReported()
{
    fillWaybills(1);
    ScriptedPrompter prompter;
    ScriptedPrintDialog dialog(m_pdf);
    dialog.hasPrinter = false;
    int pages = 0;
    ReportPreview preview(m_report.get());
    connect(&preview, &ReportPreview::pagePrinted, this, [&pages]() { ++pages; });
    QVERIFY(preview.start());
    preview.prepareAll();
    preview.printCurrentPage();
    QCOMPARE(pages, 0);
    QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Failure),
             QStringList({QStringLiteral("没有可用的打印机。")}));
}

// An exception thrown by the hook is shown as a failure with its message, and both pages are still
// printed.
void TestReportPrint::failingHookIsReportedAndPagesStillPrint()
{
    fillWaybills(2);
    ScriptedPrompter prompter;
    ScriptedPrintDialog dialog(m_pdf);
    ReportPreview preview(m_report.get(), []() { throw std::runtime_error("快递单号写入失败"); });
    QVERIFY(preview.start());
    preview.prepareAll();
    preview.printReport();
    QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Failure),
             QStringList({QStringLiteral("快递单号写入失败")}));
    QCOMPARE(pdfPageCount(m_pdf), 2);
}

// The hook is given to one preview. After that preview is destroyed, another preview of the same
// report object must not run it.
void TestReportPrint::hookBelongsToThePreviewThatOpenedIt()
{
    fillWaybills(1);
    ScriptedPrintDialog dialog(m_pdf);
    int waybillWriteBacks = 0;
    {
        ReportPreview waybillJob(m_report.get(), [&]() { ++waybillWriteBacks; });
        QVERIFY(waybillJob.start());
        waybillJob.prepareAll();
        waybillJob.printReport();
    }
    QCOMPARE(waybillWriteBacks, 1);
    // Another job shows the same report object afterwards, with no hook of its own.
    ReportPreview otherJob(m_report.get());
    QVERIFY(otherJob.start());
    otherJob.prepareAll();
    otherJob.printReport();
    QCOMPARE(dialog.dialogs, 2);
    QCOMPARE(waybillWriteBacks, 1);
    // The second job writes the same PDF path again, so the file holds only its one page.
    QCOMPARE(pdfPageCount(m_pdf), 1);
}

// With 150 waybills, start returns once the first pages are ready while the rest are prepared in
// the background.
void TestReportPrint::firstPagesShowWhileTheRestArePrepared()
{
    fillWaybills(150);
    ScriptedPrintDialog dialog(m_pdf);
    int hooks = 0;
    ReportPreview preview(m_report.get(), [&hooks]() { ++hooks; });
    QVERIFY(preview.start());
    QVERIFY(preview.pageCount() >= 1);
    QVERIFY(!preview.isPrepared());
    QCOMPARE(preview.currentPage(), 0);
    // Printing waits for the whole report.
    preview.printReport();
    QCOMPARE(dialog.dialogs, 0);
    QCOMPARE(hooks, 0);
    QSignalSpy finished(&preview, &ReportPreview::preparationFinished);
    // Waits up to the shared event timeout for the background preparation to finish; afterwards
    // the last page must hold the 150th receiver.
    QVERIFY(finished.wait(TestWaits::eventMs));
    QCOMPARE(preview.pageCount(), 150);
    QCOMPARE(preview.preparedReport().pages.at(149).item(QStringLiteral("receiver"))->text,
             QStringLiteral("收件人150"));
    preview.printReport();
    QCOMPARE(hooks, 1);
}

void TestReportPrint::reportsThatCannotBePreparedAreNotShown_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing template") << "template"
                                      << "报表模板没有找到！";
    QTest::newRow("missing column") << "column"
                                    << "qkdst_s.nosuch";
}

void TestReportPrint::reportsThatCannotBePreparedAreNotShown()
{
    QFETCH(QString, problem);
    QFETCH(QString, message);
    fillWaybills(1);
    ScriptedPrompter prompter;
    if (problem == QLatin1String("template")) {
        // The temporary directory is empty, so this template file does not exist and loading
        // fails.
        QVERIFY(!m_report->load(m_dir->filePath(QStringLiteral("ems.rmf"))));
    } else {
        ReportTemplate layout = m_report->reportTemplate();
        layout.band(ReportBand::Type::MasterData)->items[1].field = QStringLiteral("nosuch");
        m_report->setTemplate(layout);
    }
    int hooks = 0;
    // showReport returns false without running the hook, and shows exactly one failure that
    // contains the expected text.
    QVERIFY(!ReportPreview::showReport(m_report.get(), [&hooks]() { ++hooks; }));
    QCOMPARE(hooks, 0);
    const QStringList failures = prompter.texts(ScriptedPrompter::Shown::Failure);
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().contains(message), qPrintable(failures.first()));
}

// Points are millimetres × 72 / 25.4: 230 mm gives 652 and 127 mm gives 360. Landscape swaps A4's
// width and height.
void TestReportPrint::pdfHasThePageSizeOfTheTemplate_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QSizeF>("sizeMm");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QSizeF>("points");
    QTest::newRow("courier form") << "Custom" << QSizeF(230, 127) << false << QSizeF(652, 360);
    QTest::newRow("A4") << "A4" << QSizeF(210, 297) << false << QSizeF(595, 842);
    QTest::newRow("A4 landscape") << "A4" << QSizeF(210, 297) << true << QSizeF(842, 595);
    QTest::newRow("one third of A4") << "Custom" << QSizeF(210, 99) << false << QSizeF(595, 281);
}

void TestReportPrint::pdfHasThePageSizeOfTheTemplate()
{
    QFETCH(QString, paper);
    QFETCH(QSizeF, sizeMm);
    QFETCH(bool, landscape);
    QFETCH(QSizeF, points);
    fillWaybills(2);
    ReportTemplate layout = m_report->reportTemplate();
    layout.page.paper = paper;
    layout.page.widthMm = sizeMm.width();
    layout.page.heightMm = sizeMm.height();
    layout.page.orientation =
        landscape ? PageSetup::Orientation::Landscape : PageSetup::Orientation::Portrait;
    PreparedReport prepared;
    QString error;
    QVERIFY2(ReportPreparer::prepare(layout, m_data->registry(), &prepared, &error),
             qPrintable(error));
    QVERIFY(ReportRenderer::writePdf(prepared, m_pdf, &error));
    const QList<QSizeF> sizes = pdfPageSizes(m_pdf);
    QCOMPARE(sizes.size(), 2);
    for (const QSizeF &size : sizes) {
        // A tolerance of 1.5 points allows for rounding in the conversion to points.
        QVERIFY2(std::abs(size.width() - points.width()) < 1.5,
                 qPrintable(QString::number(size.width())));
        QVERIFY2(std::abs(size.height() - points.height()) < 1.5,
                 qPrintable(QString::number(size.height())));
    }
}

void TestReportPrint::previewExportsPdf()
{
    fillWaybills(2);
    ScriptedPrompter prompter;
    // The chosen path has no extension, and the export adds ".pdf" to it.
    prompter.answerPath(m_dir->filePath(QStringLiteral("waybills")));
    ReportPreview preview(m_report.get());
    QVERIFY(preview.start());
    preview.prepareAll();
    preview.findChild<QAction *>(QStringLiteral("exportPdfAction"))->trigger();
    const QString file = m_dir->filePath(QStringLiteral("waybills.pdf"));
    QCOMPARE(pdfPageCount(file), 2);
    QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Notice), QStringList({"导出成功！"}));
}

void TestReportPrint::pageSetupPreparesThePagesAgain()
{
    fillWaybills(2);
    ReportPreview preview(m_report.get());
    QVERIFY(preview.start());
    preview.prepareAll();
    // The single-shot timer fires inside the modal dialog's event loop, where it sets a paper
    // height of 100 mm and an X offset of 2 mm before accepting.
    QTimer::singleShot(0, this, []() {
        auto *dialog = qobject_cast<PageSetupDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->findChild<QDoubleSpinBox *>(QStringLiteral("paperHeight"))->setValue(100);
        dialog->findChild<QDoubleSpinBox *>(QStringLiteral("offsetX"))->setValue(2);
        dialog->accept();
    });
    preview.findChild<QAction *>(QStringLiteral("pageSetupAction"))->trigger();
    // The pages are prepared again after page setup, so the full count can be checked.
    preview.prepareAll();
    QCOMPARE(preview.pageCount(), 2);
    const PreparedPage &page = preview.preparedReport().pages.at(0);
    QCOMPARE(page.sizeMm, QSizeF(230, 100));
    // The X offset of 2 mm moves the receiver from the fixture's 22 mm to 24 mm.
    QCOMPARE(page.item(QStringLiteral("receiver"))->rectMm, QRectF(24, 30, 50, 6));
    // The change holds for this report in memory; the template file is left alone.
    QCOMPARE(m_report->reportTemplate().page.heightMm, 100.0);
    Report onDisk;
    QVERIFY(onDisk.load(ReportData::fixture(QStringLiteral("waybill.rmf"))));
    QCOMPARE(onDisk.reportTemplate().page.heightMm, 127.0);
}

void TestReportPrint::offsetMovesWhatIsPainted()
{
    fillWaybills(1);
    ReportTemplate layout = m_report->reportTemplate();
    PreparedReport plain;
    QVERIFY(ReportPreparer::prepare(layout, m_data->registry(), &plain, nullptr));
    layout.page.offsetMm = QPointF(5, 3);
    PreparedReport moved;
    QVERIFY(ReportPreparer::prepare(layout, m_data->registry(), &moved, nullptr));
    const double dpi = 100;
    const QRect before = inkBounds(ReportRenderer::pageImage(plain.pages.first(), dpi));
    const QRect after = inkBounds(ReportRenderer::pageImage(moved.pages.first(), dpi));
    QVERIFY(!before.isEmpty());
    // 5 × 100 / 25.4 ≈ 19.7 pixels across and 3 × 100 / 25.4 ≈ 11.8 pixels down. Up to 1.5 pixels
    // of difference is allowed for rounding, and the ink area must keep its size within 1 pixel.
    const QPointF shift = QPointF(5, 3) * dpi / 25.4;
    QVERIFY2(std::abs(after.left() - before.left() - shift.x()) <= 1.5, "horizontal");
    QVERIFY2(std::abs(after.top() - before.top() - shift.y()) <= 1.5, "vertical");
    QVERIFY(std::abs(after.width() - before.width()) <= 1);
    QVERIFY(std::abs(after.height() - before.height()) <= 1);
}

QTEST_MAIN(TestReportPrint)
#include "test_reportprint.moc"
