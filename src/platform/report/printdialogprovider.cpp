/*
 * Holds one process-wide print dialog provider and supplies a Qt-based default. instance returns
 * the provider set through install, or else a function-static QtPrintDialogProvider. That default
 * runs a QPrintDialog over the given printer, or points the printer at the system's default
 * printer, falling back to the first available one.
 */
#include "printdialogprovider.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {
PrintDialogProvider *installed = nullptr;
} // namespace

PrintDialogProvider &PrintDialogProvider::instance()
{
    // Built on the first call and kept until exit. It is returned whenever nothing is installed,
    // including after install(nullptr).
    static QtPrintDialogProvider qtDialog;
    return installed ? *installed : qtDialog;
}

void PrintDialogProvider::install(PrintDialogProvider *provider)
{
    installed = provider;
}

bool QtPrintDialogProvider::exec(QPrinter *printer, int pageCount, int currentPage, QWidget *parent)
{
    // The dialog offers the current-page choice, but the current page number is not passed to it.
    Q_UNUSED(currentPage)
    QPrintDialog dialog(printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintCurrentPage |
                      QAbstractPrintDialog::PrintCollateCopies |
                      QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintToFile);
    // The range is at least 1..1, so a 0-page report still gives the dialog a valid range; 5 pages
    // give 1..5, all chosen at first.
    dialog.setMinMax(1, std::max(1, pageCount));
    dialog.setFromTo(1, std::max(1, pageCount));
    return dialog.exec() == QDialog::Accepted;
}

bool QtPrintDialogProvider::useDefaultPrinter(QPrinter *printer)
{
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
        if (printers.isEmpty())
            return false;
        // With no default printer, the first printer the system lists is used.
        info = printers.first();
    }
    // Native format sends output to the printer itself rather than to a file, even if the printer
    // was set to file output before.
    printer->setOutputFormat(QPrinter::NativeFormat);
    printer->setPrinterName(info.printerName());
    return true;
}
