#include "currentpagecapture.h"

#include <cstdio>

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

void tell(const QString &text)
{
    Prompter::instance().notice(messageTitle, text);
}

// Clears the running flag however the run ends.
class RunningFlag {
public:
    explicit RunningFlag(bool &flag) : m_flag(flag) { m_flag = true; }
    ~RunningFlag() { m_flag = false; }
    RunningFlag(const RunningFlag &) = delete;
    RunningFlag &operator=(const RunningFlag &) = delete;

private:
    bool &m_flag;
};

} // namespace

CurrentPageCapture::CurrentPageCapture(CaptureRunView &view, ProgramSettings &settings,
                                       const Connection &db)
    : m_view(view), m_settings(settings), m_db(db)
{
}

void CurrentPageCapture::capture()
{
    // The page waits run events, so the button can be pressed again inside a run.
    if (m_running)
        return;
    RunningFlag running(m_running);

    const StartPage start = startPageOf(m_view.startPageText());
    if (start == StartPage::None) {
        m_view.focusStartPage();
        tell(QStringLiteral("您还没有登录,请先登录！"));
        return;
    }

    // Rows that the last run stored without buyer or address go before anything else.
    try {
        CaptureStore(m_db).deletePlaceholders();
    } catch (const DatabaseError &error) {
        // Nothing is lost when they stay until the next run.
        std::fprintf(stderr, "%s\n", error.what());
    }

    if (start == StartPage::PaipaiHome) {
        startPaipai();
        return;
    }
    if (!isTaobao(start))
        return;
    captureTaobao();
}

void CurrentPageCapture::startPaipai()
{
    if (!Prompter::instance().ask(
            QStringLiteral("询问"),
            QStringLiteral("您确定已经登录了拍拍网店，只有登录了拍拍网店才能采集订单？")))
        return;
    // The button stays off for a while, also when the start fails.
    m_view.holdRunButton(CaptureRunView::RunButton::Capture,
                         Intervals::current().captureStartPause);
    // The run's deal numbers gather in tb_lsddb from here on.
    CaptureStore(m_db).clearRunTables();
    m_view.browser()->hide();
    m_view.run().startPaipaiRun();
    if (!m_view.captureTimerActive())
        m_view.startCaptureTimer();
}

void CurrentPageCapture::captureTaobao()
{
    WebBrowser *browser = m_view.browser();
    const BrowserHidden hidden(browser);

    const QString address = m_view.currentAddress();
    if (address.isEmpty()) {
        tell(QStringLiteral("您还没有登录,请先登录！"));
        return;
    }
    if (!address.contains(Marketplace::taobaoLogisticsHost() + QStringLiteral("/user")))
        loadAndWait(browser, Marketplace::taobaoLogisticsList());

    // The shop of the greeting line; a page without it keeps the shop chosen before.
    const QString browserText = browser->pageText();
    const QString shop = ReadShopName(Gbk::encode(browserText));
    if (!shop.isEmpty()) {
        m_view.setShop(shop);
        m_settings.setShopName(shop);
    }

    const std::optional<QByteArray> pageText = ReadPageText(browserText);
    if (!pageText) {
        tell(QStringLiteral("淘宝已超时退出，或您还没有登录！"));
        return;
    }

    const QString rowShop = m_view.shop();
    const ParseOptions options{LayoutForBrowserVersion(dbware().ieVersion)};
    CaptureStore::PageResult result;
    try {
        result = CaptureStore(m_db).capturePage(*pageText, options, rowShop);
    } catch (DatabaseError &error) {
        // The orders stored before the failure stay; the user must know the rest did not.
        error.setUserText(QStringLiteral("订单没有全部保存，采集已停止。") + error.userText());
        throw;
    }
    if (!result.log.isEmpty())
        m_view.showCaptureLog(result.log);
    m_view.showOrderList();
}
