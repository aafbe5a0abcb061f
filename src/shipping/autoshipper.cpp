#include "autoshipper.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include "clock.h"
#include "consignpagescript.h"
#include "couriercodes.h"
#include "dataset.h"
#include "dbhouse.h"
#include "dbware.h"
#include "formzzfh.h"
#include "global.h"
#include "handlerguard.h"
#include "intervals.h"
#include "marketplace.h"
#include "programtitles.h"
#include "prompter.h"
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

// Runs a run's body: any error ends it without a message (kept on standard error).
template <typename Body> bool runGuarded(Body body)
{
    try {
        body();
        return true;
    } catch (const SilentAbort &) {
    } catch (const std::exception &error) {
        qWarning("shipping run ended: %s", error.what());
    }
    return false;
}

} // namespace

AutoShipper::AutoShipper(TFormzzfh &window) : m_window(window), m_store(window.dbhouse().database())
{
}

RankingLayout AutoShipper::rankingLayout()
{
    return dbware().ieVersion > 6 ? RankingLayout::Modern : RankingLayout::Old;
}

QString AutoShipper::failureLine(const QString &ddh, const QString &buyer, const QString &goods)
{
    return QStringLiteral("发货失败：订单号：") + ddh + QStringLiteral("买家店铺名：") + buyer +
           QStringLiteral("商品名称：") + goods + QStringLiteral("自动发货时间：") + logTime();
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
    const TFormzzfh::BusyLine busy(m_window);
    DataSet &qzzfh = *m_window.dbhouse().qzzfh();
    const QString ddh = qzzfh.text(QStringLiteral("ddh"));
    if (!m_window.openPage(m_window.EmbeddedWB1(), consignPage(ddh)))
        return false;
    const QString html = m_window.EmbeddedWB1()->html();
    dbware().timeLimitedLogistics = false;
    const CourierRanking ranking = ::rankCourierButtons(html, layout);
    dbware().timeLimitedLogistics = ranking.timeLimited;
    m_window.Memo2()->setPlainText(ranking.lastPiece);
    // A row the database refuses is passed over; the ranking goes on with the next.
    for (const CourierButtons &buttons : ranking.rows)
        m_store.addCourierButtons(buttons);
    return true;
}

bool AutoShipper::rankIfEmpty()
{
    if (m_store.courierButtonCount() != 0)
        return false;
    rankCourierButtons(rankingLayout());
    return true;
}

bool AutoShipper::refuseTimeLimited()
{
    if (m_window.mode() != ShippingMode::TimeLimited || dbware().timeLimitedLogistics)
        return false;
    Prompter::instance().notice(messageTitle, timeLimitedRefusal);
    return true;
}

void AutoShipper::log(const QString &line)
{
    m_window.Memo3()->appendPlainText(line);
}

void AutoShipper::showLogIfAny()
{
    if (!m_window.Memo3()->toPlainText().isEmpty())
        m_window.PageControl1()->setCurrentWidget(m_window.TabSheet2());
}

void AutoShipper::setProgress(const QString &text)
{
    m_window.lsend()->setText(text);
    m_window.lsend()->setVisible(true);
    Q_EMIT m_window.progressShown(text);
    QCoreApplication::processEvents();
}

void AutoShipper::hideProgress()
{
    m_window.lsend()->setText(QString());
    m_window.lsend()->setVisible(false);
}

void AutoShipper::reopen(DataSet &qzzfh)
{
    if (qzzfh.sql().trimmed().isEmpty())
        return;
    qzzfh.close();
    qzzfh.open();
}

bool AutoShipper::waitForDetailPage()
{
    const QString target = detailPageAddress();
    const int tests = Intervals::current().detailTests;
    for (int test = 0; test < tests; ++test) {
        if (m_window.Edit3()->text().contains(target))
            return true;
        if (test + 1 == tests)
            break;
        // A new address ends the pause early.
        QEventLoop pause;
        QTimer::singleShot(Intervals::current().detailPause, &pause, &QEventLoop::quit);
        QObject::connect(m_window.EmbeddedWB1(), &WebBrowser::navigateComplete, &pause,
                         &QEventLoop::quit);
        pause.exec();
    }
    return false;
}

AutoShipper::Outcome AutoShipper::shipCurrentOrder(bool resetBarcodeCheck,
                                                   bool refuseTimeLimitedHere)
{
    DataSet &qzzfh = *m_window.dbhouse().qzzfh();
    const ShippingMode mode = m_window.mode();
    const QString ddh = qzzfh.text(QStringLiteral("ddh"));
    const QString buyer = qzzfh.text(QStringLiteral("tbyhm"));
    const QString goods = qzzfh.text(QStringLiteral("cpmc"));
    const QString kdmc = qzzfh.text(QStringLiteral("kdmc"));
    const QString remark = qzzfh.text(QStringLiteral("mfbz"));
    QString kddh = qzzfh.text(QStringLiteral("kddh"));

    // These modes ship without a waybill number: the row gets "-".
    if ((mode == ShippingMode::TimeLimited || mode == ShippingMode::NoLogistics) &&
        kddh.isEmpty()) {
        qzzfh.edit();
        qzzfh.setField(QStringLiteral("kddh"), QStringLiteral("-"));
        qzzfh.post();
        kddh = QStringLiteral("-");
    }
    m_window.Edit3()->clear();

    if (qzzfh.boolean(QStringLiteral("sfth")) ||
        qzzfh.text(QStringLiteral("sffh")) == QStringLiteral("是") || m_store.isShipped(ddh)) {
        log(skipLine(ddh, buyer, goods));
        return Outcome::Skipped;
    }

    // The ranking opens this order's page itself; it is not loaded a second time.
    const bool ranked = m_store.courierButtonCount() == 0;
    bool pageOpen = ranked && rankCourierButtons(rankingLayout());
    const int base = (mode == ShippingMode::SelfArranged || mode == ShippingMode::NoLogistics)
                         ? m_store.offlineBaseOrdinal()
                         : 0;
    if (!ranked)
        pageOpen = m_window.openPage(m_window.EmbeddedWB1(), consignPage(ddh));
    if (!pageOpen) {
        if (m_window.stopRequested())
            return Outcome::Stopped;
        log(failureLine(ddh, buyer, goods));
        return Outcome::Failed;
    }
    if (refuseTimeLimitedHere && refuseTimeLimited())
        throw SilentAbort();

    WebBrowser &browser = *m_window.EmbeddedWB1();
    if (browser.isHtmlDocument()) {
        ConsignWalk walk;
        walk.mode = mode;
        walk.remark = remark;
        walk.waybill = kddh;
        walk.courierName = kdmc;
        const CourierCode code = courierCodeFor(kdmc);
        switch (mode) {
        case ShippingMode::Online:
            if (!code.onlineCode.isEmpty()) {
                if (const auto buttons = m_store.courierButtons(kdmc)) {
                    walk.selectOrdinal = buttons->select;
                    walk.confirmOrdinal = buttons->confirm;
                }
                walk.inputId = QStringLiteral("onlineMailNo") + code.onlineCode;
            }
            break;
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
        m_window.Edit3()->clear();
        QString error;
        const QVariant result =
            browser.runScriptWithArgs(consignWalkScript(), {walk.toScriptArgument()}, &error);
        if (!result.isValid())
            throw std::runtime_error(
                QString(QStringLiteral("the shipping page failed: ") + error).toStdString());
        if (!consignWalkResult(result).hasRemark)
            throw std::runtime_error("the shipping page holds no goodsRemark");
    }

    if (!waitForDetailPage()) {
        log(failureLine(ddh, buyer, goods));
        return Outcome::Failed;
    }
    // The detail page finishes loading before the next order's page is asked for: a
    // navigation that replaces a page still loading reports no start of its own, and its wait
    // would then run until the browser's start allowance is spent.
    m_window.EmbeddedWB1()->waitUntilComplete(Intervals::current().pageWaitPolls);
    m_store.recordShipment(ddh, resetBarcodeCheck);
    if (resetBarcodeCheck) {
        m_window.dbhouse().qhdh()->close();
        m_window.dbhouse().qhdcx()->close();
        m_window.edit33()->clear();
        m_window.edit11()->clear();
    }
    return Outcome::Shipped;
}

void AutoShipper::generalRun(bool batch)
{
    DataSet &qzzfh = *m_window.dbhouse().qzzfh();
    runGuarded([&] {
        if (batch)
            m_window.pagecontrol2()->setCurrentWidget(m_window.tabs1());
        rankIfEmpty();
        if (m_window.stopRequested())
            return;
        if (refuseTimeLimited())
            return;
        m_window.Edit3()->clear();
        m_window.Memo3()->clear();
        if (!qzzfh.isOpen() || qzzfh.isEmpty())
            return;
        if (!Prompter::instance().ask(askTitle,
                                      QStringLiteral("您确定要进行批量发货吗？物流方式；") +
                                          modeName(m_window.mode())))
            return;
        int counter = 0;
        for (qzzfh.first(); !qzzfh.eof() && !m_window.stopRequested(); qzzfh.next()) {
            ++counter;
            setProgress(QStringLiteral("系统正在发第") + QString::number(counter) +
                        (batch ? QStringLiteral("条订单") : QStringLiteral("条订单，请稍等")));
            shipCurrentOrder(!batch);
        }
        showLogIfAny();
    });
    hideProgress();
    runGuarded([&] { reopen(qzzfh); });
}

void AutoShipper::oneRecordRun()
{
    DataSet &qzzfh = *m_window.dbhouse().qzzfh();
    runGuarded([&] {
        m_window.pagecontrol2()->setCurrentWidget(m_window.tabs1());
        m_window.Edit3()->clear();
        m_window.Memo3()->clear();
        setProgress(QStringLiteral("系统正在发货，请稍等"));
        const QString mode = modeName(m_window.mode());
        if (!qzzfh.isOpen() || qzzfh.isEmpty())
            return;
        if (!Prompter::instance().ask(
                askTitle,
                QStringLiteral("您确定要把当前收货人为:") + qzzfh.text(QStringLiteral("sfrxm")) +
                    QStringLiteral("产品名称为:") + qzzfh.text(QStringLiteral("cpmc")) +
                    QStringLiteral("的记录发货吗？") + QStringLiteral("物流方式：") + mode))
            return;
        if (shipCurrentOrder(false, true) == Outcome::Stopped)
            return;
        showLogIfAny();
        reopen(qzzfh);
    });
    hideProgress();
}

void AutoShipper::preScannedRun()
{
    DataSet &qzzfh = *m_window.dbhouse().qzzfh();
    runGuarded([&] {
        m_window.pagecontrol2()->setCurrentWidget(m_window.tabs1());
        const QString mode = modeName(m_window.mode());
        const QString shop = m_window.cbmcdp()->currentText();
        // The shops are counted apart, so that a No leaves the list as it was.
        bool shopAsked = false;
        if (m_store.preScannedShopCount() >= 2) {
            shopAsked = true;
            if (!Prompter::instance().ask(
                    QString(), QStringLiteral("要发货的订单存在不同的卖出店铺，您确定发") + shop +
                                   QStringLiteral("店铺的货吗？") + QStringLiteral("物流方式；") +
                                   mode))
                return;
        }
        ShippingStore::loadPreScanned(qzzfh, shop);
        if (qzzfh.isEmpty())
            return;
        rankIfEmpty();
        if (m_window.stopRequested())
            return;
        if (refuseTimeLimited())
            return;
        m_window.Edit3()->clear();
        m_window.Memo3()->clear();
        if (!shopAsked &&
            !Prompter::instance().ask(
                askTitle, QStringLiteral("您确定要下面列表中的订单全部发货吗？物流方式；") + mode))
            return;
        int counter = 0;
        for (qzzfh.first(); !qzzfh.eof() && !m_window.stopRequested(); qzzfh.next()) {
            ++counter;
            setProgress(QStringLiteral("正在发送第") + QString::number(counter) +
                        QStringLiteral("条订单"));
            shipCurrentOrder(false);
        }
        showLogIfAny();
    });
    hideProgress();
    runGuarded([&] { reopen(qzzfh); });
}
