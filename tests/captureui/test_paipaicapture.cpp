/*
 * Runs all-pages capture runs for the PaiPai start page against a local fixture server, through
 * the real main window and capture page, then checks the stored rows and the requests the program
 * made. initTestCase starts the server once, points both marketplace bases at it through
 * environment variables and registers the routes. The list and deal routes read m_site on every
 * request, so a test sets m_site before calling runToTheEnd. init builds a fresh window and
 * database for each test, picks the PaiPai start page and waits for its home page to settle. The
 * four tests cover a normal run, a login demand, a deal page that never answers and a list that
 * keeps failing.
 */
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include "browserhidden.h"
#include "capturepage.h"
#include "capturepanel.h"
#include "capturerun.h"
#include "fixtureserver.h"
#include "gbktext.h"
#include "intervals.h"
#include "mainwindow.h"
#include "mainwindowfixture.h"
#include "marketplace.h"
#include "paipaicapture.h"
#include "programsettings.h"
#include "rawsql.h"
#include "scriptedprompter.h"
#include "testwaits.h"
#include "usertabwidget.h"
#include "webbrowser.h"

namespace {

const QDate today(2013, 5, 28);
const QString listPath = QStringLiteral("/cgi-bin/trade_deal_list/sold");
const QString dealPath = QStringLiteral("/cgi-bin/deal_detail/view");
const QString deal1 = QStringLiteral("1000000001-20110528-0000001");
const QString deal2 = QStringLiteral("1000000002-20110528-0000002");

// Reads a page from the fixtures directory under KESTROW_SOURCE_DIR. A missing file aborts the
// whole test program through qFatal rather than failing a single test.
QByteArray fixture(const QString &name)
{
    QFile file(qEnvironmentVariable("KESTROW_SOURCE_DIR") +
               QStringLiteral("/tests/captureui/fixtures/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s is missing", qPrintable(name));
    return file.readAll();
}

// Wraps text as an XML answer encoded with Gbk::encode; the content type names gbk, so the program
// decodes it with the same charset.
FixtureServer::Response xml(const QString &text)
{
    FixtureServer::Response response;
    response.contentType = "text/xml; charset=gbk";
    response.body = Gbk::encode(text);
    return response;
}

// What the PaiPai pages answer.
struct PaipaiSite {
    bool loginAsked = false; // the list asks for a login
    bool listFails = false;  // the list answers HTTP 500
    QString heldDeal;        // the deal page that never answers
};

} // namespace

// The server and its routes live for the whole test case; m_site, the recorded requests and the
// fixture are renewed in init for each test.
class TestPaipaiCapture : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void dealsThroughTheBrowser();
    void loginAsked();
    void heldDealPageKeepsItsRow();
    void threeFailedTicksEndTheRun();

private:
    Connection db() const { return m_fixture->db(); }
    QStringList column(const QString &sql) const;
    QString value(const QString &ddh, const QString &field) const;
    void runToTheEnd();

    QString paipaiBase() const
    {
        return QString(m_server.base())
            .replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    }

    FixtureServer m_server;
    PaipaiSite m_site;
    MainWindowFixture *m_fixture = nullptr;
    // Points into the window that the fixture owns; cleanup clears it before the fixture is
    // deleted.
    CapturePage *m_page = nullptr;
};

void TestPaipaiCapture::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("nvprint"));
    // The server has to be running before its base is read into the environment variables below.
    QVERIFY(m_server.start());
    // Each marketplace on a base of its own, as the program is pointed at served pages: PaiPai
    // under another host name of the same server, so that the two home pages differ.
    qputenv("KESTROW_TAOBAO_BASE", m_server.base().toUtf8());
    qputenv("KESTROW_PAIPAI_BASE", paipaiBase().toUtf8());
    // The home page that init loads; its greeting names the seller abc.
    m_server.route(QStringLiteral("/"), FixtureServer::Response::html(
                                            Gbk::encode(QStringLiteral(
                                                "<html><body><div>欢迎您，abc[退出] 我的拍拍</div>"
                                                "<div>拍拍网</div></body></html>")),
                                            "gbk"));
    // The checks run in a fixed order: a failing list wins over a login demand, and a login demand
    // wins over the deals. Only start_page=1 returns the fixture's deals; any other page returns
    // an empty list with TotalNum 0, which ends a normal run after two list requests.
    m_server.route(listPath, [this](const FixtureServer::Request &request) {
        if (m_site.listFails) {
            FixtureServer::Response failed = FixtureServer::Response::html("<html>error</html>");
            // Each 500 answer is one failed tick for threeFailedTicksEndTheRun.
            failed.status = 500;
            return failed;
        }
        if (m_site.loginAsked)
            return FixtureServer::Response::html(
                Gbk::encode(QStringLiteral("<html><body>请先登录，再执行该操作</body></html>")),
                "gbk");
        const QString page = QUrlQuery(request.query).queryItemValue(QStringLiteral("start_page"));
        if (page == QStringLiteral("1"))
            return xml(QString::fromUtf8(fixture(QStringLiteral("paipai_deallist.xml"))));
        return xml(QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\" ?>\n<DealList><TotalNum>0"
                                  "</TotalNum></DealList>"));
    });
    // Every deal gets the same page, so each row must end up with the same postcode 518000,
    // carrier and waybill number.
    m_server.route(dealPath, [this](const FixtureServer::Request &request) {
        const QString deal = QUrlQuery(request.query).queryItemValue(QStringLiteral("deal_id"));
        QString body = QStringLiteral("<html><body>");
        const QStringList lines =
            QStringList{QStringLiteral("首页 我的拍拍收藏 帮助"),
                        QStringLiteral("订单详情"),
                        QStringLiteral("收货信息：张三， 13800000000， 广东省 深圳市 南山区， "
                                       "科技园路1号， 518000[复制收货信息]"),
                        QStringLiteral("物流公司：圆通速递(网址：www.example.com)"),
                        QStringLiteral("运单号：1234567890 查询物流信息"),
                        QStringLiteral("运送方式：（免运费）")};
        for (const QString &line : lines)
            body += QStringLiteral("<div>") + line + QStringLiteral("</div>");
        body += QStringLiteral("</body></html>");
        FixtureServer::Response response = FixtureServer::Response::html(Gbk::encode(body), "gbk");
        // A held answer keeps the request open and never replies.
        response.hold = deal == m_site.heldDeal;
        return response;
    });
}

void TestPaipaiCapture::cleanupTestCase()
{
    qunsetenv("KESTROW_TAOBAO_BASE");
    qunsetenv("KESTROW_PAIPAI_BASE");
}

void TestPaipaiCapture::init()
{
    // Resetting the site and the request log keeps one test's setup and traffic out of the next.
    m_site = PaipaiSite();
    m_server.clearRequests();
    m_fixture = new MainWindowFixture(today);
    // Pages load within the program's own wait.
    Intervals::current().captureStartPause = 200;
    QVERIFY(m_fixture->makeWindow());
    MainWindow *window = m_fixture->window();
    m_page = CapturePage::install(*window, *m_fixture->settings(), *m_fixture->dataModule());
    // A short tick keeps each run within the test's waits.
    m_page->captureTimer()->setInterval(100);
    window->resize(1200, 800);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The seller picks the PaiPai entry of the start pages.
    QCOMPARE(m_page->startPageBox()->itemText(1), paipaiBase() + QLatin1Char('/'));
    QVERIFY(m_page->startPageBox()->itemText(0) != m_page->startPageBox()->itemText(1));
    m_page->startPageBox()->setCurrentIndex(1);
    // With PaiPai chosen, the capture button has to be the all-pages one, because runToTheEnd
    // presses it.
    QCOMPARE(m_page->captureButton()->text(), QStringLiteral("采集所有页订单"));
    window->showPage(MainWindow::Page::Capture);
    // The run starts only after the home page has loaded, the address box shows it and the browser
    // is idle.
    QVERIFY(loadAndWait(m_page->browser(), Marketplace::paipaiHome()));
    QTRY_VERIFY_WITH_TIMEOUT(m_page->addressBox()->text().startsWith(Marketplace::paipaiHome()),
                             TestWaits::eventMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->browser()->busy(), TestWaits::eventMs);
}

void TestPaipaiCapture::cleanup()
{
    m_page = nullptr;
    delete m_fixture;
    m_fixture = nullptr;
}

QStringList TestPaipaiCapture::column(const QString &sql) const
{
    return RawSql::column(db(), sql);
}

// Returns "(none)" when no row exists, so a missing row is told apart from an empty field. The
// field name is pasted into the SQL; only ddh is bound.
QString TestPaipaiCapture::value(const QString &ddh, const QString &field) const
{
    const RawSql::Result q = RawSql::run(
        db(), QStringLiteral("select %1 from tb_ddb where ddh = ?").arg(field), QVariantList{ddh});
    return q.rows.isEmpty() ? QStringLiteral("(none)") : q.rows.first().value(0).toString();
}

void TestPaipaiCapture::runToTheEnd()
{
    m_fixture->prompter()->answer(true);
    m_page->captureButton()->click();
    // An active timer right after the click shows that the yes answer let the run start.
    QVERIFY(m_page->captureTimer()->isActive());
    // Only a run that hangs takes longer than a page's whole wait.
    const int timeoutMs = TestWaits::afterInterval(Intervals::current().pageWaitPolls *
                                                   Intervals::current().pagePoll);
    QElapsedTimer timer;
    timer.start();
    // A run counts as over only when the timer has stopped and the panel is hidden. qWait lets
    // events and network replies proceed between checks.
    while (timer.elapsed() < timeoutMs &&
           (m_page->captureTimer()->isActive() || m_page->panel()->isVisible()))
        QTest::qWait(20);
    QVERIFY2(!m_page->captureTimer()->isActive(), "the run did not end");
    // Queued work runs once more, so a run that restarts its timer from queued work still fails
    // the test.
    TestWaits::runQueuedWork();
    QVERIFY(!m_page->captureTimer()->isActive());
}

void TestPaipaiCapture::dealsThroughTheBrowser()
{
    runToTheEnd();
    QCOMPARE(m_fixture->prompter()->texts(),
             QStringList{"您确定已经登录了拍拍网店，只有登录了拍拍网店才能采集订单？"});
    // The single deal: one unticked row.
    QCOMPARE(value(deal1, QStringLiteral("sfxz")), QStringLiteral("0"));
    QCOMPARE(value(deal1, QStringLiteral("ddzt")), QStringLiteral("退款中的订单"));
    QCOMPARE(value(deal1, QStringLiteral("zzk")).toDouble(), 2.0);
    QCOMPARE(value(deal1, QStringLiteral("tbyhm")), QStringLiteral("12345_abc"));
    QCOMPARE(value(deal1, QStringLiteral("mcdp")), QStringLiteral("abc"));
    // The deal with three items: three ticked rows.
    const QStringList rows{deal2, deal2 + QStringLiteral("_2"), deal2 + QStringLiteral("_3")};
    const QList<double> totals{29, 5, 3};
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(value(rows.at(i), QStringLiteral("sfxz")), QStringLiteral("1"));
        QCOMPARE(value(rows.at(i), QStringLiteral("hjje")).toDouble(), totals.at(i));
    }
    // The deal pages completed every row of their deals.
    for (const QString &ddh : QStringList{deal1} + rows) {
        QCOMPARE(value(ddh, QStringLiteral("yzbm")), QStringLiteral("518000"));
        QCOMPARE(value(ddh, QStringLiteral("kdmc")), QStringLiteral("圆通速递"));
        QCOMPARE(value(ddh, QStringLiteral("kddh")), QStringLiteral("1234567890"));
        QCOMPARE(value(ddh, QStringLiteral("mjxz")), QStringLiteral("无需物流"));
    }
    // Four rows in all: one for deal1 and three for deal2.
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb")), QStringList{"4"});
    QCOMPARE(column(QStringLiteral("select dwmc from tb_fhrxxb where tbyhm = 'abc'")),
             QStringList{"abc"});
    QCOMPARE(m_fixture->settings()->shopName(), QStringLiteral("abc"));

    // The list was asked for page by page with the marketplace's own query, and each deal's
    // page once.
    const QList<FixtureServer::Request> lists = m_server.requestsTo(listPath);
    // Page 1 holds the deals and page 2 is empty, so exactly two list requests are made.
    QCOMPARE(lists.size(), 2);
    const QRegularExpression query(QStringLiteral(
        "^consignee=&item_name=&deal_id=&deal_state=2&after_sale=&eval_state=&time_type="
        "&start_time=&end_time=&uin=&note_type=&is_history=0&start_page=(\\d+)&serial_no=(\\d+)"
        "&t=3\\.1182682997012839&page_size%20=%2015&g_tk=7438351947&g_ty=j126$"));
    for (int i = 0; i < 2; ++i) {
        const QRegularExpressionMatch match = query.match(lists.at(i).query);
        QVERIFY2(match.hasMatch(), qPrintable(lists.at(i).query));
        QCOMPARE(match.captured(1).toInt(), i + 1);
        // Only the range of serial_no is checked, 99999 to 999998, so any number in that range
        // passes.
        QVERIFY(match.captured(2).toInt() >= 99999 && match.captured(2).toInt() <= 999998);
    }
    QStringList visited;
    for (const FixtureServer::Request &request : m_server.requestsTo(dealPath))
        visited << QUrlQuery(request.query).queryItemValue(QStringLiteral("deal_id"));
    QCOMPARE(visited, (QStringList{deal1, deal2}));
    // Every page of the run came from PaiPai's base.
    const QByteArray paipaiHost = QUrl(paipaiBase()).authority().toLatin1();
    for (const FixtureServer::Request &request : m_server.requests())
        QCOMPARE(request.headers.value("host"), paipaiHost);
    // The short page ended the run on the numbered order list.
    QCOMPARE(m_page->run().paipaiPage, 2);
    QCOMPARE(m_fixture->window()->pages()->currentWidget(),
             m_fixture->window()->page(MainWindow::Page::OrderList));
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb where hbxh = 0")),
             QStringList{"0"});
}

void TestPaipaiCapture::loginAsked()
{
    m_site.loginAsked = true;
    runToTheEnd();
    QCOMPARE(m_fixture->prompter()->texts().last(), QStringLiteral("请先登录拍拍！"));
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb")), QStringList{"0"});
    // A single list request shows that the login demand ends the run at once, with no further
    // ticks.
    QCOMPARE(m_server.requestsTo(listPath).size(), 1);
}

void TestPaipaiCapture::heldDealPageKeepsItsRow()
{
    // The held page costs the program's whole poll limit: a shorter one could also cut off the
    // deal page that does answer on a slow machine.
    m_fixture->settings()->setStableCapture(true);
    m_site.heldDeal = deal1;
    runToTheEnd();
    QCOMPARE(value(deal1, QStringLiteral("ddzt")), QStringLiteral("退款中的订单"));
    // The held deal keeps the row made from the list, but the fields that come from its deal page
    // stay empty.
    QCOMPARE(value(deal1, QStringLiteral("yzbm")), QString());
    QCOMPARE(value(deal2, QStringLiteral("yzbm")), QStringLiteral("518000"));
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb")), QStringList{"4"});
    QCOMPARE(m_fixture->prompter()->texts().size(), 1); // the start's question only
}

void TestPaipaiCapture::threeFailedTicksEndTheRun()
{
    m_site.listFails = true;
    runToTheEnd();
    // Each failed tick makes one list request, so the count equals the limit.
    QCOMPARE(m_server.requestsTo(listPath).size(), PaipaiCapture::failedTicksLimit);
    const QString last = m_fixture->prompter()->texts().last();
    QVERIFY2(last.startsWith(QStringLiteral("拍拍订单采集连续3次失败，已停止采集：")),
             qPrintable(last));
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb")), QStringList{"0"});
    // After the run stops on failures, the browser is left visible.
    QVERIFY(!m_page->browser()->isHidden());
}

QTEST_MAIN(TestPaipaiCapture)
#include "test_paipaicapture.moc"
