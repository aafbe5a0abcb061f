/*
 * Builds the capture page from the control table, lays it out as a button row, a paging row and
 * the browser tabs, and turns control events into calls on the four login and capture objects it
 * owns. Those objects get the page as their run view and reach the widgets only through the
 * overrides below, which forward to the buttons, the panel, the capture timer or the main window.
 * Each tick of the capture timer stops it, picks the Taobao or PaiPai step by the current start
 * page, and leaves restarting it to the step. The two browsers are made lazily, on the first
 * showing or the first request, and install wires the page into the frame's commands and hooks.
 */
#include "capturepage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "allpagescapture.h"
#include "browserhidden.h"
#include "browsersettingsdialog.h"
#include "browserversion.h"
#include "captureinstall.h"
#include "capturelog.h"
#include "capturelogwindow.h"
#include "capturemenuentry.h"
#include "capturepanel.h"
#include "controltable.h"
#include "currentpagecapture.h"
#include "handlerguard.h"
#include "intervals.h"
#include "listpaging.h"
#include "logpage.h"
#include "mainwindow.h"
#include "marketplace.h"
#include "marketplacelogin.h"
#include "offthread.h"
#include "orderdatamodule.h"
#include "pagelimitdialog.h"
#include "paipaicapture.h"
#include "programsettings.h"
#include "scripterrordialog.h"
#include "startpage.h"
#include "unattendedrun.h"
#include "watchdog.h"
#include "webbrowser.h"

namespace {

using Control = CapturePage::Control;
// Each row pairs a control with its object name and, where it has them, a caption and a handler;
// the captions of Capture and AllPages are read back later by applyStartPage and showRunMode to
// relabel the capture button.
const ControlInfo<CapturePage, Control> controls[] = {
    {Control::Address, "Edit3"},
    {Control::ManualLogin, "spSkinButton1", "手动登录", &CapturePage::loginManually},
    {Control::AutoLogin, "ViodButtonstat", "自动登录", &CapturePage::loginAutomatically},
    {Control::Capture, "btncj", "采集当前页订单", &CapturePage::captureCurrentPage},
    {Control::AllPages, "btncj2", "采集所有页订单", &CapturePage::startAllPages},
    {Control::CurrentPageChoice, "rb2", "采集当前页"},
    {Control::AllPagesChoice, "rb1", "采集所有页"},
    {Control::Stop, "bitzc", "停止采集", &CapturePage::stopCapture},
    {Control::BrowserTabs, "pagecontrol3"},
    {Control::BrowserTab, "tabzx", "浏览器主项"},
    {Control::PopupTab, "tabqt", "其它项"},
    {Control::Browser, "EmbeddedWB1"},
    {Control::PopupBrowser, "EmbeddedWB2"},
    {Control::CaptureTimer, "tcj"},
};

// The caption column of the table, for buttons whose text is set again after construction.
QString captionOf(Control control)
{
    return controlCaption(controls, control);
}

} // namespace

CapturePage::CapturePage(MainWindow &frame, ProgramSettings &settings, OrderDataModule &dataModule,
                         QComboBox *startPage, QWidget *parent)
    : QWidget(parent), m_frame(frame), m_settings(settings), m_startPage(startPage)
{
    setObjectName(QStringLiteral("CapturePage"));

    auto *startLabel = new QLabel(QStringLiteral("起始页："), this);
    // The start-page box comes from the frame and is reparented here, so the page lays it out in
    // its own button row.
    m_startPage->setParent(this);
    // The address box never shows; it holds the main browser's last arrived address, which
    // currentAddress hands to the runs.
    m_address = named(controls, Control::Address, new QLineEdit(this));
    m_address->setVisible(false);

    m_manualLogin = makeButton(controls, Control::ManualLogin, this);
    m_autoLogin = makeButton(controls, Control::AutoLogin, this);
    m_captureButton = makeButton(controls, Control::Capture, this);
    m_allPagesButton = makeButton(controls, Control::AllPages, this);
    // The all-pages button starts hidden; showRunMode swaps it with the capture button.
    m_allPagesButton->setVisible(false);
    m_currentPageChoice = makeCaptioned<QRadioButton>(controls, Control::CurrentPageChoice, this);
    // Checked before the toggled handlers below are connected, so this default does not call into
    // m_allPages, which is only made further down.
    m_currentPageChoice->setChecked(true);
    m_allPagesChoice = makeCaptioned<QRadioButton>(controls, Control::AllPagesChoice, this);
    // The handler runs when its button becomes selected, not on a click on the selected one.
    connectGuarded(m_allPagesChoice, &QRadioButton::toggled, this, [this](bool on) {
        // toggled fires on the button that goes off as well as on the one that comes on; only the
        // one that comes on acts.
        if (on)
            m_allPages->chooseAllPages();
    });
    connectGuarded(m_currentPageChoice, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_allPages->chooseCurrentPage();
    });
    // The stop button stays on the button row during a run, so that it can be pressed between
    // steps as well as during one.
    m_stopButton = makeButton(controls, Control::Stop, this);
    // Hidden until showRunMode enters all-pages mode or showStopButton is called.
    m_stopButton->setVisible(false);

    m_browserTabs = named(controls, Control::BrowserTabs, new QTabWidget(this));
    m_browserTab = named(controls, Control::BrowserTab, new QWidget(m_browserTabs));
    m_popupTab = named(controls, Control::PopupTab, new QWidget(m_browserTabs));
    for (QWidget *tab : {m_browserTab, m_popupTab}) {
        auto *layout = new QVBoxLayout(tab);
        // Zero margins let the panel and the browser fill the whole tab.
        layout->setContentsMargins(0, 0, 0, 0);
    }
    m_browserTabs->addTab(m_browserTab, captionOf(Control::BrowserTab));
    // The capture panel covers the browser's place while a step works.
    m_panel = new CapturePanel(m_browserTab);
    m_browserTab->layout()->addWidget(m_panel);
    m_browserTabs->addTab(m_popupTab, captionOf(Control::PopupTab));

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(startLabel);
    buttonRow->addWidget(m_startPage);
    buttonRow->addWidget(m_manualLogin);
    buttonRow->addWidget(m_autoLogin);
    buttonRow->addSpacing(12);
    buttonRow->addWidget(m_captureButton);
    buttonRow->addWidget(m_allPagesButton);
    buttonRow->addWidget(m_stopButton);
    buttonRow->addWidget(m_address);
    buttonRow->addStretch();
    auto *pagingRow = new QHBoxLayout;
    pagingRow->addWidget(m_currentPageChoice);
    pagingRow->addWidget(m_allPagesChoice);
    pagingRow->addSpacing(12);
    // The paging helper owns its own buttons, page box, busy label and gauge; the page only places
    // them and later feeds it the browser's load progress.
    m_paging = new ListPaging(*this, this);
    pagingRow->addWidget(m_paging->previousButton());
    pagingRow->addWidget(m_paging->nextButton());
    pagingRow->addWidget(m_paging->pageBox());
    pagingRow->addWidget(m_paging->goButton());
    pagingRow->addSpacing(12);
    pagingRow->addWidget(m_paging->busyLabel());
    pagingRow->addWidget(m_paging->gauge());
    pagingRow->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttonRow);
    layout->addLayout(pagingRow);
    // Stretch factor 1 gives the browser tabs all the spare height.
    layout->addWidget(m_browserTabs, 1);

    m_captureTimer = named(controls, Control::CaptureTimer, new QTimer(this));
    // The interval is read once here; a later change of the current intervals does not reach this
    // timer.
    m_captureTimer->setInterval(Intervals::current().captureTimer);
    connectGuarded(m_captureTimer, &QTimer::timeout, this, &CapturePage::runTimerStep);

    // The run objects are made after every widget exists and share the page as view, the settings
    // and the data module's database.
    m_capture = std::make_unique<CurrentPageCapture>(*this, settings, dataModule.database());
    m_login = std::make_unique<MarketplaceLogin>(*this, settings, dataModule.database());
    m_allPages = std::make_unique<AllPagesCapture>(*this, settings, dataModule.database());
    m_paipai = std::make_unique<PaipaiCapture>(*this, settings, dataModule.database());
    // steps() hands out this struct by reference, so these defaults can be replaced; runTimerStep
    // checks each for emptiness before calling it.
    m_steps.taobaoStep = [this] {
        m_allPages->runStep();
    };
    m_steps.paipaiTick = [this] {
        m_paipai->runTick();
    };

    // The start page set from code (the stored one at the first showing) sets the buttons too.
    connectGuarded(m_startPage, &QComboBox::currentTextChanged, this, &CapturePage::applyStartPage);
}

// Defined here, where the run classes are complete, because the header only forward-declares the
// types its unique_ptr members delete.
CapturePage::~CapturePage() = default;

WebBrowser *CapturePage::browser()
{
    // A run that asks before the page has shown still gets a browser, since this makes both on the
    // first call.
    makeBrowsers();
    return m_browser;
}

WebBrowser *CapturePage::popupBrowser()
{
    makeBrowsers();
    return m_popupBrowser;
}

void CapturePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The base handler runs first; every showing after the first returns at once from
    // makeBrowsers.
    makeBrowsers();
}

void CapturePage::makeBrowsers()
{
    // The browser engine takes a good part of a second to start, so the views wait for the
    // page's first showing (or the first run that needs them) instead of the program's start.
    if (m_browser)
        return;
    // Each browser is parented to its own tab, so the tab widget's ownership frees it.
    m_browser = named(controls, Control::Browser, new WebBrowser(m_browserTab));
    // The registered context-menu entry that hands the page to the capture program.
    CaptureMenuEntry::install(m_browser);
    m_popupBrowser = named(controls, Control::PopupBrowser, new WebBrowser(m_popupTab));
    for (auto [tab, browser] :
         {std::pair{m_browserTab, m_browser}, std::pair{m_popupTab, m_popupBrowser}}) {
        // Appended after the panel in the main tab; the pop-up tab has no panel.
        tab->layout()->addWidget(browser);
        browser->show();
    }

    // Pages that ask for a new window open in the second browser.
    m_browser->setNewWindowBrowser(m_popupBrowser);
    // Only the main browser's arrivals reach the address box, so pages in the pop-up browser never
    // change currentAddress.
    connect(m_browser, &WebBrowser::navigateComplete, this,
            [this](const QUrl &url) { showAddress(url); });
    connect(m_browser, &WebBrowser::newWindowRequested, this, [this] { showPopupTab(); });
    // Load progress is shown as a percentage out of 100 and set to 0 of 0 when the document
    // completes.
    connect(m_browser, &WebBrowser::progressChanged, this,
            [this](int percent) { m_paging->showLoadProgress(percent, 100); });
    connect(m_browser, &WebBrowser::documentComplete, this,
            [this] { m_paging->showLoadProgress(0, 0); });
    for (WebBrowser *browser : {m_browser, m_popupBrowser}) {
        // Script errors from either browser go to the same single dialog.
        connect(browser, &WebBrowser::scriptError, this,
                [this](const QString &message, int line, const QString &source) {
                    showScriptError(message, line, source);
                });
    }
}

CapturePage *CapturePage::install(MainWindow &frame, ProgramSettings &settings,
                                  OrderDataModule &dataModule)
{
    // The page is parented to the frame's capture tab and fills it through a zero-margin layout.
    QWidget *tab = frame.page(MainWindow::Page::Capture);
    auto *page = new CapturePage(frame, settings, dataModule, frame.startPageBox(), tab);
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    // The toolbar's login command only brings the capture tab forward.
    frame.setCommand(Command::TaobaoLogin, [page] { page->bringToFront(); });
    connectGuarded(&frame, &MainWindow::capturePageEntered, page, &CapturePage::enterPage);
    // The parsers' page layout follows the browser version setting.
    frame.hooks().readBrowserVersion = ReadIEVersion;
    // The capture folder is refreshed at every first showing, after the settings were written.
    frame.hooks().refreshCaptureInstall = [&settings, &dataModule] {
        // The hook keeps references to settings and dataModule, so both must outlive the frame's
        // hooks.
        CaptureInstall::refresh(dataModule.database(), settings.filePath());
    };
    frame.setCommand(Command::OpenBrowserMenuSettings,
                     [&frame] { BrowserSettingsDialog::open(&frame); });
    Watchdog::install(frame);
    CaptureLog::install(frame, dataModule);
    return page;
}

void CapturePage::applyStartPage()
{
    // Runs on every text change of the box, including changes made from code.
    const QString text = m_startPage->currentText();
    // An empty choice only shows the auto-login button; the stored start page and the button
    // captions stay as they were.
    if (text.isEmpty()) {
        m_autoLogin->setVisible(true);
        return;
    }
    // Every non-empty choice is stored at once.
    m_settings.setBrowserStartPage(text);
    const StartPage start = startPageOf(text);
    // With PaiPai the current-page button starts the timer-driven capture of every page.
    const QString allPages = captionOf(Control::AllPages);
    // For example, with PaipaiHome the capture button reads 采集所有页订单; with any other start page it
    // reads 采集当前页订单, and auto-login shows only for TaobaoHome.
    m_captureButton->setText(start == StartPage::PaipaiHome ? allPages
                                                            : captionOf(Control::Capture));
    m_allPagesButton->setText(allPages);
    m_autoLogin->setVisible(start == StartPage::TaobaoHome);
}

void CapturePage::loginManually()
{
    m_login->loginManually();
}

void CapturePage::loginAutomatically()
{
    m_login->loginAutomatically();
}

void CapturePage::captureCurrentPage()
{
    m_capture->capture();
}

void CapturePage::startAllPages()
{
    m_allPages->start();
}

void CapturePage::stopCapture()
{
    // Only the all-pages capture is told to stop.
    m_allPages->stop();
}

void CapturePage::runTimerStep()
{
    // The step arms the timer again when the run goes on, so steps never overlap.
    m_captureTimer->stop();
    // The timer is started again with its full interval, so the step is retried on the next tick
    // and the run's state is left alone.
    if (DatabaseHold::active()) {
        m_captureTimer->start(); // the step waits for the backup or import holding the database
        return;
    }
    // A step runs unattended; an error that ends the run is shown after the step, and waits.
    const UnattendedRun unattended;
    // The start page is read afresh at each tick: if the box changes from a Taobao page to
    // PaipaiHome during a run, the next tick runs the PaiPai tick.
    const StartPage start = startPageOf(m_startPage->currentText());
    if (isTaobao(start)) {
        if (m_steps.taobaoStep)
            m_steps.taobaoStep();
    } else if (start == StartPage::PaipaiHome) {
        if (m_steps.paipaiTick)
            m_steps.paipaiTick();
    }
}

QString CapturePage::startPageText() const
{
    return m_startPage->currentText();
}

void CapturePage::focusStartPage()
{
    m_startPage->setFocus();
}

QString CapturePage::currentAddress() const
{
    return m_address->text();
}

QString CapturePage::shop() const
{
    // The shop is the frame's selling-shop box, not a field of this page.
    return m_frame.sellingShopBox()->currentText();
}

void CapturePage::setShop(const QString &shop)
{
    // By Qt's rules, a non-editable box keeps its current item when no item has this text.
    m_frame.sellingShopBox()->setCurrentText(shop);
}

bool CapturePage::captureTimerActive() const
{
    return m_captureTimer->isActive();
}

void CapturePage::startCaptureTimer()
{
    m_captureTimer->start();
}

void CapturePage::stopCaptureTimer()
{
    m_captureTimer->stop();
}

void CapturePage::holdRunButton(RunButton which, int msecs)
{
    // Any value other than Capture holds the all-pages button.
    QPushButton *button = which == RunButton::Capture ? m_captureButton : m_allPagesButton;
    button->setEnabled(false);
    // The window keeps running meanwhile.
    QTimer::singleShot(msecs, button, [button] { button->setEnabled(true); });
}

void CapturePage::enableRunButtons(bool capture, bool allPages)
{
    m_captureButton->setEnabled(capture);
    m_allPagesButton->setEnabled(allPages);
}

void CapturePage::showRunMode(bool allPages, bool paipai)
{
    // The stop button shows only in all-pages mode.
    m_stopButton->setVisible(allPages);
    const QString allCaption = captionOf(Control::AllPages);
    if (allPages) {
        m_captureButton->hide();
        m_allPagesButton->setText(allCaption);
        m_allPagesButton->show();
    } else {
        // With PaiPai the current-page button carries the all-pages caption, matching
        // applyStartPage.
        m_captureButton->setText(paipai ? allCaption : captionOf(Control::Capture));
        m_captureButton->show();
        m_allPagesButton->hide();
    }
}

void CapturePage::showStopButton()
{
    m_stopButton->show();
}

void CapturePage::beginPanel()
{
    m_panel->begin();
}

void CapturePage::showProgress(const QString &text)
{
    m_panel->setProgressText(text);
}

void CapturePage::endPanel()
{
    m_panel->end();
}

void CapturePage::showCaptureLog(const QStringList &lines)
{
    // The window is owned by the frame, not by this page.
    CaptureLogWindow::showLog(&m_frame, lines);
}

void CapturePage::showLogPage(const QStringList &lines)
{
    // The lines go to the frame's log page first, then that tab is shown.
    m_frame.logPage()->showLines(lines);
    m_frame.showPage(MainWindow::Page::Log);
}

std::optional<qint32> CapturePage::askPageLimit()
{
    return PageLimitDialog::ask(&m_frame);
}

void CapturePage::showOrderList()
{
    m_frame.showPage(MainWindow::Page::OrderList);
    // Merge numbers are assigned before the refresh, so the refreshed list shows them.
    m_frame.AssignMergeNumbers();
    m_frame.refreshOrders();
}

void CapturePage::bringToFront()
{
    m_frame.showPage(MainWindow::Page::Capture);
}

// Only the PaiPai start page loads anything; browser() makes the browsers if the page has not
// shown yet.
void CapturePage::enterPage()
{
    // With the PaiPai start page, entering the page opens it; a page that does not complete
    // is stopped after the page wait.
    if (startPageOf(m_startPage->currentText()) == StartPage::PaipaiHome)
        loadAndWait(browser(), Marketplace::paipaiHome());
}

void CapturePage::showAddress(const QUrl &url)
{
    // The full address is kept; captureTaobao searches it for the logistics host's user path.
    m_address->setText(url.toString());
}

void CapturePage::showPopupTab()
{
    // The pop-up tab comes forward whenever the main browser asks for a new window.
    m_browserTabs->setCurrentWidget(m_popupTab);
}

ScriptErrorDialog *CapturePage::scriptErrorDialog() const
{
    // Null before the first script error and again after the dialog has been deleted.
    return m_scriptError;
}

void CapturePage::showScriptError(const QString &message, int line, const QString &source)
{
    // The page goes on; the window tells the user, and the watchdog answers it when nobody is
    // at the screen.
    if (!m_scriptError)
        m_scriptError = new ScriptErrorDialog(&m_frame);
    // The dialog is made once, parented to the frame, and reused for every later error; the
    // QPointer goes null when it is deleted, so the next error makes a new one.
    m_scriptError->showError(message, line, source);
}
