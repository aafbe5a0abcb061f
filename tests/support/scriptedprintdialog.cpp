/*
 * Stands in for the print dialog. The constructor installs the object as the provider and the
 * destructor uninstalls it. Each exec call takes the next scripted answer and points the printer
 * at the PDF file. Counters and the last page numbers record what the code under test asked for.
 */
#include "scriptedprintdialog.h"

#include <QPrinter>

ScriptedPrintDialog::ScriptedPrintDialog(const QString &pdfFile) : m_pdfFile(pdfFile)
{
    PrintDialogProvider::install(this);
}

ScriptedPrintDialog::~ScriptedPrintDialog()
{
    PrintDialogProvider::install(nullptr);
}

bool ScriptedPrintDialog::exec(QPrinter *printer, int pageCount, int currentPage, QWidget *)
{
    ++dialogs;
    lastPageCount = pageCount;
    lastCurrentPage = currentPage;
    // With the script used up, a default Answer is used: accepted, all pages, one copy.
    const Answer answer = m_answers.isEmpty() ? Answer() : m_answers.takeFirst();
    if (!answer.accept)
        return false;
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(m_pdfFile);
    printer->setCopyCount(answer.copies);
    switch (answer.range) {
    case Range::All:
        printer->setPrintRange(QPrinter::AllPages);
        break;
    case Range::Current:
        printer->setPrintRange(QPrinter::CurrentPage);
        break;
    case Range::Pages:
        printer->setPrintRange(QPrinter::PageRange);
        printer->setFromTo(answer.fromPage, answer.toPage);
        break;
    }
    return true;
}

bool ScriptedPrintDialog::useDefaultPrinter(QPrinter *printer)
{
    ++defaultPrinter;
    // Without a default printer the printer is left untouched and the caller gets false.
    if (!hasPrinter)
        return false;
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(m_pdfFile);
    return true;
}
