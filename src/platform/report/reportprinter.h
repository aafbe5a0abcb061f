#pragma once

#include <functional>

#include <QObject>
#include <QString>

#include "preparedreport.h"

class PrintDialogProvider;
class QWidget;

// The print command of the preview. Printing with the dialog runs the job's write-back hook
// once after the dialog is confirmed and before any page is painted, whatever pages and
// copies were chosen; a cancelled dialog prints and writes nothing. Printing the current page
// asks nothing and runs no hook.
class ReportPrinter : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Printed, Cancelled, NoPrinter, Failed };

    // Uses the installed print dialog provider when none is given.
    explicit ReportPrinter(PrintDialogProvider *provider = nullptr, QObject *parent = nullptr);

    // currentPage counts from 0.
    Outcome print(const PreparedReport &report, int currentPage, const std::function<void()> &hook,
                  QWidget *parent = nullptr);
    Outcome printCurrentPage(const PreparedReport &report, int currentPage);

    QString errorText() const { return m_error; }

Q_SIGNALS:
    void hookRun();
    void pagePrinted(int page);

private:
    PrintDialogProvider *m_provider;
    QString m_error;
};
