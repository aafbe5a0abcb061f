#include "allpagescapture.h"

#include <cstdio>

#include <QElapsedTimer>

#include "browserhidden.h"
#include "capturerunview.h"
#include "capturestore.h"
#include "databaseerror.h"
#include "dbware.h"
#include "gbktext.h"
#include "intervals.h"
#include "marketplace.h"
#include "programsettings.h"
#include "programtitles.h"
#include "prompter.h"
#include "startpage.h"
#include "taobaoparser.h"
#include "webbrowser.h"

namespace {

const QString messageTitle = ProgramTitle::mainProgram();
const QString nextPage = QStringLiteral("下一页");
const QString morePages = QStringLiteral("显示更多页码");

void tell(const QString &text)
{
    Prompter::instance().notice(messageTitle, text);
}

bool onLogisticsList(const QString &address)
{
    return address.contains(Marketplace::taobaoLogisticsHost() + QStringLiteral("/user"));
}

} // namespace

AllPagesCapture::AllPagesCapture(CaptureRunView &view, ProgramSettings &settings,
                                 const Connection &db)
    : m_view(view), m_settings(settings), m_db(db)
{
}

QString AllPagesCapture::timedOut()
{
    return QStringLiteral("淘宝已超时或网络断线退出，或您还没有登录！");
}

QString AllPagesCapture::notLoggedIn()
{
    return QStringLiteral("您还没有登录,请先登录！");
}

void AllPagesCapture::chooseAllPages()
{
    chooseMode(true);
}

void AllPagesCapture::chooseCurrentPage()
{
    chooseMode(false);
}

void AllPagesCapture::chooseMode(bool allPages)
{
    const StartPage start = startPageOf(m_view.startPageText());
    if (!isTaobao(start) && start != StartPage::PaipaiHome) {
        tell(QStringLiteral("请先登录网店!"));
        m_view.focusStartPage();
        return;
    }
    // Both buttons come on again however the page loads end.
    m_view.enableRunButtons(false, !allPages);
    struct Enable {
        CaptureRunView &view;
        ~Enable() { view.enableRunButtons(true, true); }
    } enable{m_view};

    m_view.showRunMode(allPages, start == StartPage::PaipaiHome);
    WebBrowser *browser = m_view.browser();
    browser->show();
    if (start == StartPage::PaipaiHome) {
        loadAndWait(browser, Marketplace::paipaiHome());
        return;
    }
    CaptureRunState &run = m_view.run();
    loadAndWait(browser, Marketplace::taobaoLogisticsList());
    if (!allPages) {
        run.morePageLinks = false;
        return;
    }
    const QString html = browser->html();
    if (!html.isEmpty())
        run.morePageLinks = html.contains(morePages);
}

void AllPagesCapture::start()
{
    // The button stays off for a while after a start.
    m_view.holdRunButton(CaptureRunView::RunButton::AllPages,
                         Intervals::current().captureStartPause);
    CaptureRunState &run = m_view.run();
    run.stopRequested = false;

    const QString startText = m_view.startPageText();
    if (startText.isEmpty()) {
        m_view.focusStartPage();
        tell(notLoggedIn());
        return;
    }
    const StartPage start = startPageOf(startText);
    if (start == StartPage::PaipaiHome) {
        if (!Prompter::instance().ask(
                QStringLiteral("询问"),
                QStringLiteral("您确定已经登录了拍拍网店，只有登录了拍拍网店才能采集订单？")))
            return;
    } else if (!isTaobao(start)) {
        return;
    }
    // Asked before the run: nothing modal comes between its start and its end.
    if (run.morePageLinks && isTaobao(start)) {
        if (const std::optional<qint32> limit = m_view.askPageLimit())
            run.pageLimit = *limit;
    }

    CaptureStore store(m_db);
    try {
        // The last run's rows without buyer or address, of every page it took.
        store.deletePlaceholders();
    } catch (const DatabaseError &error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    // The run's order numbers (tb_lsddb) gather from here on, page after page.
    store.clearRunTables();

    if (start == StartPage::PaipaiHome) {
        m_view.browser()->hide();
        run.startPaipaiRun();
        if (!m_view.captureTimerActive())
            m_view.startCaptureTimer();
        return;
    }

    // A run that failed left its failed page on screen, which holds no list: the start takes
    // the list anew rather than refusing until the seller logs in again.
    WebBrowser *browser = m_view.browser();
    if (run.lastRunFailed || !browser->lastLoadSucceeded())
        loadAndWait(browser, Marketplace::taobaoLogisticsList());
    run.lastRunFailed = false;
    // The shop of the greeting line names the run's rows.
    const QString browserText = browser->pageText();
    if (!ReadPageText(browserText)) {
        tell(QStringLiteral("淘宝已超时退出，或您还没有登录！"));
        return;
    }
    const QString shop = ReadShopName(Gbk::encode(browserText));
    if (!shop.isEmpty()) {
        m_view.setShop(shop);
        m_settings.setShopName(shop);
    }
    run.pageCounter = 1;
    run.nextPageSeen = false;
    if (!m_view.captureTimerActive())
        m_view.startCaptureTimer();
}

void AllPagesCapture::runStep()
{
    CaptureRunState &run = m_view.run();
    if (run.stopRequested || m_inStep) {
        m_view.stopCaptureTimer();
        return;
    }
    m_inStep = true;
    QString message;
    bool goOn = false;
    WebBrowser *browser = m_view.browser();
    // Closing actions, whichever way the step ends.
    const auto close = [&] {
        try {
            CaptureStore(m_db).deleteZeroRows();
        } catch (const DatabaseError &error) {
            std::fprintf(stderr, "%s\n", error.what());
        }
        browser->show();
        m_view.endPanel();
        m_inStep = false;
    };
    browser->hide();
    m_view.beginPanel();
    try {
        goOn = step(message);
    } catch (...) {
        run.lastRunFailed = true;
        m_view.stopCaptureTimer();
        close();
        throw;
    }
    close();
    run.lastRunFailed = !goOn && !message.isEmpty();
    if (goOn && !run.stopRequested)
        m_view.startCaptureTimer();
    else
        m_view.stopCaptureTimer();
    if (!message.isEmpty())
        tell(message);
}

bool AllPagesCapture::step(QString &message)
{
    CaptureRunState &run = m_view.run();
    WebBrowser *browser = m_view.browser();
    const QString address = m_view.currentAddress();
    if (address.isEmpty()) {
        message = notLoggedIn();
        return false;
    }
    if (!onLogisticsList(address)) {
        browser->navigate(Marketplace::taobaoLogisticsList());
        if (!browser->waitUntilComplete(Intervals::current().pageWaitPolls) ||
            !browser->lastLoadSucceeded()) {
            if (!run.stopRequested)
                message = timedOut();
            return false;
        }
    }
    const QString html = browser->html();
    if (html.isEmpty()) {
        message = timedOut();
        return false;
    }
    if (html.contains(nextPage)) {
        run.nextPageSeen = true;
        if (!goToPage(run.pageCounter, message, true))
            return false;
        if (!pause(450))
            return false;
    } else if (!html.contains(morePages)) {
        lastPage(message);
        return false;
    }

    if (!captureShownPage(message) || run.stopRequested)
        return false;

    // The next page is asked for now and again at the next step's start.
    ++run.pageCounter;
    if (run.pageLimit != 0 && run.pageCounter > run.pageLimit) {
        m_view.showOrderList();
        return false;
    }
    return goToPage(run.pageCounter, message, false);
}

bool AllPagesCapture::goToPage(int n, QString &message, bool scriptErrorEndsRun)
{
    CaptureRunState &run = m_view.run();
    if (run.stopRequested)
        return false;
    WebBrowser *browser = m_view.browser();
    QString error;
    browser->runScriptWithArgs(QStringLiteral("function (n) { gotoPageP(n); }"), {n}, &error);
    if (!error.isEmpty() && scriptErrorEndsRun) {
        message = timedOut() + QLatin1Char('\n') + error;
        return false;
    }
    const bool complete = browser->waitUntilComplete(Intervals::current().pageWaitPolls);
    if (run.stopRequested)
        return false;
    // A page that failed, answered an error or did not come in time is not captured: the run
    // ends and the pages before stay.
    if (!complete || !browser->lastLoadSucceeded()) {
        if (!complete)
            browser->stop();
        message = timedOut();
        return false;
    }
    return true;
}

bool AllPagesCapture::pause(int msecs)
{
    // The page settles; the stop button is heard meanwhile.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < msecs && !m_view.run().stopRequested)
        pumpEvents(10);
    return !m_view.run().stopRequested;
}

void AllPagesCapture::lastPage(QString &message)
{
    CaptureRunState &run = m_view.run();
    if (!run.nextPageSeen) {
        // No page of the run showed a next-page link: the list's first page is its only one.
        run.pageCounter = 1;
        if (!goToPage(1, message, false)) {
            // A list page without the paging script stays on screen; a load that failed ends
            // the run.
            if (!message.isEmpty() || run.stopRequested)
                return;
        }
    }
    if (!captureShownPage(message))
        return;
    m_view.stopCaptureTimer();
    endOfRun();
}

void AllPagesCapture::endOfRun()
{
    CaptureStore store(m_db);
    const bool skipped = !store.logLines().isEmpty();
    const int withoutAddress = store.logRowsWithoutAddress();
    if (skipped)
        m_view.showLogPage(store.logLines());
    else if (withoutAddress == 0)
        m_view.showOrderList();
    // Rows without an address are logged; the seller finds them on the log page.
}

bool AllPagesCapture::captureShownPage(QString &message)
{
    CaptureRunState &run = m_view.run();
    m_view.beginPanel();
    const StartPage start = startPageOf(m_view.startPageText());
    if (!isTaobao(start))
        return true;
    WebBrowser *browser = m_view.browser();
    const QString address = m_view.currentAddress();
    if (address.isEmpty()) {
        m_view.stopCaptureTimer();
        message = notLoggedIn();
        return false;
    }
    if (!onLogisticsList(address)) {
        browser->navigate(Marketplace::taobaoLogisticsList());
        if (!browser->waitUntilComplete(Intervals::current().pageWaitPolls) ||
            !browser->lastLoadSucceeded()) {
            if (!run.stopRequested)
                message = timedOut();
            return false;
        }
    }
    const std::optional<QByteArray> pageText = ReadPageText(browser->pageText());
    if (!pageText) {
        message = QStringLiteral("淘宝已超时退出，或您还没有登录！");
        return false;
    }
    m_view.showProgress(QStringLiteral("当前为第") + QString::number(run.pageCounter) +
                        QStringLiteral("页"));
    const ParseOptions options{LayoutForBrowserVersion(dbware().ieVersion)};
    CaptureStore store(m_db);
    try {
        store.storePage(*pageText, options, m_view.shop());
    } catch (DatabaseError &error) {
        error.setUserText(QStringLiteral("订单没有全部保存，采集已停止。") + error.userText());
        throw;
    }
    store.deleteZeroRows();
    return true;
}

void AllPagesCapture::stop()
{
    CaptureRunState &run = m_view.run();
    run.stopRequested = true;
    m_view.stopCaptureTimer();
    // A step waiting for a page stops waiting and captures nothing more.
    if (m_view.browsersMade())
        m_view.browser()->abortWait();
    m_view.browser()->show();
    m_view.endPanel();
    m_view.showOrderList();
}
