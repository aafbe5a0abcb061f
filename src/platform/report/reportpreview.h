#pragma once

#include <functional>
#include <memory>

#include <QDialog>

#include "preparedreport.h"

class PageView;
class PrintDialogProvider;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QTimer;
class Report;
class ReportPreparer;

// The modal print preview of a report. Pages are prepared a few records at a time while the
// window is already showing the first page. "打印" (toolbar, Ctrl+P, "Print..." in the page's
// context menu) asks the print dialog and, once it is confirmed, runs the print hook of the job
// that opened the preview before any page is painted; "Print Current Page" (context menu,
// Ctrl+Alt+P) prints the page on screen once, without dialog and without hook.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    enum class ZoomMode { WholePage, PageWidth, Percent };

    // The hook belongs to this preview only; a report shown by another job runs its own.
    explicit ReportPreview(Report *report, std::function<void()> printHook = {},
                           QWidget *parent = nullptr);
    ~ReportPreview() override;

    // Shows the preview of a loaded report modally; a report that is not loaded or cannot be
    // prepared is reported in the failure box instead. False when no preview was shown.
    static bool showReport(Report *report, const std::function<void()> &printHook,
                           QWidget *parent = nullptr);

    // Checks the report and begins preparing its pages; false, after telling the user why,
    // when it cannot be shown.
    bool start();
    int exec() override;
    // Prepares every remaining page at once.
    void prepareAll();
    bool isPrepared() const;

    const PreparedReport &preparedReport() const;
    int pageCount() const;
    int currentPage() const;
    void showPage(int page);

    void setZoomMode(ZoomMode mode, double percent = 100);
    double pixelsPerMm() const;

    // Commands of the window.
    void printReport();
    void printCurrentPage();
    bool findNext(const QString &text);
    void editPageSetup();
    void exportPdf();

    // Replaces the installed print dialog provider for this preview (not owned).
    void setPrintDialogProvider(PrintDialogProvider *provider);

Q_SIGNALS:
    void hookRun();
    void pagePrinted(int page);
    void preparationFinished(int pageCount);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QAction *addCommand(const QString &name, const QString &text, const QKeySequence &key,
                        const std::function<void()> &command);
    void buildWindow();
    bool beginPreparing();
    void prepareSome();
    void finishPreparing();
    void applyZoom();
    void zoomStep(int step);
    void zoomChosen();
    void updateState();
    const PreparedReport &pages() const;

    Report *m_report;
    std::function<void()> m_printHook;
    PrintDialogProvider *m_provider = nullptr;
    std::unique_ptr<ReportPreparer> m_preparer;
    PreparedReport m_prepared;
    bool m_done = false;
    bool m_busy = false;
    QTimer *m_timer;
    int m_page = 0;
    int m_foundItem = -1;
    ZoomMode m_zoomMode = ZoomMode::WholePage;
    double m_percent = 100;

    PageView *m_view;
    QScrollArea *m_scroll;
    QSpinBox *m_pageSpin;
    QLabel *m_pageTotal;
    QComboBox *m_zoom;
    QLineEdit *m_find;
    QLabel *m_status;
    QAction *m_print;
    QAction *m_printDialog;
    QAction *m_printCurrent;
    QAction *m_export;
    QAction *m_pageSetup;
    QAction *m_first;
    QAction *m_prior;
    QAction *m_next;
    QAction *m_last;
};
