#include "capturepage.h"

#include <QComboBox>
#include <QEventLoop>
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
#include "browserversion.h"
#include "captureinstall.h"
#include "capturelog.h"
#include "capturemenuentry.h"
#include "capturepanel.h"
#include "currentpagecapture.h"
#include "dbhouse.h"
#include "formiesz.h"
#include "formmain.h"
#include "global.h"
#include "handlerguard.h"
#include "intervals.h"
#include "listpaging.h"
#include "marketplace.h"
#include "marketplacelogin.h"
#include "paipaicapture.h"
#include "scripterrordialog.h"
#include "startpage.h"
#include "unattendedrun.h"
#include "watchdog.h"
#include "webbrowser.h"

namespace {

const QString currentPageCaption = QStringLiteral("采集当前页订单");
const QString allPagesCaption = QStringLiteral("采集所有页订单");

} // namespace

bool loadAndWait(WebBrowser *browser, const QString &address)
{
    browser->navigate(address);
    if (browser->waitUntilComplete(Intervals::current().pageWaitPolls))
        return true;
    browser->stop();
    return false;
}

void pumpEvents(int msecs)
{
    QEventLoop loop;
    QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
    loop.exec();
}

BrowserHidden::BrowserHidden(QWidget *browser) : m_browser(browser)
{
    m_browser->hide();
}

BrowserHidden::~BrowserHidden()
{
    if (m_browser)
        m_browser->show();
}

CapturePage::CapturePage(TFormmain &frame, TGlobal &settings, Tdbhouse &dbhouse,
                         QComboBox *startPage, QWidget *parent)
    : QWidget(parent), m_frame(frame), m_settings(settings), m_comboBox4(startPage)
{
    setObjectName(QStringLiteral("CapturePage"));

    auto *startLabel = new QLabel(QStringLiteral("起始页："), this);
    m_comboBox4->setParent(this);
    m_edit3 = new QLineEdit(this);
    m_edit3->setObjectName(QStringLiteral("Edit3"));
    m_edit3->setVisible(false);

    m_spSkinButton1 =
        addButton("spSkinButton1", QStringLiteral("手动登录"), [this] { spSkinButton1Click(); });
    m_viodButtonstat =
        addButton("ViodButtonstat", QStringLiteral("自动登录"), [this] { ViodButtonstatClick(); });
    m_btncj = addButton("btncj", currentPageCaption, [this] { btncjClick(); });
    m_btncj2 = addButton("btncj2", allPagesCaption, [this] { m_allPages->btncj2Click(); });
    m_btncj2->setVisible(false);
    m_rb2 = new QRadioButton(QStringLiteral("采集当前页"), this);
    m_rb2->setObjectName(QStringLiteral("rb2"));
    m_rb2->setChecked(true);
    m_rb1 = new QRadioButton(QStringLiteral("采集所有页"), this);
    m_rb1->setObjectName(QStringLiteral("rb1"));
    // The handler runs when its button becomes selected, not on a click on the selected one.
    connectGuarded(m_rb1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_allPages->rb1Click();
    });
    connectGuarded(m_rb2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_allPages->rb2Click();
    });
    // The stop button stays on the button row during a run, so that it can be pressed between
    // steps as well as during one.
    m_bitzc = addButton("bitzc", QStringLiteral("停止采集"), [this] { m_allPages->bitzcClick(); });
    m_bitzc->setVisible(false);

    m_pagecontrol3 = new QTabWidget(this);
    m_pagecontrol3->setObjectName(QStringLiteral("pagecontrol3"));
    m_tabzx = new QWidget(m_pagecontrol3);
    m_tabzx->setObjectName(QStringLiteral("tabzx"));
    m_tabqt = new QWidget(m_pagecontrol3);
    m_tabqt->setObjectName(QStringLiteral("tabqt"));
    for (QWidget *tab : {m_tabzx, m_tabqt}) {
        auto *layout = new QVBoxLayout(tab);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    m_pagecontrol3->addTab(m_tabzx, QStringLiteral("浏览器主项"));
    // The capture panel covers the browser's place while a step works.
    m_pcj = new CapturePanel(m_tabzx);
    m_tabzx->layout()->addWidget(m_pcj);
    m_pagecontrol3->addTab(m_tabqt, QStringLiteral("其它项"));

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(startLabel);
    buttonRow->addWidget(m_comboBox4);
    buttonRow->addWidget(m_spSkinButton1);
    buttonRow->addWidget(m_viodButtonstat);
    buttonRow->addSpacing(12);
    buttonRow->addWidget(m_btncj);
    buttonRow->addWidget(m_btncj2);
    buttonRow->addWidget(m_bitzc);
    buttonRow->addWidget(m_edit3);
    buttonRow->addStretch();
    auto *pagingRow = new QHBoxLayout;
    pagingRow->addWidget(m_rb2);
    pagingRow->addWidget(m_rb1);
    pagingRow->addSpacing(12);
    m_paging = new ListPaging(*this, this);
    pagingRow->addWidget(m_paging->spSkinButton4());
    pagingRow->addWidget(m_paging->btnnext());
    pagingRow->addWidget(m_paging->edittz());
    pagingRow->addWidget(m_paging->spSkinButton24());
    pagingRow->addSpacing(12);
    pagingRow->addWidget(m_paging->lp());
    pagingRow->addWidget(m_paging->ProgressBar1());
    pagingRow->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttonRow);
    layout->addLayout(pagingRow);
    layout->addWidget(m_pagecontrol3, 1);

    m_tcj = new QTimer(this);
    m_tcj->setObjectName(QStringLiteral("tcj"));
    m_tcj->setInterval(Intervals::current().captureTimer);
    connectGuarded(m_tcj, &QTimer::timeout, this, &CapturePage::tcjTimer);

    m_capture = std::make_unique<CurrentPageCapture>(*this, settings, dbhouse.database());
    m_login = std::make_unique<MarketplaceLogin>(*this, settings, dbhouse.database());
    m_allPages = std::make_unique<AllPagesCapture>(*this, settings, dbhouse.database());
    m_paipai = std::make_unique<PaipaiCapture>(*this, settings, dbhouse.database());
    m_steps.BitBtn1Click = [this] {
        m_allPages->BitBtn1Click();
    };
    m_steps.BitBtn13Click = [this] {
        m_paipai->BitBtn13Click();
    };

    // The start page set from code (the stored one at the first showing) sets the buttons too.
    connectGuarded(m_comboBox4, &QComboBox::currentTextChanged, this,
                   &CapturePage::ComboBox4Change);
}

CapturePage::~CapturePage() = default;

WebBrowser *CapturePage::EmbeddedWB1()
{
    makeBrowsers();
    return m_browser1;
}

WebBrowser *CapturePage::EmbeddedWB2()
{
    makeBrowsers();
    return m_browser2;
}

void CapturePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    makeBrowsers();
}

void CapturePage::makeBrowsers()
{
    // The browser engine takes a good part of a second to start, so the views wait for the
    // page's first showing (or the first run that needs them) instead of the program's start.
    if (m_browser1)
        return;
    m_browser1 = new WebBrowser(m_tabzx);
    m_browser1->setObjectName(QStringLiteral("EmbeddedWB1"));
    // The registered context-menu entry that hands the page to the capture program.
    CaptureMenuEntry::install(m_browser1);
    m_browser2 = new WebBrowser(m_tabqt);
    m_browser2->setObjectName(QStringLiteral("EmbeddedWB2"));
    for (auto [tab, browser] : {std::pair{m_tabzx, m_browser1}, std::pair{m_tabqt, m_browser2}}) {
        tab->layout()->addWidget(browser);
        browser->show();
    }

    // Pages that ask for a new window open in the second browser.
    m_browser1->setNewWindowBrowser(m_browser2);
    connect(m_browser1, &WebBrowser::navigateComplete, this,
            [this](const QUrl &url) { EmbeddedWB1NavigateComplete2(url); });
    connect(m_browser1, &WebBrowser::newWindowRequested, this, [this] { EmbeddedWB1NewWindow2(); });
    connect(m_browser1, &WebBrowser::progressChanged, this,
            [this](int percent) { m_paging->EmbeddedWB1ProgressChange(percent, 100); });
    connect(m_browser1, &WebBrowser::documentComplete, this,
            [this] { m_paging->EmbeddedWB1ProgressChange(0, 0); });
    for (WebBrowser *browser : {m_browser1, m_browser2}) {
        connect(browser, &WebBrowser::scriptError, this,
                [this](const QString &message, int line, const QString &source) {
                    EmbeddedWB1ScriptError(message, line, source);
                });
    }
}

CapturePage *CapturePage::install(TFormmain &frame, TGlobal &settings, Tdbhouse &dbhouse)
{
    QWidget *tab = frame.page(TFormmain::Page::Capture);
    auto *page = new CapturePage(frame, settings, dbhouse, frame.ComboBox4(), tab);
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    frame.setCommand(Command::TaobaoLogin, [page] { page->spSkinButton17Click(); });
    connectGuarded(&frame, &TFormmain::capturePageEntered, page, &CapturePage::enterPage);
    // The parsers' page layout follows the browser version setting.
    frame.hooks().readBrowserVersion = ReadIEVersion;
    // The capture folder is refreshed at every first showing, after the settings were written.
    frame.hooks().refreshCaptureInstall = [&settings, &dbhouse] {
        CaptureInstall::refresh(dbhouse.database(), settings.filePath());
    };
    frame.setCommand(Command::OpenBrowserMenuSettings, [&frame] { TFormIESZ::open(&frame); });
    Watchdog::install(frame);
    CaptureLog::install(frame, dbhouse);
    return page;
}

QPushButton *CapturePage::addButton(const char *name, const QString &caption,
                                    const std::function<void()> &handler)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    if (handler)
        connectGuarded(button, &QPushButton::clicked, this, handler);
    return button;
}

void CapturePage::ComboBox4Change()
{
    const QString text = m_comboBox4->currentText();
    if (text.isEmpty()) {
        m_viodButtonstat->setVisible(true);
        return;
    }
    m_settings.strhttpt = text;
    const StartPage start = startPageOf(text);
    // With PaiPai the current-page button starts the timer-driven capture of every page.
    m_btncj->setText(start == StartPage::PaipaiHome ? allPagesCaption : currentPageCaption);
    m_btncj2->setText(allPagesCaption);
    m_viodButtonstat->setVisible(start == StartPage::TaobaoHome);
}

void CapturePage::spSkinButton1Click()
{
    m_login->spSkinButton1Click();
}

void CapturePage::ViodButtonstatClick()
{
    m_login->ViodButtonstatClick();
}

void CapturePage::btncjClick()
{
    m_capture->btncjClick();
}

void CapturePage::tcjTimer()
{
    // The step arms the timer again when the run goes on, so steps never overlap.
    m_tcj->stop();
    // A step runs unattended; an error that ends the run is shown after the step, and waits.
    const UnattendedRun unattended;
    const StartPage start = startPageOf(m_comboBox4->currentText());
    if (isTaobao(start)) {
        if (m_steps.BitBtn1Click)
            m_steps.BitBtn1Click();
    } else if (start == StartPage::PaipaiHome) {
        if (m_steps.BitBtn13Click)
            m_steps.BitBtn13Click();
    }
}

void CapturePage::showOrderList()
{
    m_frame.showPage(TFormmain::Page::OrderList);
    m_frame.AssignMergeNumbers();
    m_frame.refreshOrders();
}

void CapturePage::spSkinButton17Click()
{
    m_frame.showPage(TFormmain::Page::Capture);
}

void CapturePage::enterPage()
{
    // With the PaiPai start page, entering the page opens it; a page that does not complete
    // is stopped after the page wait.
    if (startPageOf(m_comboBox4->currentText()) == StartPage::PaipaiHome)
        loadAndWait(EmbeddedWB1(), Marketplace::paipaiHome());
}

void CapturePage::EmbeddedWB1NavigateComplete2(const QUrl &url)
{
    m_edit3->setText(url.toString());
}

void CapturePage::EmbeddedWB1NewWindow2()
{
    m_pagecontrol3->setCurrentWidget(m_tabqt);
}

ScriptErrorDialog *CapturePage::scriptErrorDialog() const
{
    return m_scriptError;
}

void CapturePage::EmbeddedWB1ScriptError(const QString &message, int line, const QString &source)
{
    // The page goes on; the window tells the user, and the watchdog answers it when nobody is
    // at the screen.
    if (!m_scriptError)
        m_scriptError = new ScriptErrorDialog(&m_frame);
    m_scriptError->showError(message, line, source);
}
