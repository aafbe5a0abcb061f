// The capture runs driven through a view of the test's own, without the capture page: a run
// needs only its view, with the browser it hands out, the data module and the marketplace's pages.
#include <QApplication>
#include <QTest>

#include "allpagescapture.h"
#include "capturepages.h"
#include "currentpagecapture.h"
#include "fakecaptureview.h"
#include "fixtureserver.h"
#include "gbktext.h"
#include "intervals.h"
#include "mainwindowfixture.h"
#include "marketplace.h"
#include "orderdatamodule.h"
#include "rawsql.h"
#include "scriptedprompter.h"
#include "testwaits.h"

namespace {

const QDate today(2013, 5, 28);
const QString listPath = QStringLiteral("/user/order_list_new.htm");
const QString shop = QStringLiteral("测试店铺");

} // namespace

class TestCaptureRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void currentPageStoresOnceAndShowsRepeats();
    void allPagesRunOfAOnePageList();
    void stopEndsTheRunBeforeItsStep();

private:
    QStringList column(const QString &sql) const;
    // The view's browser on the logistics list, its address known to the view.
    void openList(FakeCaptureView &view);

    FixtureServer m_server;
    MainWindowFixture *m_fixture = nullptr;
};

void TestCaptureRun::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("nvprint"));
    QVERIFY(m_server.start());
    Marketplace::setBase(m_server.base());
}

void TestCaptureRun::cleanupTestCase()
{
    Marketplace::setBase(QString());
}

void TestCaptureRun::init()
{
    m_server.route(listPath, capturePage(QStringLiteral("logistics_new.html"), true));
    m_server.clearRequests();
    m_fixture = new MainWindowFixture(today);
    m_fixture->openDatabase();
}

void TestCaptureRun::cleanup()
{
    delete m_fixture;
    m_fixture = nullptr;
}

QStringList TestCaptureRun::column(const QString &sql) const
{
    return RawSql::column(m_fixture->db(), sql);
}

void TestCaptureRun::openList(FakeCaptureView &view)
{
    view.startPage = Marketplace::taobaoHome();
    WebBrowser *browser = view.browser();
    browser->navigate(Marketplace::taobaoLogisticsList());
    QVERIFY(browser->waitUntilComplete(Intervals::current().pageWaitPolls));
    QTRY_VERIFY_WITH_TIMEOUT(view.address.contains(listPath), TestWaits::eventMs);
    m_server.clearRequests();
}

void TestCaptureRun::currentPageStoresOnceAndShowsRepeats()
{
    FakeCaptureView view;
    openList(view);
    CurrentPageCapture capture(view, *m_fixture->settings(), m_fixture->db());
    capture.capture();

    // The list on screen is read as it is; the greeting's shop names the rows.
    QVERIFY(m_fixture->prompter()->texts().isEmpty());
    QVERIFY(m_server.requestsTo(listPath).isEmpty());
    QCOMPARE(view.shopName, shop);
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb")), QStringList{"6"});
    QCOMPARE(column(QStringLiteral("select distinct mcdp from tb_ddb")), QStringList{shop});
    QVERIFY(view.captureLog.isEmpty());
    QCOMPARE(view.orderListShown, 1);
    QVERIFY(!view.browser()->isHidden());

    // Again: every row is skipped and listed while the browser is still hidden.
    capture.capture();
    QCOMPARE(view.captureLog.size(), 6);
    QCOMPARE(view.captureLog.first(),
             QStringLiteral("订单号为：12345678901234;产品名称：商品A;成交时间："
                            "2011-05-28 13:45备注:采集到相同订单忽略了"));
    QVERIFY(view.browserHiddenAtLog);
    QCOMPARE(view.orderListShown, 2);
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb")), QStringList{"6"});
    QVERIFY(!view.browser()->isHidden());
    QVERIFY(!capture.running());
}

void TestCaptureRun::allPagesRunOfAOnePageList()
{
    // One list page: no next-page link and no paging script.
    const QByteArray onePage = capturePageFixture(QStringLiteral("logistics_new.html"))
                                   .replace("<a href=\"#\">下一页</a>", "");
    m_server.route(listPath,
                   FixtureServer::Response::html(Gbk::encode(QString::fromUtf8(onePage)), "gbk"));
    FakeCaptureView view;
    openList(view);
    // The list showed more page links: the limit is asked before the run.
    view.state.morePageLinks = true;
    view.pageLimit = 4;
    AllPagesCapture run(view, *m_fixture->settings(), m_fixture->db());

    run.start();
    QCOMPARE(view.held, QList<CaptureRunView::RunButton>{CaptureRunView::RunButton::AllPages});
    QCOMPARE(view.pageLimitAsked, 1);
    QCOMPARE(view.state.pageLimit, 4);
    QCOMPARE(view.shopName, shop);
    QVERIFY(view.timerActive);
    QCOMPARE(view.state.pageCounter, 1);
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb")), QStringList{"0"});

    // The timer's tick: the page on screen is the last one; it is stored and the run ends on
    // the order list.
    run.runStep();
    QVERIFY(m_fixture->prompter()->texts().isEmpty());
    QCOMPARE(view.progress, QStringList{QStringLiteral("当前为第1页")});
    QVERIFY(!view.panelShown);
    QVERIFY(!view.timerActive);
    QCOMPARE(view.timerStarts, 1);
    QCOMPARE(view.orderListShown, 1);
    QVERIFY(view.logPage.isEmpty());
    QVERIFY(!view.browser()->isHidden());
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb")), QStringList{"6"});
    QCOMPARE(column(QStringLiteral("select distinct mcdp from tb_ddb")), QStringList{shop});
    QVERIFY(m_server.requestsTo(listPath).isEmpty());
}

void TestCaptureRun::stopEndsTheRunBeforeItsStep()
{
    FakeCaptureView view;
    openList(view);
    AllPagesCapture run(view, *m_fixture->settings(), m_fixture->db());
    run.start();
    QVERIFY(view.timerActive);

    run.stop();
    QVERIFY(view.state.stopRequested);
    QVERIFY(!view.timerActive);
    QCOMPARE(view.orderListShown, 1);
    // A tick already on its way does nothing.
    run.runStep();
    QVERIFY(!view.timerActive);
    QVERIFY(view.progress.isEmpty());
    QVERIFY(!view.browser()->isHidden());
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb")), QStringList{"0"});
    QVERIFY(m_fixture->prompter()->texts().isEmpty());
}

QTEST_MAIN(TestCaptureRun)
#include "test_capturerun.moc"
