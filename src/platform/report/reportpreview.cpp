/*
 * Shows a prepared report in a dialog with page navigation, zoom, text search, page setup,
 * printing and PDF export. Opening builds a ReportPreparer, runs one step at once, then lets a
 * zero-interval timer run further steps so early pages appear while later ones are still being
 * made. While the preparer exists, pages() and pageCount() read its partial result, and the page
 * view points into it. When the preparer finishes, its result moves into m_prepared, the view is
 * pointed at that copy, and only then do printing and export become available. Changing the page
 * setup discards the current work and starts preparation over.
 */
#include "reportpreview.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

#include "pagesetupdialog.h"
#include "pageview.h"
#include "printdialogprovider.h"
#include "prompter.h"
#include "report.h"
#include "reportpreparer.h"
#include "reportprinter.h"
#include "reportrenderer.h"

namespace {

// A small printer for the print button; the style has none.
QIcon printerIcon()
{
    // Draws the icon by hand on a transparent 32×32 pixmap: paper feed, printer body, then output
    // sheet with two text lines.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x2b, 0x3a, 0x4f), 2));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(9, 3, 14, 9));
    painter.setBrush(QColor(0x5d, 0x7f, 0xb0));
    painter.drawRoundedRect(QRectF(3, 11, 26, 12), 3, 3);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(9, 19, 14, 10));
    painter.setPen(QPen(QColor(0x2b, 0x3a, 0x4f), 1.5));
    painter.drawLine(QPointF(12, 23), QPointF(20, 23));
    painter.drawLine(QPointF(12, 26), QPointF(18, 26));
    return QIcon(pixmap);
}

// Fixed zoom percentages, in ascending order; the combo box lists them and zoomStep walks them in
// both directions.
const double ZoomSteps[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};

// Master records prepared between two looks at the event queue.
constexpr int RecordsPerStep = 20;

} // namespace

// The timer is a child of the dialog, so it stops existing with it. A zero interval fires each
// time the event queue is idle, so preparation runs between repaints and input.
ReportPreview::ReportPreview(Report *report, std::function<void()> printHook, QWidget *parent)
    : QDialog(parent), m_report(report), m_printHook(std::move(printHook))
{
    setObjectName(QStringLiteral("ReportPreview"));
    m_timer = new QTimer(this);
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, [this]() { prepareSome(); });
    buildWindow();
}

ReportPreview::~ReportPreview() = default;

bool ReportPreview::showReport(Report *report, const std::function<void()> &printHook,
                               QWidget *parent)
{
    // start() runs before the window is shown, so a missing template or dataset is reported and
    // false is returned without an empty dialog appearing. QDialog::exec is called directly
    // because start has already run.
    ReportPreview preview(report, printHook, parent);
    if (!preview.start())
        return false;
    preview.QDialog::exec();
    return true;
}

QAction *ReportPreview::addCommand(const QString &name, const QString &text,
                                   const QKeySequence &key, const std::function<void()> &command)
{
    // Each action is added to the dialog with a window-wide shortcut, so its key works anywhere in
    // the window. This includes actions that appear only in the page view's context menu.
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    connect(action, &QAction::triggered, this, [command]() { command(); });
    addAction(action);
    return action;
}

void ReportPreview::buildWindow()
{
    QString title = QStringLiteral("打印预览");
    if (m_report) {
        const QString name = !m_report->reportTemplate().title.isEmpty()
                                 ? m_report->reportTemplate().title
                                 : QFileInfo(m_report->fileName()).completeBaseName();
        if (!name.isEmpty())
            title += QStringLiteral(" - ") + name;
    }
    setWindowTitle(title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);

    // The plain and dialog print commands both call printReport; only the first carries the Ctrl+P
    // shortcut and sits on the toolbar.
    m_print = addCommand(QStringLiteral("printAction"), QStringLiteral("打印"),
                         QKeySequence(Qt::CTRL | Qt::Key_P), [this]() { printReport(); });
    m_print->setToolTip(QStringLiteral("选择打印机和页码后打印（Ctrl+P）"));
    m_print->setIcon(printerIcon());
    m_printDialog = addCommand(QStringLiteral("printDialogAction"), QStringLiteral("Print..."), {},
                               [this]() { printReport(); });
    m_printCurrent =
        addCommand(QStringLiteral("printCurrentPageAction"), QStringLiteral("Print Current Page"),
                   QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P), [this]() { printCurrentPage(); });
    m_export = addCommand(QStringLiteral("exportPdfAction"), QStringLiteral("保存为PDF"),
                          QKeySequence(Qt::CTRL | Qt::Key_S), [this]() { exportPdf(); });
    m_export->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_pageSetup = addCommand(QStringLiteral("pageSetupAction"), QStringLiteral("页面设置"), {},
                             [this]() { editPageSetup(); });
    m_first = addCommand(QStringLiteral("firstPageAction"), QStringLiteral("首页"),
                         QKeySequence(Qt::Key_Home), [this]() { showPage(0); });
    m_prior = addCommand(QStringLiteral("priorPageAction"), QStringLiteral("上一页"),
                         QKeySequence(Qt::Key_PageUp), [this]() { showPage(m_page - 1); });
    m_next = addCommand(QStringLiteral("nextPageAction"), QStringLiteral("下一页"),
                        QKeySequence(Qt::Key_PageDown), [this]() { showPage(m_page + 1); });
    m_last = addCommand(QStringLiteral("lastPageAction"), QStringLiteral("末页"),
                        QKeySequence(Qt::Key_End), [this]() { showPage(pageCount() - 1); });
    m_first->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    m_prior->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    m_next->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    m_last->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    auto *zoomIn = addCommand(QStringLiteral("zoomInAction"), QStringLiteral("放大"),
                              QKeySequence::ZoomIn, [this]() { zoomStep(1); });
    auto *zoomOut = addCommand(QStringLiteral("zoomOutAction"), QStringLiteral("缩小"),
                               QKeySequence::ZoomOut, [this]() { zoomStep(-1); });
    auto *close = addCommand(QStringLiteral("closeAction"), QStringLiteral("退出"), {},
                             [this]() { reject(); });

    // The spin box counts from 1 while m_page counts from 0. Its range grows in updateState as
    // more pages are completed.
    m_pageSpin = new QSpinBox;
    m_pageSpin->setObjectName(QStringLiteral("pageSpin"));
    m_pageSpin->setRange(1, 1);
    m_pageSpin->setAlignment(Qt::AlignRight);
    m_pageSpin->setMinimumWidth(60);
    m_pageSpin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    connect(m_pageSpin, &QSpinBox::valueChanged, this, [this](int value) { showPage(value - 1); });
    m_pageTotal = new QLabel(QStringLiteral(" / 1 "));

    m_zoom = new QComboBox;
    m_zoom->setObjectName(QStringLiteral("zoomCombo"));
    // Negative item data marks the two fitted modes: -1 fits the whole page and -2 fits the page
    // width. Every other item stores its percentage, which zoomChosen decodes.
    m_zoom->addItem(QStringLiteral("整页"), -1);
    m_zoom->addItem(QStringLiteral("页宽"), -2);
    for (double percent : ZoomSteps)
        m_zoom->addItem(QString::number(percent) + QLatin1Char('%'), percent);
    connect(m_zoom, &QComboBox::activated, this, [this]() { zoomChosen(); });

    m_find = new QLineEdit;
    m_find->setObjectName(QStringLiteral("findEdit"));
    m_find->setPlaceholderText(QStringLiteral("查找内容"));
    m_find->setClearButtonEnabled(true);
    m_find->setMaximumWidth(180);
    auto *find = addCommand(QStringLiteral("findAction"), QStringLiteral("查找"),
                            QKeySequence::FindNext, [this]() { findNext(m_find->text()); });
    connect(m_find, &QLineEdit::returnPressed, find, &QAction::trigger);

    auto *bar = new QToolBar;
    bar->setObjectName(QStringLiteral("previewToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
    bar->addAction(m_print);
    if (QWidget *button = bar->widgetForAction(m_print)) {
        QFont bold = button->font();
        bold.setBold(true);
        button->setFont(bold);
    }
    bar->addAction(m_export);
    bar->addAction(m_pageSetup);
    bar->addSeparator();
    bar->addAction(m_first);
    bar->addAction(m_prior);
    bar->addWidget(m_pageSpin);
    bar->addWidget(m_pageTotal);
    bar->addAction(m_next);
    bar->addAction(m_last);
    bar->addSeparator();
    bar->addAction(zoomOut);
    bar->addWidget(m_zoom);
    bar->addAction(zoomIn);
    bar->addSeparator();
    bar->addWidget(m_find);
    bar->addAction(find);
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    bar->addAction(close);

    m_view = new PageView;
    connect(m_view, &PageView::zoomStep, this, [this](int step) { zoomStep(step); });
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_view->addAction(m_printDialog);
    m_view->addAction(m_printCurrent);
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    m_view->addAction(separator);
    m_view->addAction(zoomIn);
    m_view->addAction(zoomOut);

    // The scroll area does not resize the view, because applyZoom sets the view's size from the
    // scale and the viewport.
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("pageScroll"));
    m_scroll->setWidget(m_view);
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: #8a96a6; }"));

    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setContentsMargins(8, 3, 8, 3);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_status);

    if (const QScreen *screen = this->screen()) {
        const QSize available = screen->availableSize();
        // The window starts at nine tenths of the available screen, capped at 1100×820. For
        // example, a 1280×720 area gives 1100×648.
        resize(std::min(1100, available.width() * 9 / 10),
               std::min(820, available.height() * 9 / 10));
    } else {
        resize(1000, 760);
    }
    // Index 0 is the whole-page entry; updateState runs here with no preparer yet, so the counts
    // read from the empty m_prepared.
    m_zoom->setCurrentIndex(0);
    updateState();
}

void ReportPreview::setPrintDialogProvider(PrintDialogProvider *provider)
{
    m_provider = provider;
}

bool ReportPreview::start()
{
    // Calling this again after preparation has begun or finished does nothing, so showReport
    // followed by exec does not prepare twice.
    if (m_preparer || m_done)
        return true;
    if (!m_report || !m_report->isLoaded()) {
        const QString text = m_report ? m_report->lastError().text() : QString();
        Prompter::instance().failure(text.isEmpty() ? QStringLiteral("报表模板没有找到！") : text);
        return false;
    }
    return beginPreparing();
}

bool ReportPreview::beginPreparing()
{
    m_done = false;
    // Clears any earlier result, so pages() cannot return pages from a previous page setup.
    m_prepared = PreparedReport();
    m_preparer =
        std::make_unique<ReportPreparer>(m_report->reportTemplate(), m_report->dataRegistry());
    if (!m_preparer->start()) {
        Prompter::instance().failure(QStringLiteral("报表无法生成：\n") + m_preparer->errorText());
        m_preparer.reset();
        return false;
    }
    // The view reads the preparer's live result until finishPreparing points it at m_prepared.
    m_view->setReport(&m_preparer->result());
    m_view->setPageCountKnown(false);
    m_page = 0;
    m_foundItem = -1;
    // One step runs synchronously, so the first pages exist before the dialog is shown. The timer
    // starts only when that step left work undone.
    prepareSome();
    if (!m_done)
        m_timer->start();
    return true;
}

int ReportPreview::exec()
{
    if (!start())
        return QDialog::Rejected;
    return QDialog::exec();
}

void ReportPreview::prepareSome()
{
    if (!m_preparer)
        return;
    // Each timer tick prepares up to RecordsPerStep master records. A false return means nothing
    // remains, so the result is taken over.
    const bool more = m_preparer->step(RecordsPerStep);
    if (!more) {
        finishPreparing();
        return;
    }
    updateState();
}

// Runs the remaining steps without the event loop; the loop ends because finishPreparing clears
// m_preparer and sets m_done.
void ReportPreview::prepareAll()
{
    while (m_preparer && !m_done)
        prepareSome();
}

void ReportPreview::finishPreparing()
{
    m_timer->stop();
    // The result is moved out before the preparer is destroyed. The view is then pointed at
    // m_prepared, because its old pointer referred into the preparer.
    m_prepared = m_preparer->takeResult();
    m_preparer.reset();
    m_done = true;
    m_view->setReport(&m_prepared);
    m_view->setPageCountKnown(true);
    // Keeps the page the user was on when it still exists. If the finished report has no pages,
    // showPage returns early.
    showPage(std::min(m_page, pageCount() - 1));
    updateState();
    Q_EMIT preparationFinished(pageCount());
}

bool ReportPreview::isPrepared() const
{
    return m_done;
}

const PreparedReport &ReportPreview::pages() const
{
    // Returns the preparer's partial result while work is running, and the owned copy afterwards.
    return m_preparer ? m_preparer->result() : m_prepared;
}

const PreparedReport &ReportPreview::preparedReport() const
{
    return pages();
}

int ReportPreview::pageCount() const
{
    // While preparing, only finished pages are shown.
    return m_preparer ? m_preparer->completedPageCount() : m_prepared.pageCount();
}

int ReportPreview::currentPage() const
{
    return m_page;
}

void ReportPreview::showPage(int page)
{
    // With no pages, m_page stays as it was. Otherwise the request is clamped, so Home, End,
    // PageUp and PageDown at the edges cannot go out of range; for example, -1 becomes 0.
    const int count = pageCount();
    if (count == 0)
        return;
    page = std::clamp(page, 0, count - 1);
    // The view's own page is compared too, because after a new report is set it may show a
    // different page than m_page.
    const bool changed = page != m_page || m_view->page() != page;
    m_page = page;
    if (changed) {
        // A page change drops the last search hit and scrolls back to the top. Zoom is applied
        // again because pages may differ in size.
        m_foundItem = -1;
        m_view->setPage(page);
        m_scroll->verticalScrollBar()->setValue(0);
    }
    applyZoom();
    updateState();
}

void ReportPreview::updateState()
{
    const int count = pageCount();
    const bool hasPages = count > 0;
    {
        // Blocking signals stops setValue from emitting valueChanged, which would call showPage
        // and come back here.
        const QSignalBlocker block(m_pageSpin);
        m_pageSpin->setRange(1, std::max(1, count));
        m_pageSpin->setValue(m_page + 1);
    }
    // The ellipsis after the total marks a count that can still grow.
    m_pageTotal->setText(m_done ? QStringLiteral(" / %1 ").arg(count)
                                : QStringLiteral(" / %1… ").arg(count));
    m_first->setEnabled(hasPages && m_page > 0);
    m_prior->setEnabled(hasPages && m_page > 0);
    m_next->setEnabled(hasPages && m_page + 1 < count);
    m_last->setEnabled(hasPages && m_page + 1 < count);
    // Printing waits for every page: the print command works on the whole report.
    m_print->setEnabled(m_done && hasPages);
    m_printDialog->setEnabled(m_done && hasPages);
    m_printCurrent->setEnabled(m_done && hasPages);
    m_export->setEnabled(m_done && hasPages);
    if (!m_done) {
        m_status->setText(QStringLiteral("正在生成页面……已完成 %1 页").arg(count));
    } else {
        QString text = QStringLiteral("第 %1 页，共 %2 页").arg(m_page + 1).arg(count);
        if (hasPages) {
            // m_page is valid here, because finishPreparing clamped it to the finished page count
            // before this ran.
            const QSizeF size = m_prepared.pages.at(m_page).sizeMm;
            text += QStringLiteral("    纸张 %1 × %2 毫米").arg(size.width()).arg(size.height());
        }
        m_status->setText(text);
    }
    if (m_view->page() != m_page && m_page < count)
        m_view->setPage(m_page);
}

double ReportPreview::pixelsPerMm() const
{
    return m_view->pixelsPerMm();
}

void ReportPreview::setZoomMode(ZoomMode mode, double percent)
{
    m_zoomMode = mode;
    m_percent = percent;
    // Maps the mode to a combo entry: 0 for whole page, 1 for page width, or the entry whose data
    // equals the percentage. findData gives -1 when the percentage is not in the list.
    int index = 0;
    if (mode == ZoomMode::PageWidth)
        index = 1;
    else if (mode == ZoomMode::Percent)
        index = m_zoom->findData(percent);
    if (index < 0) {
        m_zoom->setEditText(QString::number(percent) + QLatin1Char('%'));
    } else {
        m_zoom->setCurrentIndex(index);
    }
    applyZoom();
}

void ReportPreview::zoomChosen()
{
    const double data = m_zoom->currentData().toDouble();
    if (data == -1)
        setZoomMode(ZoomMode::WholePage);
    else if (data == -2)
        setZoomMode(ZoomMode::PageWidth);
    else
        setZoomMode(ZoomMode::Percent, data);
}

void ReportPreview::zoomStep(int step)
{
    // Converts the current scale to a percentage of true size on screen. At 96 logical dpi, 100%
    // is about 3.78 pixels per millimetre.
    const double current = pixelsPerMm() / (logicalDpiX() / 25.4) * 100;
    double next = current;
    if (step > 0) {
        for (double percent : ZoomSteps) {
            // The one-percent margin keeps rounding from choosing the step already shown. From a
            // fitted 63%, zooming in gives 75% and zooming out gives 50%. Past either end of the
            // list, the current value is kept.
            if (percent > current + 1) {
                next = percent;
                break;
            }
        }
    } else {
        for (auto it = std::rbegin(ZoomSteps); it != std::rend(ZoomSteps); ++it) {
            if (*it < current - 1) {
                next = *it;
                break;
            }
        }
    }
    setZoomMode(ZoomMode::Percent, next);
}

void ReportPreview::applyZoom()
{
    const double screenPerMm = logicalDpiX() / 25.4;
    // A4 size in millimetres is the fallback when no page exists yet.
    QSizeF page(210, 297);
    if (pageCount() > 0)
        page = pages().pages.at(std::min(m_page, pageCount() - 1)).sizeMm;
    // The desk margin is removed on both sides to leave the room the page may fill.
    const QSize room = m_scroll->viewport()->size() - QSize(2 * PageView::Desk, 2 * PageView::Desk);
    double perMm = screenPerMm * m_percent / 100;
    // Whole page takes the smaller of the two ratios. For a 1000×700 room and an A4 page, these
    // are 4.76 and 2.36, so 2.36 pixels per millimetre is used.
    if (m_zoomMode == ZoomMode::WholePage)
        perMm = std::min(room.width() / page.width(), room.height() / page.height());
    else if (m_zoomMode == ZoomMode::PageWidth)
        perMm = (room.width() - m_scroll->verticalScrollBar()->sizeHint().width()) / page.width();
    // The 0.2 floor keeps the scale positive when the viewport is smaller than the desk margins.
    m_view->setPixelsPerMm(std::max(0.2, perMm));
    // The desk fills the visible area when the page is smaller than it.
    const QSize hint = m_view->sizeHint();
    m_view->resize(std::max(hint.width(), m_scroll->viewport()->width()),
                   std::max(hint.height(), m_scroll->viewport()->height()));
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The fitted modes depend on the viewport size, so every resize recomputes the scale.
    applyZoom();
}

void ReportPreview::keyPressEvent(QKeyEvent *event)
{
    // Enter in the find box finds; it never closes the preview.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter and Return are swallowed here, while other keys, including Escape, still reach
        // QDialog.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ReportPreview::printReport()
{
    if (!m_done || m_busy || m_prepared.pages.isEmpty())
        return;
    // m_busy keeps a second print or a page setup from starting while this print runs. The printer
    // object is local, so its connections end with this call.
    m_busy = true;
    ReportPrinter printer(m_provider);
    connect(&printer, &ReportPrinter::hookRun, this, &ReportPreview::hookRun);
    connect(&printer, &ReportPrinter::pagePrinted, this, &ReportPreview::pagePrinted);
    // The current page is passed along, together with the hook given at construction.
    const ReportPrinter::Outcome outcome = printer.print(m_prepared, m_page, m_printHook, this);
    m_busy = false;
    if (outcome == ReportPrinter::Outcome::Failed)
        Prompter::instance().failure(printer.errorText());
}

void ReportPreview::printCurrentPage()
{
    if (!m_done || m_busy || m_prepared.pages.isEmpty())
        return;
    m_busy = true;
    ReportPrinter printer(m_provider);
    connect(&printer, &ReportPrinter::pagePrinted, this, &ReportPreview::pagePrinted);
    const ReportPrinter::Outcome outcome = printer.printCurrentPage(m_prepared, m_page);
    m_busy = false;
    // Unlike printReport, this path also reports the no-printer outcome as a failure.
    if (outcome == ReportPrinter::Outcome::Failed || outcome == ReportPrinter::Outcome::NoPrinter)
        Prompter::instance().failure(printer.errorText());
}

bool ReportPreview::findNext(const QString &text)
{
    if (text.isEmpty())
        return false;
    // The search starts from the current page and the last hit, so repeated finds move forward.
    // find writes the new position back into page and item.
    int page = m_page;
    int item = m_foundItem;
    if (!pages().find(text, &page, &item)) {
        Prompter::instance().notice(QStringLiteral("查找"),
                                    QStringLiteral("没有找到“%1”。").arg(text));
        return false;
    }
    // A hit on a page that is not yet complete is not shown.
    if (page >= pageCount())
        return false;
    showPage(page);
    m_foundItem = item;
    m_view->setHighlighted(item);
    const QRectF rect = pages().pages.at(page).items.at(item).rectMm;
    // Converts the item's centre from millimetres to view pixels, adding the desk offset, and
    // keeps 80 pixels of margin around it.
    m_scroll->ensureVisible(int(PageView::Desk + rect.center().x() * pixelsPerMm()),
                            int(PageView::Desk + rect.center().y() * pixelsPerMm()), 80, 80);
    return true;
}

void ReportPreview::editPageSetup()
{
    if (!m_report || m_busy)
        return;
    PageSetupDialog dialog(m_report->reportTemplate().page, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The edited page setup is stored back in the report, and then all preparation starts again.
    // The timer is stopped and the view cleared first, because the old preparer and its pages are
    // destroyed.
    ReportTemplate layout = m_report->reportTemplate();
    layout.page = dialog.pageSetup();
    m_report->setTemplate(layout);
    m_timer->stop();
    m_preparer.reset();
    m_view->setReport(nullptr);
    beginPreparing();
}

void ReportPreview::exportPdf()
{
    if (!m_done || m_prepared.pages.isEmpty())
        return;
    QString suggestion = QStringLiteral("报表.pdf");
    if (m_report && !m_report->fileName().isEmpty())
        suggestion = QFileInfo(m_report->fileName()).completeBaseName() + QStringLiteral(".pdf");
    QString fileName = Prompter::instance().saveFileName(QStringLiteral("保存为PDF"), suggestion,
                                                         QStringLiteral("PDF 文件 (*.pdf)"));
    if (fileName.isEmpty())
        return;
    // The extension check ignores case, so a name ending in ".PDF" is kept as it is.
    if (!fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".pdf");
    QString error;
    if (!ReportRenderer::writePdf(m_prepared, fileName, &error)) {
        Prompter::instance().failure(error);
        return;
    }
    Prompter::instance().notice(QStringLiteral("提示"), QStringLiteral("导出成功！"));
}
