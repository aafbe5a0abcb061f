#pragma once

#include <QList>
#include <QString>

#include "printdialogprovider.h"

// Answers the print dialog from a script and prints to a PDF file instead of a printer, so a
// test can press print, choose pages or cancel. Installs itself for its lifetime.
class ScriptedPrintDialog : public PrintDialogProvider {
public:
    enum class Range { All, Current, Pages };
    struct Answer {
        bool accept = true;
        Range range = Range::All;
        int fromPage = 0; // from 1, for Range::Pages
        int toPage = 0;
        int copies = 1;
    };

    explicit ScriptedPrintDialog(const QString &pdfFile);
    ~ScriptedPrintDialog() override;

    // Answers for the next dialogs, in order; when none is left the dialog is accepted for all
    // pages.
    void answer(const Answer &answer) { m_answers << answer; }
    // Whether a default printer exists for printing without a dialog.
    bool hasPrinter = true;

    int dialogs = 0;        // dialogs shown
    int defaultPrinter = 0; // times the default printer was asked for
    int lastPageCount = 0;
    int lastCurrentPage = 0;

    bool exec(QPrinter *printer, int pageCount, int currentPage, QWidget *parent) override;
    bool useDefaultPrinter(QPrinter *printer) override;

private:
    QString m_pdfFile;
    QList<Answer> m_answers;
};
