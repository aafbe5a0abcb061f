#include "paipaicapture.h"

#include <exception>

#include <QUrl>

#include "browserhidden.h"
#include "capturerunview.h"
#include "databaseerror.h"
#include "gbktext.h"
#include "intervals.h"
#include "marketplace.h"
#include "pagetext.h"
#include "paipaiparser.h"
#include "paipaistore.h"
#include "programsettings.h"
#include "programtitles.h"
#include "prompter.h"
#include "webbrowser.h"

namespace {

// A tick that could not do its work; the run goes on until too many in a row failed.
class TickFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString progress(int page)
{
    return QStringLiteral("当前为第") + QString::number(page) + QStringLiteral("页");
}

// Navigates and waits at most maxPolls; false when the page failed or did not complete.
bool load(WebBrowser *browser, const QString &address, int maxPolls)
{
    browser->navigate(address);
    if (!browser->waitUntilComplete(maxPolls)) {
        browser->stop();
        return false;
    }
    return browser->lastLoadSucceeded();
}

} // namespace

PaipaiCapture::PaipaiCapture(CaptureRunView &view, ProgramSettings &settings, const Connection &db)
    : m_view(view), m_settings(settings), m_db(db)
{
}

void PaipaiCapture::runTick()
{
    CaptureRunState &run = m_view.run();
    m_view.showStopButton();
    if (run.stopRequested || m_inTick) {
        m_view.stopCaptureTimer();
        return;
    }
    m_inTick = true;
    WebBrowser *browser = m_view.browser();
    browser->hide();
    m_view.beginPanel();
    QString message;
    TickEnd end = TickEnd::GoOn;
    try {
        end = tick(message);
        run.failedTicks = 0;
    } catch (const std::exception &error) {
        // The next tick reads the same page again; the deals stored count as duplicates then.
        ++run.failedTicks;
        if (run.failedTicks >= failedTicksLimit) {
            end = TickEnd::RunOver;
            // A database failure in the user's words (a damaged file, a full disk), never
            // the statement.
            const auto *databaseError = dynamic_cast<const DatabaseError *>(&error);
            QString why = QString::fromUtf8(error.what());
            if (databaseError && !databaseError->userText().isEmpty())
                why = databaseError->withReason(databaseError->userText());
            else if (databaseError)
                why = databaseError->reason().isEmpty() ? databaseError->detail()
                                                        : databaseError->reason();
            message =
                QStringLiteral("拍拍订单采集连续%1次失败，已停止采集：").arg(failedTicksLimit) +
                why;
        }
    }
    browser->show();
    m_view.endPanel();
    m_inTick = false;
    if (end == TickEnd::GoOn && !run.stopRequested)
        m_view.startCaptureTimer();
    else
        m_view.stopCaptureTimer();
    if (!message.isEmpty())
        Prompter::instance().notice(ProgramTitle::mainProgram(), message);
}

PaipaiCapture::TickEnd PaipaiCapture::tick(QString &message)
{
    CaptureRunState &run = m_view.run();
    WebBrowser *browser = m_view.browser();
    const Intervals &intervals = Intervals::current();
    PaipaiStore store(m_db);

    // The shop of the greeting on the page on screen names the tick's rows.
    const QString shop = PaipaiGreetingShop(Gbk::encode(browser->pageText()));
    if (!shop.isEmpty()) {
        store.addSenderWhenMissing(shop);
        m_settings.setShopName(shop);
        m_view.setShop(shop);
    }

    const QString list =
        Marketplace::paipaiSellerHost() + PaipaiDealListPath(run.paipaiPage, PaipaiSerialNumber());
    if (!load(browser, list, intervals.pageWaitPolls)) {
        if (run.stopRequested)
            return TickEnd::RunOver;
        throw TickFailed("the deal list did not load");
    }
    pumpEvents(420);
    if (run.stopRequested)
        return TickEnd::RunOver;
    browser->SavePageText();
    const QList<QByteArray> lines =
        ScratchFile::readLines(QString::fromLatin1(ScratchFile::DealList));

    switch (PaipaiListState(lines)) {
    case DealListState::NotLoggedIn:
        message = QStringLiteral("请先登录拍拍！");
        return TickEnd::RunOver;
    case DealListState::NoDeals:
        m_view.showOrderList();
        return TickEnd::RunOver;
    case DealListState::Deals:
        break;
    }
    QByteArray text;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines.at(i);
    }
    const QList<QByteArray> records = PaipaiDealRecords(text);
    // A long page without a deal is not a list page: going on would ask for it forever.
    if (records.isEmpty()) {
        m_view.showOrderList();
        return TickEnd::RunOver;
    }
    QStringList toVisit;
    for (const QByteArray &record : records) {
        const PaipaiStore::DealResult result = store.storeDeal(record, m_view.shop());
        if (result.rowsStored > 0 && !toVisit.contains(result.dealNumber))
            toVisit << result.dealNumber;
    }

    visitDealPages(toVisit);
    ++run.paipaiPage;
    load(browser, Marketplace::paipaiHome(), intervals.pageWaitPolls);
    return TickEnd::GoOn;
}

void PaipaiCapture::visitDealPages(const QStringList &dealNumbers)
{
    CaptureRunState &run = m_view.run();
    WebBrowser *browser = m_view.browser();
    PaipaiStore store(m_db);
    const Intervals &intervals = Intervals::current();
    const QString count = QString::number(dealNumbers.size());
    m_view.showProgress(progress(run.paipaiPage) +
                        (dealNumbers.isEmpty() ? QStringLiteral("共有") : QStringLiteral("共")) +
                        count + QStringLiteral("条记录要采集"));
    // Stable mode gives a deal page a fixed number of polls; otherwise the page wait applies.
    const int polls =
        m_settings.stableCapture() ? intervals.pagePollLimit : intervals.pageWaitPolls;
    int done = 0;
    for (const QString &number : dealNumbers) {
        if (run.stopRequested)
            return;
        if (Gbk::encode(number).size() > PaipaiVisitedNumberLimit)
            continue;
        const QString address =
            Marketplace::paipaiDealHost() + QStringLiteral("/cgi-bin/deal_detail/view?deal_id=") +
            QString::fromLatin1(QUrl::toPercentEncoding(number)) + QStringLiteral("&flag=0");
        if (!load(browser, address, polls)) {
            // The deal keeps its row without the deal page's values.
            browser->navigate(Marketplace::paipaiHome());
            continue;
        }
        browser->SavePageText2();
        const QList<QByteArray> lines =
            ScratchFile::readLines(QString::fromLatin1(ScratchFile::DealPage));
        store.completeDeal(number, ParsePaipaiDealPage(Gbk::joinLines(lines)));
        ++done;
        m_view.showProgress(progress(run.paipaiPage) + QStringLiteral("共") + count +
                            QStringLiteral("条记录已采集") + QString::number(done));
        pumpEvents(0);
    }
}
