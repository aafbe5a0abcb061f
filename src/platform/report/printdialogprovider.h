#pragma once

class QPrinter;
class QWidget;

// The print dialog as a seam: the preview asks it for printer, copies and pages, and for the
// printer to use when printing without a dialog. Tests install a scripted provider.
class PrintDialogProvider {
public:
    virtual ~PrintDialogProvider() = default;

    // Lets the user choose printer, copies and pages (all, the current page or a range of
    // 1..pageCount) for the printer; true when confirmed.
    virtual bool exec(QPrinter *printer, int pageCount, int currentPage, QWidget *parent) = 0;
    // Points the printer at the default printer; false when there is no printer at all.
    virtual bool useDefaultPrinter(QPrinter *printer) = 0;

    // The provider in use: the Qt print dialog unless one was installed.
    static PrintDialogProvider &instance();
    // Installs a provider (tests); nullptr restores the Qt print dialog. Not owned.
    static void install(PrintDialogProvider *provider);
};

// Qt's own print dialog and the system's printers.
class QtPrintDialogProvider : public PrintDialogProvider {
public:
    bool exec(QPrinter *printer, int pageCount, int currentPage, QWidget *parent) override;
    bool useDefaultPrinter(QPrinter *printer) override;
};
