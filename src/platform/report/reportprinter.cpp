/*
 * Prints a prepared report on a printer chosen through a print dialog provider, or on the default
 * printer without asking. The dialog path sets the printer up from the first page, shows the
 * dialog, runs the caller's hook, works out the page list and copy count, and hands them to
 * ReportRenderer::paintPages. When the output is a PDF file, its text is repaired afterwards so
 * that it matches an exported PDF. Each public call clears the last error text, and only a failed
 * print sets a new one.
 */
#include "reportprinter.h"

#include <QPrinter>

#include "handlerguard.h"
#include "pdftextrepair.h"
#include "printdialogprovider.h"
#include "reportrenderer.h"

namespace {

// Full-page mode with zero margins lets the renderer's coordinates start at the paper's corner.
// Clearing the range with setFromTo(0, 0) means the dialog starts with no page range chosen. Paper
// and orientation come from the first page only.
void prepare(QPrinter *printer, const PreparedReport &report)
{
    printer->setFullPage(true);
    printer->setDocName(QStringLiteral("Kestrow"));
    printer->setFromTo(0, 0);
    if (!report.pages.isEmpty()) {
        const QSizeF size = report.pages.first().sizeMm;
        const bool landscape = size.width() > size.height();
        printer->setPageSize(QPageSize(landscape ? size.transposed() : size, QPageSize::Millimeter,
                                       QString(), QPageSize::FuzzyOrientationMatch));
        printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        printer->setPageMargins(QMarginsF(), QPageLayout::Millimeter);
    }
}

// Turns the dialog's choice into 0-based page indexes. From and to in the printer count from 1;
// for example, pages 2 to 9 of a 5-page report give indexes 1 to 4, and a to of 0 means up to the
// last page. Selection prints everything, the same as AllPages.
QList<int> chosenPages(const QPrinter &printer, int pageCount, int currentPage)
{
    QList<int> pages;
    switch (printer.printRange()) {
    case QPrinter::CurrentPage:
        pages << currentPage;
        break;
    case QPrinter::PageRange: {
        const int from = std::max(1, printer.fromPage());
        const int to = printer.toPage() > 0 ? std::min(pageCount, printer.toPage()) : pageCount;
        for (int page = from; page <= to; ++page)
            pages << page - 1;
        break;
    }
    case QPrinter::AllPages:
    case QPrinter::Selection:
        for (int page = 0; page < pageCount; ++page)
            pages << page;
        break;
    }
    return pages;
}

// A PDF printed to a file gets the same searchable text as an exported one.
bool mendPdfText(const QPrinter &printer, QString *error)
{
    // Only PDF output that goes to a named file is repaired. Every other output counts as a
    // success.
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return true;
    return PdfTextRepair::repairFile(printer.outputFileName(), error);
}

} // namespace

// Without a provider, the shared instance is used, so m_provider is never null.
ReportPrinter::ReportPrinter(PrintDialogProvider *provider, QObject *parent)
    : QObject(parent), m_provider(provider ? provider : &PrintDialogProvider::instance())
{
}

ReportPrinter::Outcome ReportPrinter::print(const PreparedReport &report, int currentPage,
                                            const std::function<void()> &hook, QWidget *parent)
{
    m_error.clear();
    // An empty report returns Cancelled without showing the dialog or running the hook.
    if (report.pages.isEmpty())
        return Outcome::Cancelled;
    QPrinter printer(QPrinter::HighResolution);
    prepare(&printer, report);
    // The dialog is given a 1-based current page, while currentPage counts from 0.
    if (!m_provider->exec(&printer, report.pageCount(), currentPage + 1, parent))
        return Outcome::Cancelled;
    if (hook) {
        // The hook reports its own failures; the pages print all the same.
        guarded(hook);
        Q_EMIT hookRun();
    }
    // Printers that make copies themselves are told the count; otherwise pages repeat.
    const bool deviceCopies = printer.supportsMultipleCopies();
    // For example, 3 copies on a device that cannot copy, collated, over 2 pages paints
    // 0,1,0,1,0,1. A device that makes its own copies is painted once.
    const int copies = deviceCopies ? 1 : printer.copyCount();
    const QList<int> pages = chosenPages(printer, report.pageCount(), currentPage);
    if (!ReportRenderer::paintPages(&printer, report, pages, copies, printer.collateCopies(),
                                    [this](int page) { Q_EMIT pagePrinted(page); })) {
        // When the job goes to a file, the message names the file rather than the printer.
        m_error = QStringLiteral("打印失败：无法在打印机“%1”上打印。")
                      .arg(printer.outputFileName().isEmpty() ? printer.printerName()
                                                              : printer.outputFileName());
        return Outcome::Failed;
    }
    if (!mendPdfText(printer, &m_error))
        return Outcome::Failed;
    return Outcome::Printed;
}

ReportPrinter::Outcome ReportPrinter::printCurrentPage(const PreparedReport &report,
                                                       int currentPage)
{
    m_error.clear();
    // An index outside the report returns Cancelled before any printer is looked up.
    if (currentPage < 0 || currentPage >= report.pageCount())
        return Outcome::Cancelled;
    QPrinter printer(QPrinter::HighResolution);
    if (!m_provider->useDefaultPrinter(&printer)) {
        m_error = QStringLiteral("没有可用的打印机。");
        return Outcome::NoPrinter;
    }
    prepare(&printer, report);
    // A copy count of 1 stops a copy count left on the default printer from multiplying the page.
    printer.setCopyCount(1);
    if (!ReportRenderer::paintPages(&printer, report, {currentPage}, 1, true,
                                    [this](int page) { Q_EMIT pagePrinted(page); })) {
        m_error = QStringLiteral("打印失败：无法在打印机“%1”上打印。").arg(printer.printerName());
        return Outcome::Failed;
    }
    if (!mendPdfText(printer, &m_error))
        return Outcome::Failed;
    return Outcome::Printed;
}
