/*
 * Ships orders from the shipping list on the marketplace's consign page in the embedded browser,
 * one order at a time. Each run (general, one record, pre-scanned) asks the seller, then hands
 * orders to shipCurrentOrder(). That function opens the order's page, runs the consign walk script
 * that fills and clicks the form, waits for the detail page as the marketplace's confirmation and
 * records the shipment. Courier buttons are ranked from the first page opened while the store
 * holds none, and that ranking also tells whether time-limited shipping is offered. Each run logs
 * failures, tidies up by hiding progress and reopening the list, and only then reports an error.
 */
#include "autoshipper.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

#include "clock.h"
#include "consignpagescript.h"
#include "couriercodes.h"
#include "dataset.h"
#include "dbware.h"
#include "explainederror.h"
#include "handlerguard.h"
#include "intervals.h"
#include "marketplace.h"
#include "programsettings.h"
#include "programtitles.h"
#include "prompter.h"
#include "shippingdata.h"
#include "shippingrunview.h"
#include "unattendedrun.h"
#include "webbrowser.h"

namespace {

const QString messageTitle = ProgramTitle::mainProgram();
const QString askTitle = QStringLiteral("询问");
const QString timeLimitedRefusal = QStringLiteral("淘宝对您这个帐号还没有提供限时物流！");

QString consignPage(const QString &ddh)
{
    // The number is data: percent-encoded, so that no character of it changes the address.
    return Marketplace::taobaoLogisticsHost() + QStringLiteral("/user/consign.htm?trade_id=") +
           QString::fromLatin1(QUrl::toPercentEncoding(ddh));
}

QString detailPageAddress()
{
    return Marketplace::taobaoLogisticsHost() +
           QStringLiteral("/user/order_detail_new.htm?order_id=");
}

QString logTime()
{
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd H:mm:ss"));
}

// Runs a run's body. A SilentAbort ends it as already told; any other error ends it too and is
// handed back, so that the run tidies up before the seller is told.
template <typename Body> std::exception_ptr runGuarded(Body body)
{
    try {
        body();
    } catch (const SilentAbort &) {
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

// The first line a page shows: a marketplace page without the shipping form says there why.
QString pageMessage(WebBrowser &browser)
{
    // Lines over 60 characters are cut to 60 with an ellipsis appended, so a 75-character notice
    // shows its first 60.
    const int longest = 60;
    // Only CR LF splits lines; simplified() then folds any other whitespace within a line into
    // single spaces.
    const QStringList lines = browser.pageText().split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        const QString text = line.simplified();
        if (text.isEmpty())
            continue;
        return text.size() > longest ? text.left(longest) + QStringLiteral("…") : text;
    }
    return {};
}

QString pageSays(WebBrowser &browser, const QString &prefix, const QString &whenSilent)
{
    const QString message = pageMessage(browser);
    // A silent page gives whenSilent alone; otherwise the prefix comes before the page's first
    // line.
    return message.isEmpty() ? whenSilent : prefix + message;
}

// Why a page that finished loading is no page: its HTTP status or the browser's word; empty
// when it loaded.
QString loadFailure(const WebBrowser &browser, const QString &page)
{
    // The HTTP status is tested before the browser's own success flag, so a 404 page is reported
    // by its status.
    if (browser.lastHttpStatus() >= 400)
        return page + QStringLiteral("没有打开(HTTP %1)").arg(browser.lastHttpStatus());
    if (!browser.lastLoadSucceeded()) {
        // The browser's own words are English: they go to standard error.
        qWarning("%s did not load: %s", qPrintable(browser.url().toString()),
                 qPrintable(browser.lastLoadError()));
        return page + QStringLiteral("没有打开(网络连接出错)");
    }
    return {};
}

// An error that stops a run, in the seller's words; the technical detail goes to standard
// error.
QString errorText(const std::exception &error)
{
    if (const auto *explained = dynamic_cast<const ExplainedError *>(&error)) {
        qWarning("shipping stopped: %s", qPrintable(explained->detail()));
        // The reason names a damaged file or a full disk as every path tells them.
        return explained->withReason(explained->userText().isEmpty()
                                         ? QStringLiteral("数据读写出错")
                                         : explained->userText());
    }
    // Any other exception shows the seller only a generic internal-error text, while its what()
    // goes to standard error.
    qWarning("shipping stopped: %s", error.what());
    return QStringLiteral("程序内部出错");
}

} // namespace

AutoShipper::AutoShipper(ShippingData &data, ShippingRunView &view)
    : m_data(data), m_view(view), m_store(data.database())
{
}

RankingLayout AutoShipper::rankingLayout()
{
    // A browser version above 6 reads the page in the modern layout; 6 and below use the old one.
    return dbware().ieVersion > 6 ? RankingLayout::Modern : RankingLayout::Old;
}

QString AutoShipper::failureLine(const QString &ddh, const QString &buyer, const QString &goods,
                                 const QString &reason)
{
    // Each field follows its label with no separator, and the time is taken when the line is made.
    return QStringLiteral("发货失败：订单号：") + ddh + QStringLiteral("买家店铺名：") + buyer +
           QStringLiteral("商品名称：") + goods + QStringLiteral("自动发货时间：") + logTime() +
           QStringLiteral("，原因：") + reason;
}

QString AutoShipper::skipLine(const QString &ddh, const QString &buyer, const QString &goods)
{
    return QStringLiteral("发货失败(快递单号为空或为屯货或已经发货)：订单号：") + ddh +
           QStringLiteral("买家店铺名：") + buyer + QStringLiteral("商品名称：") + goods +
           QStringLiteral("自动发货时间：") + logTime();
}

bool AutoShipper::rankCourierButtons(RankingLayout layout)
{
    // The whole shipping page loads first: seconds for the user to wait.
    struct Busy {
        ShippingRunView &view;
        explicit Busy(ShippingRunView &v) : view(v) { view.showBusy(true); }
        ~Busy() { view.showBusy(false); }
    } busy(m_view);
    // The page is that of the list's current row, so the ranking depends on where the list stands.
    // The busy indicator set above goes off on every exit, a throw included.
    DataSet &shippingList = *m_data.shippingList();
    const QString ddh = shippingList.text(QStringLiteral("ddh"));
    if (!m_view.openPage(consignPage(ddh)))
        return false;
    const QString html = m_view.browser().html();
    // The flag is reset only after the page opened. A ranking that throws therefore leaves
    // time-limited shipping unoffered, while a page that failed to open keeps the previous answer.
    m_timeLimitedOffered = false;
    const CourierRanking ranking = ::rankCourierButtons(html, layout);
    m_timeLimitedOffered = ranking.timeLimited;
    m_rankedPiece = ranking.lastPiece;
    // A row the database refuses is passed over; the ranking goes on with the next.
    for (const CourierButtons &buttons : ranking.rows)
        m_store.addCourierButtons(buttons);
    return true;
}

bool AutoShipper::rankIfEmpty()
{
    // Ranking happens only while the store holds no courier buttons. The result true means a
    // ranking was attempted, whether or not its page opened.
    if (m_store.courierButtonCount() != 0)
        return false;
    rankCourierButtons(rankingLayout());
    return true;
}

bool AutoShipper::refuseTimeLimited()
{
    // Refuses only in time-limited mode, and only when the last ranking found no time-limited
    // offer.
    if (m_view.mode() != ShippingMode::TimeLimited || m_timeLimitedOffered)
        return false;
    Prompter::instance().notice(messageTitle, timeLimitedRefusal);
    return true;
}

bool AutoShipper::prepareRun()
{
    // Ranking comes first because it may open a page and it sets the time-limited answer the
    // refusal reads. Address and log are cleared only for a run that goes ahead.
    rankIfEmpty();
    if (m_view.stopRequested() || refuseTimeLimited())
        return false;
    m_view.forgetAddress();
    m_view.clearLog();
    return true;
}

void AutoShipper::log(const QString &line)
{
    m_view.logLine(line);
}

void AutoShipper::showLogIfAny()
{
    if (!m_view.logEmpty())
        m_view.showLogTab();
}

bool AutoShipper::shippedWithItsOrder(const QString &ddh) const
{
    // A sub-order such as "123_2" counts as shipped with order "123" when that order shipped in
    // this run. It must start with the order, have an underscore right after it and at least one
    // character more, so "123" and "1234_1" do not match.
    for (const QString &order : m_shippedThisRun) {
        if (ddh.size() > order.size() + 1 && ddh.startsWith(order) &&
            ddh.at(order.size()) == QLatin1Char('_'))
            return true;
    }
    return false;
}

void AutoShipper::setProgress(const QString &text)
{
    m_view.showProgress(text);
    // Events are processed so the text paints while the run keeps the event loop busy.
    QCoreApplication::processEvents();
}

void AutoShipper::hideProgress()
{
    m_view.showProgress(QString());
}

void AutoShipper::reopen(DataSet &shippingList)
{
    // A list without SQL is left alone; otherwise closing and opening it rereads the rows, so the
    // states the run wrote show.
    if (shippingList.sql().trimmed().isEmpty())
        return;
    shippingList.close();
    shippingList.open();
}

bool AutoShipper::waitForDetailPage(const bool &answered)
{
    const QString target = detailPageAddress();
    WebBrowser &browser = m_view.browser();
    const int tests = Intervals::current().detailTests;
    // At most detailTests tests, with detailPause between them and none after the last: 5 tests at
    // 2000 ms wait at most four pauses, about 8 s.
    for (int test = 0; test < tests; ++test) {
        if (m_view.lastAddress().contains(target))
            return true;
        // The marketplace answered with another page, a refusal as a rule: read at once.
        if ((answered || !m_view.lastAddress().isEmpty()) && !browser.busy())
            return false;
        if (test + 1 == tests)
            break;
        // A new address or a page that finished loading ends the pause early.
        QEventLoop pause;
        QTimer::singleShot(Intervals::current().detailPause, &pause, &QEventLoop::quit);
        QObject::connect(&browser, &WebBrowser::navigateComplete, &pause, &QEventLoop::quit);
        QObject::connect(&browser, &WebBrowser::documentComplete, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return false;
}

QString AutoShipper::unconfirmedReason(bool clickedAny)
{
    if (!clickedAny)
        return QStringLiteral("发货网页上没有找到要点的发货按钮");
    WebBrowser &browser = m_view.browser();
    // Nothing came back from the submission, or it is still on its way.
    if (m_view.lastAddress().isEmpty() || browser.busy()) {
        const Intervals &intervals = Intervals::current();
        // The seconds told match the pauses of waitForDetailPage(). For example, 5 tests at 2000
        // ms give (5 - 1) × 2000 / 1000 = 8, and a single test gives 0, which is raised to 1.
        const int waited =
            qMax(1, qRound((intervals.detailTests - 1) * intervals.detailPause / 1000.0));
        return QStringLiteral("%1秒内没有等到淘宝的发货确认").arg(waited);
    }
    // A load failure is named before the page's own words are read.
    if (const QString failed = loadFailure(browser, QStringLiteral("提交发货后网页"));
        !failed.isEmpty())
        return failed;
    return pageSays(browser, QStringLiteral("提交发货后淘宝显示："),
                    QStringLiteral("提交发货后淘宝没有显示订单详情"));
}

AutoShipper::ListedOrder AutoShipper::currentOrder(const DataSet &shippingList)
{
    // The current row's iid, order number, buyer and goods: the fields the log lines need.
    return {shippingList.integer(QStringLiteral("iid")), shippingList.text(QStringLiteral("ddh")),
            shippingList.text(QStringLiteral("tbyhm")), shippingList.text(QStringLiteral("cpmc"))};
}

QList<AutoShipper::ListedOrder> AutoShipper::listedOrders(DataSet &shippingList)
{
    // Rows not yet fetched are fetched first, so rowCount() covers the whole list.
    if (shippingList.rowsPending())
        shippingList.fetchAll();
    QList<ListedOrder> orders;
    const int rows = shippingList.rowCount();
    orders.reserve(rows);
    // The snapshot lets the walk find each order again by iid after the list has moved or been
    // edited.
    for (int row = 0; row < rows; ++row)
        orders.append({shippingList.value(row, QStringLiteral("iid")).toLongLong(),
                       shippingList.value(row, QStringLiteral("ddh")).toString(),
                       shippingList.value(row, QStringLiteral("tbyhm")).toString(),
                       shippingList.value(row, QStringLiteral("cpmc")).toString()});
    return orders;
}

bool AutoShipper::askByClick(const QString &title, const QString &text)
{
    // questionEnded() runs however the question ends, a throw included; keys pressed while it
    // shows go to the view to be refused.
    const auto answered = qScopeGuard([this] { m_view.questionEnded(); });
    return Prompter::instance().askByClick(
        title, text, [this](const QKeyEvent *key) { m_view.refuseKeyDuringQuestion(key); });
}

void AutoShipper::logUnsent(const QList<ListedOrder> &orders, qsizetype from, const QString &reason)
{
    // Logs every order from index from to the end with the same reason; a from at or past the end
    // logs nothing.
    for (qsizetype i = from; i < orders.size(); ++i)
        log(failureLine(orders[i].ddh, orders[i].buyer, orders[i].goods, reason));
}

void AutoShipper::walk(const QList<ListedOrder> &orders,
                       const std::function<QString(int)> &progress, bool resetBarcodeCheck)
{
    const QString closed = QStringLiteral("发货窗口已关闭，这条订单没有发送");
    // Cleared per walk, so sub-orders count as shipped with their order only within this walk.
    m_shippedThisRun.clear();
    qsizetype next = 0;
    try {
        for (; next < orders.size(); ++next) {
            // A stop request ends the loop before the order at next is tried. next still points at
            // it, so the closing log below names it and every later order as not sent.
            if (m_view.stopRequested())
                break;
            setProgress(progress(int(next) + 1));
            // A Stopped outcome also leaves next on that order. Failed, Skipped and
            // ShippedWithOrder go on to the next order.
            if (shipOrStop(orders[next], resetBarcodeCheck) == Outcome::Stopped)
                break;
        }
    } catch (...) {
        // shipOrStop() has already logged the failing order, so only the orders after it are
        // logged here before the error is passed on.
        logUnsent(orders, next + 1, QStringLiteral("前面的订单出错，发货已中止，这条订单没有发送"));
        showLogIfAny();
        throw;
    }
    // After a full pass, next equals the count and nothing is logged.
    logUnsent(orders, next, closed);
    showLogIfAny();
}

AutoShipper::Outcome AutoShipper::shipOrStop(const ListedOrder &order, bool resetBarcodeCheck,
                                             bool refuseTimeLimitedHere)
{
    try {
        DataSet &shippingList = *m_data.shippingList();
        // locate() makes the order the list's current row, which shipCurrentOrder() reads. An
        // order gone from the list fails alone, and the walk goes on.
        if (!shippingList.isOpen() || !shippingList.locate(QStringLiteral("iid"), order.iid)) {
            log(failureLine(order.ddh, order.buyer, order.goods,
                            QStringLiteral("发货列表中已经没有这条订单，没有发送")));
            return Outcome::Failed;
        }
        return shipCurrentOrder(resetBarcodeCheck, refuseTimeLimitedHere);
    } catch (const std::exception &error) {
        // Any std::exception is logged against this order in the seller's words, then passed on to
        // stop the run.
        log(failureLine(order.ddh, order.buyer, order.goods,
                        QStringLiteral("出错，发货已中止：") + errorText(error)));
        showLogIfAny();
        throw;
    }
}

AutoShipper::Outcome AutoShipper::shipCurrentOrder(bool resetBarcodeCheck,
                                                   bool refuseTimeLimitedHere)
{
    const UnattendedRun unattended; // nobody waits at the screen while an order ships
    DataSet &shippingList = *m_data.shippingList();
    const ShippingMode mode = m_view.mode();
    const QString ddh = shippingList.text(QStringLiteral("ddh"));
    const QString buyer = shippingList.text(QStringLiteral("tbyhm"));
    const QString goods = shippingList.text(QStringLiteral("cpmc"));
    const QString kdmc = shippingList.text(QStringLiteral("kdmc"));
    const QString remark = shippingList.text(QStringLiteral("mfbz"));
    QString kddh = shippingList.text(QStringLiteral("kddh"));

    // These modes ship without a waybill number: the row gets "-".
    if ((mode == ShippingMode::TimeLimited || mode == ShippingMode::NoLogistics) &&
        kddh.isEmpty()) {
        shippingList.edit();
        shippingList.setField(QStringLiteral("kddh"), QStringLiteral("-"));
        // The row is posted before the page opens, and the local copy follows, so the walk fills
        // in the same dash.
        ShippingStore::postOrCancel(shippingList);
        kddh = QStringLiteral("-");
    }
    m_view.forgetAddress();

    // The list still shows the state it was read with: a row unshipped there but shipped now
    // was shipped with its order by this run, or meanwhile elsewhere (skipped as shipped).
    const bool heldOrShippedBefore =
        shippingList.boolean(QStringLiteral("sfth")) ||
        shippingList.text(QStringLiteral("sffh")) == QStringLiteral("是");
    // isShipped() asks the database now. A row the list shows unshipped but that is shipped now is
    // passed over without a log line when an order shipped earlier in this run carries it ("123_2"
    // after "123"). Otherwise it is logged as skipped.
    if (!heldOrShippedBefore && m_store.isShipped(ddh) && shippedWithItsOrder(ddh))
        return Outcome::ShippedWithOrder;
    if (heldOrShippedBefore || m_store.isShipped(ddh)) {
        log(skipLine(ddh, buyer, goods));
        return Outcome::Skipped;
    }

    const auto fail = [&](const QString &reason) {
        log(failureLine(ddh, buyer, goods, reason));
        return Outcome::Failed;
    };

    // The ranking opens this order's page itself; it is not loaded a second time.
    const bool ranked = m_store.courierButtonCount() == 0;
    // With no buttons stored, the ranking opens this order's page, since it uses the current row's
    // number, and its success stands for the open.
    bool pageOpen = ranked && rankCourierButtons(rankingLayout());
    // The offline modes add their button positions to a base that is read after any ranking above,
    // so buttons that ranking stored are counted.
    const int base = (mode == ShippingMode::SelfArranged || mode == ShippingMode::NoLogistics)
                         ? m_store.offlineBaseOrdinal()
                         : 0;
    if (!ranked)
        pageOpen = m_view.openPage(consignPage(ddh));
    if (!pageOpen) {
        // A stop during the open ends the walk as Stopped; otherwise the open is logged as timed
        // out.
        if (m_view.stopRequested())
            return Outcome::Stopped;
        return fail(QStringLiteral("发货网页打开超时"));
    }
    WebBrowser &browser = m_view.browser();
    if (const QString failed = loadFailure(browser, QStringLiteral("发货网页")); !failed.isEmpty())
        return fail(failed);
    // When the caller asks for it, the time-limited check comes here, after any ranking this call
    // has just done, and ends the run with SilentAbort.
    if (refuseTimeLimitedHere && refuseTimeLimited())
        throw SilentAbort();

    bool clickedAny = false;
    bool walkLost = false;
    // A page that finishes loading after the walk is the marketplace's answer.
    bool answered = false;
    // The handler captures a local flag, so the scope guard below disconnects it on every return,
    // before the flag goes out of scope.
    const QMetaObject::Connection answerSeen =
        QObject::connect(&browser, &WebBrowser::documentComplete, [&answered] { answered = true; });
    const auto forgetAnswer = qScopeGuard([&] { QObject::disconnect(answerSeen); });
    // A page that is no HTML document gets no walk. clickedAny stays false, and unless the detail
    // page still appears, the failure says no button was found.
    if (browser.isHtmlDocument()) {
        ConsignWalk walk;
        walk.mode = mode;
        walk.remark = remark;
        walk.waybill = kddh;
        walk.courierName = kdmc;
        const CourierCode code = courierCodeFor(kdmc);
        switch (mode) {
        // Online mode uses the ordinals stored for this courier by the ranking, if any, and the
        // input named by its online code. A courier without an online code leaves all three unset.
        case ShippingMode::Online:
            if (!code.onlineCode.isEmpty()) {
                if (const auto buttons = m_store.courierButtons(kdmc)) {
                    walk.selectOrdinal = buttons->select;
                    walk.confirmOrdinal = buttons->confirm;
                }
                walk.inputId = QStringLiteral("onlineMailNo") + code.onlineCode;
            }
            break;
        // Self-arranged mode puts the confirm button at the base plus the courier's offset. A
        // courier listed as another company sends its code instead of filling a waybill input,
        // with its own name only for OTHER.
        case ShippingMode::SelfArranged:
            walk.confirmOrdinal = base + code.offset;
            walk.otherCompany = code.otherCompany;
            if (code.otherCompany) {
                walk.otherCode = code.offlineCode;
                walk.otherName = code.offlineCode == QLatin1String("OTHER") ? kdmc : QString();
            } else {
                walk.inputId = QStringLiteral("offlineMailNo") + code.offlineCode;
            }
            break;
        case ShippingMode::NoLogistics:
            walk.confirmOrdinal = base + 18;
            break;
        case ShippingMode::TimeLimited:
            break;
        }
        // Only an address the marketplace shows after this walk counts.
        m_view.forgetAddress();
        QString error;
        // The walk's settings travel as one script argument, not as text inside the script.
        const QVariant result =
            browser.runScriptWithArgs(consignWalkScript(), {walk.toScriptArgument()}, &error);
        if (!result.isValid()) {
            // The walk may have clicked before its answer was lost (a page busy with the
            // submission answers late): what the marketplace then shows still decides.
            qWarning("shipping page of order %s: the walk script failed: %s", qPrintable(ddh),
                     qPrintable(error));
            walkLost = true;
            clickedAny = true;
        } else {
            const ConsignWalkResult walked = consignWalkResult(result);
            // A page without the shipping form, such as the marketplace's answer for an order
            // shipped already: its own words say why.
            if (!walked.hasRemark)
                return fail(pageSays(browser, QStringLiteral("发货网页上没有发货表单，网页显示："),
                                     QStringLiteral("发货网页上没有发货表单")));
            // Elements the script could not fill do not fail the order; only whether anything was
            // clicked and the answer that follows decide.
            if (walked.errors > 0)
                qWarning("shipping page of order %s: %d elements refused, the first: %s",
                         qPrintable(ddh), walked.errors, qPrintable(walked.firstError));
            clickedAny = !walked.clicked.isEmpty();
        }
    }

    // A lost walk with no address seen means the page never answered. Any other wait failure is
    // explained by unconfirmedReason().
    if (!waitForDetailPage(answered)) {
        if (walkLost && m_view.lastAddress().isEmpty())
            return fail(QStringLiteral("发货网页出错：网页没有回应自动发货的操作"));
        return fail(unconfirmedReason(clickedAny));
    }
    // The detail page finishes loading before the next order's page is asked for: a
    // navigation that replaces a page still loading reports no start of its own, and its wait
    // would then run until the browser's start allowance is spent.
    m_view.browser().waitUntilComplete(Intervals::current().pageWaitPolls);
    // The marketplace has confirmed by this point, so a database failure is told as shipped but
    // not recorded.
    explainFailure(QStringLiteral("淘宝已确认订单") + ddh +
                       QStringLiteral("发货，但发货状态没有写入数据库。"),
                   [&] { m_store.recordShipment(ddh, resetBarcodeCheck); });
    // Remembered for shippedWithItsOrder(), and only after the shipment was recorded.
    m_shippedThisRun.append(ddh);
    if (resetBarcodeCheck) {
        // In a run that checks barcodes, the checked goods and the check group are closed and the
        // view's check is cleared after each shipped order.
        m_data.checkedGoods()->close();
        m_data.checkGroup()->close();
        m_view.clearBarcodeCheck();
    }
    return Outcome::Shipped;
}

void AutoShipper::generalRun(bool batch, const QString &parcel)
{
    DataSet &shippingList = *m_data.shippingList();
    // Progress is hidden and the list reopened even after a failure, and both errors are reported
    // only after that tidy-up, the run's own error first.
    const std::exception_ptr error = runGuarded([&] {
        // Only batch runs show the browser; the same flag, inverted, asks walk() to reset the
        // barcode check after each order.
        if (batch)
            m_view.showBrowser();
        if (!prepareRun())
            return;
        // A closed or empty list ends the run quietly, after the preparation.
        if (!shippingList.isOpen() || shippingList.isEmpty())
            return;
        QString question =
            QStringLiteral("您确定要进行批量发货吗？物流方式；") + modeName(m_view.mode());
        // A parcel text, when given, is added to the question on its own line.
        if (!parcel.isEmpty())
            question += QLatin1Char('\n') + parcel;
        if (!askByClick(askTitle, question))
            return;
        walk(
            listedOrders(shippingList),
            [batch](int counter) -> QString {
                return QStringLiteral("系统正在发第") + QString::number(counter) +
                       (batch ? QStringLiteral("条订单") : QStringLiteral("条订单，请稍等"));
            },
            !batch);
    });
    hideProgress();
    const std::exception_ptr reopenError = runGuarded([&] { reopen(shippingList); });
    reportFailure(error);
    reportFailure(reopenError);
}

void AutoShipper::oneRecordRun()
{
    DataSet &shippingList = *m_data.shippingList();
    // Unlike the other runs, this one does not rank up front: a due ranking happens inside
    // shipOrStop(), which is then asked to make the time-limited check itself.
    const std::exception_ptr error = runGuarded([&] {
        m_view.showBrowser();
        m_view.forgetAddress();
        m_view.clearLog();
        setProgress(QStringLiteral("系统正在发货，请稍等"));
        const QString mode = modeName(m_view.mode());
        if (!shippingList.isOpen() || shippingList.isEmpty())
            return;
        // The order is taken before the question, from the row the seller is looking at.
        const ListedOrder order = currentOrder(shippingList);
        m_shippedThisRun.clear();
        if (!askByClick(askTitle, QStringLiteral("您确定要把当前收货人为:") +
                                      shippingList.text(QStringLiteral("sfrxm")) +
                                      QStringLiteral("产品名称为:") +
                                      shippingList.text(QStringLiteral("cpmc")) +
                                      QStringLiteral("的记录发货吗？") +
                                      QStringLiteral("物流方式：") + mode))
            return;
        // A stop logs this order as not sent. The list is then not reopened, because reopen() here
        // sits inside the guarded body.
        if (shipOrStop(order, false, true) == Outcome::Stopped) {
            logUnsent({order}, 0, QStringLiteral("发货窗口已关闭，这条订单没有发送"));
            return;
        }
        showLogIfAny();
        reopen(shippingList);
    });
    hideProgress();
    reportFailure(error);
}

void AutoShipper::preScannedRun()
{
    DataSet &shippingList = *m_data.shippingList();
    const std::exception_ptr error = runGuarded([&] {
        m_view.showBrowser();
        const QString mode = modeName(m_view.mode());
        const QString shop = m_view.shop();
        // The shops are counted apart, so that a No leaves the list as it was.
        bool shopAsked = false;
        // With two or more shops, the question names the shop and replaces the general question
        // asked later.
        if (m_store.preScannedShopCount() >= 2) {
            shopAsked = true;
            if (!askByClick(QString(), QStringLiteral("要发货的订单存在不同的卖出店铺，您确定发") +
                                           shop + QStringLiteral("店铺的货吗？") +
                                           QStringLiteral("物流方式；") + mode))
                return;
        }
        // The list now holds the pre-scanned orders of the chosen shop; if there are none, the run
        // ends before any ranking.
        ShippingStore::loadPreScanned(shippingList, shop);
        if (shippingList.isEmpty())
            return;
        if (!prepareRun())
            return;
        if (!shopAsked &&
            !askByClick(askTitle,
                        QStringLiteral("您确定要下面列表中的订单全部发货吗？物流方式；") + mode))
            return;
        walk(
            listedOrders(shippingList),
            [](int counter) -> QString {
                return QStringLiteral("正在发送第") + QString::number(counter) +
                       QStringLiteral("条订单");
            },
            false);
    });
    hideProgress();
    // Reopening runs guarded on its own so that its failure is also reported, after the run's own
    // error.
    const std::exception_ptr reopenError = runGuarded([&] { reopen(shippingList); });
    reportFailure(error);
    reportFailure(reopenError);
}
