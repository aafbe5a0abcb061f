// The shipping runs driven through a view of the test's own, without the auto-shipping window:
// the run needs only its view, the data module and the marketplace's pages.
#include <QApplication>
#include <QTest>

#include "autoshipper.h"
#include "commandguard.h"
#include "dataset.h"
#include "fixtureserver.h"
#include "intervals.h"
#include "mainwindowfixture.h"
#include "marketplace.h"
#include "orderdatamodule.h"
#include "orderrows.h"
#include "programsettings.h"
#include "scriptedprompter.h"
#include "shippingdata.h"
#include "shippingfixture.h"
#include "shippingrunview.h"
#include "shippingsite.h"
#include "shippingstore.h"
#include "webbrowser.h"

namespace {

// The shop that FakeRunView reports by default, taken from ShippingFixture so that it matches the
// fixture's.
const QString testShop = ShippingFixture::shop;

// Records what a run shows; the browser is a bare one, never shown.
class FakeRunView : public ShippingRunView {
public:
    FakeRunView()
    {
        // lastAddress is therefore the last page the bare browser finished loading, until
        // forgetAddress clears it.
        QObject::connect(&m_browser, &WebBrowser::navigateComplete,
                         [this](const QUrl &url) { m_lastAddress = url.toString(); });
    }

    ShippingMode mode() const override { return shippingMode; }
    QString shop() const override { return shopName; }
    WebBrowser &browser() override { return m_browser; }
    // Pages open through the same CommandGuard that the tests run the shipper in with guard.run.
    bool openPage(const QString &address) override { return guard.openPage(m_browser, address); }
    QString lastAddress() const override { return m_lastAddress; }
    void forgetAddress() override { m_lastAddress.clear(); }
    void showBrowser() override { ++browserShown; }
    void showProgress(const QString &text) override
    {
        progress << text;
        // Simulates the user closing the window: with stopAfterProgress = 1, the first text
        // "系统正在发第1条订单" sets stop, and stopRequested reports it from then on.
        if (stopAfterProgress > 0 && progress.size() == stopAfterProgress)
            stop = true;
    }
    void showBusy(bool busy) override { busyShown << busy; }
    void clearLog() override { log.clear(); }
    void logLine(const QString &line) override { log << line; }
    bool logEmpty() const override { return log.isEmpty(); }
    void showLogTab() override { ++logTabShown; }
    void clearBarcodeCheck() override { ++barcodeCleared; }
    void refuseKeyDuringQuestion(const QKeyEvent *) override { ++keysRefused; }
    void questionEnded() override { ++questionsEnded; }
    bool stopRequested() const override { return stop; }

    ShippingMode shippingMode = ShippingMode::SelfArranged;
    QString shopName = testShop;
    CommandGuard guard;
    QStringList progress; // an empty text hides it
    QList<bool> busyShown;
    QStringList log;
    int browserShown = 0;
    int logTabShown = 0;
    int barcodeCleared = 0;
    int keysRefused = 0;
    int questionsEnded = 0;
    // The user closes the window once this many progress texts were shown (0: never).
    int stopAfterProgress = 0;
    bool stop = false;

private:
    WebBrowser m_browser;
    QString m_lastAddress;
};

} // namespace

// The fixture's page server is started once for all tests and stopped at the end, while each test
// gets its own fixture state from setUp and tearDown.
class TestShippingRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void batchRunShipsSkipsAndLogs();
    void listedRunEmptiesTheBarcodeCheck();
    void stopEndsTheRunBeforeTheNextOrder();

private:
    Connection db() const { return m_shipping.db(); }
    DataSet &shippingList() const { return m_shipping.shippingList(); }
    // A row of merge group 1 with a waybill number.
    void addOrder(const QString &ddh, const QVariantMap &more = {});
    void loadList() { m_shipping.loadList(); }
    bool shipped(const QString &ddh) const
    {
        return m_shipping.field(ddh, "sffh") == QStringLiteral("是");
    }

    ShippingFixture m_shipping;
    ShippingSite *m_site = nullptr;
    MainWindowFixture *m_fixture = nullptr;
    ShippingData *m_data = nullptr;
};

void TestShippingRun::initTestCase()
{
    QVERIFY(m_shipping.startServer());
    // Points into m_shipping and is valid until stopServer.
    m_site = &m_shipping.site();
}

void TestShippingRun::cleanupTestCase()
{
    m_site = nullptr;
    m_shipping.stopServer();
}

void TestShippingRun::init()
{
    m_shipping.setUp();
    // Both pointers point into m_shipping's state for this test and are reset in cleanup before
    // tearDown.
    m_fixture = &m_shipping.main();
    m_data = &m_shipping.data();
}

void TestShippingRun::cleanup()
{
    m_fixture = nullptr;
    m_data = nullptr;
    m_shipping.tearDown();
}

void TestShippingRun::addOrder(const QString &ddh, const QVariantMap &more)
{
    // The waybill number is "YD" followed by the whole ddh, and every row is in merge group 1.
    QVariantMap values = {{QStringLiteral("kddh"), QString(QStringLiteral("YD") + ddh)}};
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        values.insert(it.key(), it.value());
    m_shipping.addOrder(ddh, 1, values);
}

void TestShippingRun::batchRunShipsSkipsAndLogs()
{
    const QStringList orders = {QStringLiteral("81000000000001"), QStringLiteral("81000000000002"),
                                QStringLiteral("81000000000003")};
    addOrder(orders[0]);
    // A held order (sfth), which the run is expected to skip with a log line.
    addOrder(orders[1], {{QStringLiteral("sfth"), true}});
    addOrder(orders[2]);
    ShippingSite::Scenario notFound;
    notFound.pageStatus = 404;
    // The third order's shipping page answers with 404, so it fails with the HTTP status in its
    // log line.
    m_site->setScenario(orders[2], notFound);
    loadList();
    // Answers yes to the one question the run asks; exactly one prompt is expected at the end.
    m_fixture->prompter()->answer(true);
    FakeRunView view;
    AutoShipper shipper(*m_data, view);
    // The run is made inside the view's guard, the same one that openPage uses.
    view.guard.run([&] { shipper.generalRun(true); });

    QCOMPARE(m_site->submittedTradeIds(), QStringList{orders[0]});
    QVERIFY(shipped(orders[0]));
    QVERIFY(!shipped(orders[1]));
    QVERIFY(!shipped(orders[2]));
    // The ranking read the first order's page behind the moving gauge.
    QCOMPARE(view.busyShown, (QList<bool>{true, false}));
    // One progress text per order, then an empty text that hides the progress.
    QCOMPARE(view.progress, (QStringList{"系统正在发第1条订单", "系统正在发第2条订单",
                                         "系统正在发第3条订单", QString()}));
    QCOMPARE(view.log.size(), 2);
    QVERIFY(view.log[0].startsWith(
        QStringLiteral("发货失败(快递单号为空或为屯货或已经发货)：订单号：") + orders[1]));
    QVERIFY(view.log[1].startsWith(QStringLiteral("发货失败：订单号：") + orders[2]));
    QVERIFY(view.log[1].endsWith(QStringLiteral("，原因：发货网页没有打开(HTTP 404)")));
    QCOMPARE(view.logTabShown, 1);
    QCOMPARE(view.browserShown, 1);
    // The batch run keeps the barcode check.
    QCOMPARE(view.barcodeCleared, 0);
    QCOMPARE(m_fixture->prompter()->texts().size(), 1);
}

void TestShippingRun::listedRunEmptiesTheBarcodeCheck()
{
    const QString ddh = QStringLiteral("82000000000001");
    addOrder(ddh);
    // A barcode-check row, which the listed run is expected to remove.
    OrderRows::exec(db(), QStringLiteral("insert into tb_hdb(hbxh) values(1)"));
    // Ranked before: the page's last online courier, which the offline buttons follow.
    ShippingStore(db()).addCourierButtons({QStringLiteral("申通E物流"), 18, 19});
    loadList();
    m_fixture->prompter()->answer(true);
    FakeRunView view;
    AutoShipper shipper(*m_data, view);
    // false picks the listed run, which, unlike the batch run in the first test, clears the
    // barcode check.
    view.guard.run([&] { shipper.generalRun(false); });

    // On failure, the run's log is shown as the reason.
    QVERIFY2(shipped(ddh), qPrintable(view.log.join(QLatin1Char('\n'))));
    QCOMPARE(view.barcodeCleared, 1);
    QCOMPARE(OrderRows::count(db(), QStringLiteral("tb_hdb")), 0);
    // No ranking, so no gauge; the general run leaves the browser's tabs alone.
    QVERIFY(view.busyShown.isEmpty());
    QCOMPARE(view.browserShown, 0);
    QVERIFY(view.log.isEmpty());
    QCOMPARE(view.logTabShown, 0);
    // The last page the run loaded is the order detail page.
    QVERIFY(view.lastAddress().contains(QStringLiteral("order_detail_new.htm")));
}

void TestShippingRun::stopEndsTheRunBeforeTheNextOrder()
{
    const QStringList orders = {QStringLiteral("83000000000001"), QStringLiteral("83000000000002")};
    for (const QString &ddh : orders)
        addOrder(ddh);
    loadList();
    m_fixture->prompter()->answer(true);
    FakeRunView view;
    // The stop comes as soon as the first order's progress text is shown.
    view.stopAfterProgress = 1;
    AutoShipper shipper(*m_data, view);
    view.guard.run([&] { shipper.generalRun(true); });

    // The order under way when the user closed ships whole; the next is not opened.
    QCOMPARE(m_site->submittedTradeIds(), QStringList{orders[0]});
    QVERIFY(shipped(orders[0]));
    QVERIFY(!shipped(orders[1]));
    // The second order's page was never asked for.
    QCOMPARE(m_site->consignRequests(orders[1]), 0);
    QCOMPARE(view.progress, (QStringList{"系统正在发第1条订单", QString()}));
    // The order the run did not reach says so.
    QCOMPARE(view.log.size(), 1);
    QVERIFY(view.log[0].startsWith(QStringLiteral("发货失败：订单号：") + orders[1]));
    QVERIFY(view.log[0].endsWith(QStringLiteral("，原因：发货窗口已关闭，这条订单没有发送")));
}

QTEST_MAIN(TestShippingRun)
#include "test_shippingrun.moc"
