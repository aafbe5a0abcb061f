/*
 * Drives the all-pages capture of CapturePage from end to end against a local FixtureServer. The
 * server builds a GBK order list page by page from a ListSite, whose fields let a case make one
 * page fail, hang or answer slowly, or drop the addresses of page 1. init builds a fresh
 * MainWindowFixture and capture page for each case and filters the progress label's paints into
 * m_progress; cleanup deletes the fixture and resets ListSite. Most cases call chooseAllPages,
 * then runToTheEnd, and then check tb_ddb and tb_rzb, the prompter's messages and the main
 * window's current page. paging and progressGauge drive ListPaging directly against the browser.
 */
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include "allpagescapture.h"
#include "capturepage.h"
#include "capturepanel.h"
#include "capturerun.h"
#include "fixtureserver.h"
#include "gbktext.h"
#include "intervals.h"
#include "listpaging.h"
#include "logpage.h"
#include "mainwindow.h"
#include "mainwindowfixture.h"
#include "marketplace.h"
#include "pagelimitdialog.h"
#include "rawsql.h"
#include "scriptedprompter.h"
#include "testwaits.h"
#include "usertabwidget.h"
#include "webbrowser.h"

namespace {

// The fixture's day: the hand-entered rows in rowsWithoutAddressAreLogged are dated on it
// (2013-05-28) or before it (2013-05-20).
const QDate today(2013, 5, 28);
const QString listPath = QStringLiteral("/user/order_list_new.htm");
// The single prompter message expected when page 2 fails in runFailingAtPageTwo.
const QString timedOut = QStringLiteral("淘宝已超时或网络断线退出，或您还没有登录！");

// The number of the order-th order of list page n.
QString orderNumber(int page, int order)
{
    // Page and order are zero-padded to two digits, so string order is page-then-order. For
    // example, page 2, order 1 gives "9000000000" + "02" + "01" = "90000000000201". Every number
    // starts with '9', which the like '9%' queries rely on.
    return QStringLiteral("9000000000%1%2")
        .arg(page, 2, 10, QLatin1Char('0'))
        .arg(order, 2, 10, QLatin1Char('0'));
}

// What the list serves.
struct ListSite {
    // With the default of 3, a full run stores 3 pages × 2 orders = 6 rows.
    int lastPage = 3;
    bool morePages = false; // "显示更多页码" on every page
    int errorPage = 0;      // answers HTTP 500
    int heldPage = 0;       // never answers
    int slowPage = 0;       // answers after slowMs
    int slowMs = 0;
    bool withoutAddress = false; // the orders of page 1 carry no receiver address
};

// Builds list page n as HTML and returns it GBK-encoded; the route serves it with the gbk charset.
QByteArray listPage(const ListSite &site, int n)
{
    QString orders;
    // Every page carries exactly two orders, so a run over k pages stores 2·k rows, which
    // pageLimit checks.
    for (int i = 1; i <= 2; ++i) {
        // The receiver is empty only on page 1 and only with withoutAddress set.
        const QString receiver =
            site.withoutAddress && n == 1
                ? QString()
                : QStringLiteral("浙江省 杭州市 西湖区 文三路%1号，310000，张三，0571-88888888 "
                                 "13900000000")
                      .arg(i);
        orders +=
            QStringLiteral(
                "<div class=\"order\"><div>订单编号：<span>%1</span> 创建时间：<span>2011-05-28 "
                "13:45:10</span></div><div><div><a href=\"#\">商品%2-%3</a></div><div>12.00×2</div>"
                "</div><div>收货信息：<span>buyer%3</span><span>旺旺在线</span>%4买家选择：<span> "
                "快递</span>物流公司：<span> 圆通速递</span></div></div>\n")
                .arg(orderNumber(n, i))
                .arg(n)
                .arg(i)
                .arg(receiver);
    }
    QString paging;
    // The last page gets no next link, so with lastPage 1 the only page has none.
    if (n < site.lastPage)
        paging += QStringLiteral("<a href=\"#\">下一页</a>");
    if (site.morePages && n < site.lastPage)
        paging += QStringLiteral(" <span>显示更多页码</span>");
    const QString html =
        QStringLiteral(
            "<html><head><title>物流管理</title><script>function gotoPageP(n) { location.href = "
            "'/user/order_list_new.htm?order_status_show=send&page=' + n; }</script></head><body>"
            "<div>您好，<a href=\"#\">测试店铺</a>！<a href=\"#\">退出</a></div>"
            "<form><div>订单编号：<input name=\"orderId\"></div></form>\n%1<div class=\"pages\">"
            "<span>第%2页</span> %3</div></body></html>")
            .arg(orders)
            .arg(n)
            .arg(paging);
    return Gbk::encode(html);
}

} // namespace

class TestAllPagesCapture : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void threePagesStoredOnce();
    void pageLimit_data();
    void pageLimit();
    void onePageList();
    void duplicatesEndOnTheLogPage();
    void rowsWithoutAddressAreLogged();
    void failedPageEndsTheRun_data();
    void failedPageEndsTheRun();
    void restartAfterAFailedRun_data();
    void restartAfterAFailedRun();
    void stopDuringASlowPage();
    void notLoggedInAtAStep();
    void modeButtons();
    void paging_data();
    void paging();
    void progressGauge();
    void panelDuringAStep();

protected:
    // Keeps each non-empty text once per stretch of paints, skipping a repeat of the last text
    // kept. For example, "当前为第1页" painted three times and then "当前为第2页" gives two entries. It
    // returns false so the label still paints.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_page &&
            watched == m_page->panel()->progressLabel()) {
            const QString text = m_page->panel()->progressLabel()->text();
            if (!text.isEmpty() && (m_progress.isEmpty() || m_progress.last() != text))
                m_progress << text;
        }
        return false;
    }

private:
    Connection db() const { return m_fixture->db(); }
    QStringList column(const QString &sql) const;
    // Mode all pages on a fresh list, then the start; returns once the run is over.
    void chooseAllPages();
    void runToTheEnd();
    // A run whose second page fails (an HTTP error or a page that never answers), to its end.
    void runFailingAtPageTwo(const QString &failure);
    QWidget *currentPage() const { return m_fixture->window()->pages()->currentWidget(); }
    QWidget *page(MainWindow::Page which) const { return m_fixture->window()->page(which); }

    FixtureServer m_server;
    ListSite m_site;
    MainWindowFixture *m_fixture = nullptr;
    CapturePage *m_page = nullptr;
    QStringList m_progress; // the panel's texts seen during the run
};

void TestAllPagesCapture::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("nvprint"));
    // The server, the marketplace bases and the route are set up once for all cases. The route
    // reads m_site on every request, so a case changes what is served just by editing m_site.
    QVERIFY(m_server.start());
    Marketplace::setBase(m_server.base());
    // PaiPai under another host name of the same server.
    Marketplace::setPaipaiBase(
        QString(m_server.base()).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost")));
    m_server.route(listPath, [this](const FixtureServer::Request &request) {
        // A missing or non-numeric page parameter reads as 0 and becomes 1, so the bare list URL
        // serves page 1.
        const int n =
            qMax(1, QUrlQuery(request.query).queryItemValue(QStringLiteral("page")).toInt());
        FixtureServer::Response response =
            FixtureServer::Response::html(listPage(m_site, n), "gbk");
        // The three checks are independent. Their fields default to 0, and n is always at least 1,
        // so by default no page fails, hangs or is slowed.
        if (n == m_site.errorPage) {
            // The server's own error page: no list on it.
            response.body = "<html><body><h1>500 Internal Server Error</h1></body></html>";
            response.status = 500;
        }
        if (n == m_site.heldPage)
            response.hold = true;
        if (n == m_site.slowPage)
            response.delayMs = m_site.slowMs;
        return response;
    });
}

void TestAllPagesCapture::cleanupTestCase()
{
    Marketplace::setBase(QString());
    Marketplace::setPaipaiBase(QString());
}

void TestAllPagesCapture::init()
{
    m_site = ListSite();
    m_progress.clear();
    m_server.clearRequests();
    m_fixture = new MainWindowFixture(today);
    // Pages load within the program's own wait; the cases of a failed page shorten it.
    Intervals::current().captureStartPause = 200;
    QVERIFY(m_fixture->makeWindow());
    MainWindow *window = m_fixture->window();
    m_page = CapturePage::install(*window, *m_fixture->settings(), *m_fixture->dataModule());
    // A 100 ms capture timer keeps each step of a run short.
    m_page->captureTimer()->setInterval(100);
    window->resize(1200, 800);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->showPage(MainWindow::Page::Capture);
    // The panel's progress texts, as the seller sees them painted.
    m_page->panel()->progressLabel()->installEventFilter(this);
}

void TestAllPagesCapture::cleanup()
{
    // m_page is cleared before the fixture is deleted, so eventFilter, which checks m_page first,
    // never reaches into a page being torn down.
    m_page = nullptr;
    delete m_fixture;
    m_fixture = nullptr;
    // A held answer is let go.
    m_site = ListSite();
}

QStringList TestAllPagesCapture::column(const QString &sql) const
{
    return RawSql::column(db(), sql);
}

void TestAllPagesCapture::chooseAllPages()
{
    m_fixture->window()->showPage(MainWindow::Page::Capture);
    // After choosing the mode, the address box must come to show the list path. That means
    // choosing all pages on the taobaoHome start has loaded the list.
    m_page->startPageBox()->setCurrentText(Marketplace::taobaoHome());
    m_page->allPagesChoice()->click();
    QVERIFY(m_page->allPagesButton()->isVisible());
    QVERIFY(!m_page->captureButton()->isVisible());
    QVERIFY(m_page->stopButton()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(m_page->addressBox()->text().contains(listPath), TestWaits::eventMs);
}

void TestAllPagesCapture::runToTheEnd()
{
    // Only a run that hangs takes longer than a page's whole wait.
    const int timeoutMs = TestWaits::afterInterval(Intervals::current().pageWaitPolls *
                                                   Intervals::current().pagePoll);
    // Earlier prompter texts are forgotten, so each check sees only this run's messages.
    m_fixture->prompter()->forget();
    m_page->allPagesButton()->click();
    QVERIFY(m_page->captureTimer()->isActive());
    QElapsedTimer timer;
    timer.start();
    // The run is over when the timer is off and no step is under way.
    while (timer.elapsed() < timeoutMs &&
           (m_page->captureTimer()->isActive() || m_page->panel()->isVisible()))
        QTest::qWait(20);
    QVERIFY2(!m_page->captureTimer()->isActive(), "the run did not end");
    // Work queued by the run's end is let run first, then the timer is checked again, so that work
    // did not restart the run.
    TestWaits::runQueuedWork();
    QVERIFY(!m_page->captureTimer()->isActive());
}

void TestAllPagesCapture::threePagesStoredOnce()
{
    chooseAllPages();
    runToTheEnd();
    QStringList expected;
    for (int n = 1; n <= 3; ++n)
        expected << orderNumber(n, 1) << orderNumber(n, 2);
    // Six orders in page-then-order order, because of the padding in orderNumber.
    QCOMPARE(column(QStringLiteral("select ddh from tb_ddb order by ddh")), expected);
    // Exactly one painted progress text per page, in page order.
    QCOMPARE(m_progress, (QStringList{"当前为第1页", "当前为第2页", "当前为第3页"}));
    QCOMPARE(m_page->run().pageCounter, 3);
    // Nothing was asked or told after the start.
    QCOMPARE(m_fixture->prompter()->texts(), QStringList());
    QCOMPARE(currentPage(), page(MainWindow::Page::OrderList));
    // No stored order is left with hbxh 0 after the run.
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb where hbxh = 0")),
             QStringList{"0"});
    QCOMPARE(column(QStringLiteral("select distinct mcdp from tb_ddb")), QStringList{"测试店铺"});
    QVERIFY(!m_page->browser()->isHidden());
    QVERIFY(m_page->panel()->isHidden());
}

void TestAllPagesCapture::pageLimit_data()
{
    QTest::addColumn<QString>("answer"); // a page number, or "不设置"
    QTest::addColumn<int>("pages");
    QTest::newRow("2") << "2" << 2;
    QTest::newRow("no limit") << "不设置" << 3;
    // The closed dialog keeps the limit of 30, which is above lastPage 3, so all three pages are
    // taken.
    QTest::newRow("closed") << "" << 3; // the limit of the program start, 30
}

void TestAllPagesCapture::pageLimit()
{
    QFETCH(QString, answer);
    QFETCH(int, pages);
    // Every page but the last carries the more-pages marker; the run is expected to find it
    // (morePageLinks) and ask for a limit.
    m_site.morePages = true;
    chooseAllPages();
    QVERIFY(m_page->run().morePageLinks);
    bool asked = false;
    QTimer poll;
    poll.setInterval(20);
    // The dialog is modal and opens inside the run, so a 20 ms timer answers it; any other modal
    // widget fails the cast and is left alone.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<PageLimitDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        asked = true;
        if (answer == QStringLiteral("不设置")) {
            dialog->setNoLimit();
            dialog->close();
        } else if (answer.isEmpty()) {
            dialog->close();
        } else {
            dialog->pageBox()->setText(answer);
            dialog->setLimit();
        }
    });
    poll.start();
    runToTheEnd();
    poll.stop();
    QVERIFY(asked);
    // For the answer "2": 2 pages × 2 orders = 4 rows, the highest being orderNumber(2, 2).
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb")),
             QStringList{QString::number(2 * pages)});
    QCOMPARE(column(QStringLiteral("select max(ddh) from tb_ddb")),
             QStringList{orderNumber(pages, 2)});
    QCOMPARE(currentPage(), page(MainWindow::Page::OrderList));
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb where hbxh = 0")),
             QStringList{"0"});
}

void TestAllPagesCapture::onePageList()
{
    m_site.lastPage = 1;
    chooseAllPages();
    // A single page has no marker, so morePageLinks stays false.
    QVERIFY(!m_page->run().morePageLinks);
    runToTheEnd();
    QCOMPARE(column(QStringLiteral("select ddh from tb_ddb order by ddh")),
             (QStringList{orderNumber(1, 1), orderNumber(1, 2)}));
    QCOMPARE(m_page->run().pageCounter, 1);
    QCOMPARE(currentPage(), page(MainWindow::Page::OrderList));
    QCOMPARE(m_fixture->prompter()->texts(), QStringList());
}

void TestAllPagesCapture::duplicatesEndOnTheLogPage()
{
    chooseAllPages();
    runToTheEnd();
    // The second run, started on the list's first page, finds every order stored.
    m_page->currentPageChoice()->click();
    chooseAllPages();
    runToTheEnd();
    // Still six orders, not twelve. Each re-found order gives one tb_rzb line, and the run ends on
    // the Log page.
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb")), QStringList{"6"});
    QCOMPARE(column(QStringLiteral("select count(*) from tb_rzb")), QStringList{"6"});
    QCOMPARE(currentPage(), page(MainWindow::Page::Log));
    const QStringList lines = m_fixture->window()->logPage()->lines();
    QCOMPARE(lines.size(), 6);
    // A log line holds the order number, the product and the creation time cut to minutes,
    // followed by the note.
    QCOMPARE(lines.first(), QStringLiteral("订单号为：") + orderNumber(1, 1) +
                                QStringLiteral(";产品名称：商品1-1;成交时间：2011-05-28 "
                                               "13:45备注:采集到相同订单忽略了"));
    QCOMPARE(m_fixture->prompter()->texts(), QStringList());
}

void TestAllPagesCapture::rowsWithoutAddressAreLogged()
{
    m_site.withoutAddress = true;
    // With two pages, page 1's orders lack an address and page 2's have one.
    m_site.lastPage = 2;
    chooseAllPages();
    // A hand-entered row of today without address is logged too; one of another day is not.
    RawSql::run(db(),
                QStringLiteral("insert into tb_ddb(ddh, cpmc, sjcjrq, sfrdz) values('hand', 'x', "
                               "'2013-05-28 00:00:00', '')"));
    RawSql::run(db(),
                QStringLiteral("insert into tb_ddb(ddh, cpmc, sjcjrq, sfrdz) values('old', 'x', "
                               "'2013-05-20 00:00:00', '')"));
    runToTheEnd();
    QStringList logged = column(QStringLiteral("select ddh from tb_rzb order by ddh"));
    // 'old' is absent because its date is before today; the numbered rows sort before 'hand'.
    QCOMPARE(logged, (QStringList{orderNumber(1, 1), orderNumber(1, 2), "hand"}));
    QCOMPARE(column(QStringLiteral("select distinct bz from tb_rzb")),
             QStringList{"收货人地址没有采集到,要重新采集"});
    // No duplicates: the view stays on the browser and merge numbers wait for the order list.
    QCOMPARE(currentPage(), page(MainWindow::Page::Capture));

    // The next run's start removes the last run's rows without address, of every page, and
    // never the hand-entered one.
    m_site.withoutAddress = false;
    // The mode is unchanged, so the start button alone begins the second run.
    runToTheEnd();
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb where ddh = 'hand'")),
             QStringList{"1"});
    QCOMPARE(
        column(QStringLiteral("select count(*) from tb_ddb where sfrdz = '' and ddh like '9%'")),
        QStringList{"0"});
    // Four rows: both pages' orders once each, with page 1's taken again with addresses.
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb where ddh like '9%'")),
             QStringList{"4"});
}

void TestAllPagesCapture::runFailingAtPageTwo(const QString &failure)
{
    Intervals::current().pageWaitPolls = 200; // 1 s
    // The failure is set after the list is on screen; it touches only page 2.
    chooseAllPages();
    if (failure == QStringLiteral("error"))
        m_site.errorPage = 2;
    else
        m_site.heldPage = 2;
    runToTheEnd();
    // A 500 answer and a held page both end in this one message.
    QCOMPARE(m_fixture->prompter()->texts(), QStringList{timedOut});
}

void TestAllPagesCapture::failedPageEndsTheRun_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("HTTP error") << "error";
    QTest::newRow("held") << "held";
}

void TestAllPagesCapture::failedPageEndsTheRun()
{
    QFETCH(QString, failure);
    runFailingAtPageTwo(failure);
    // A failed QVERIFY in the helper returns only from the helper, so the case stops here by
    // itself.
    if (QTest::currentTestFailed())
        return;
    // The pages before stay, once; nothing is logged.
    QCOMPARE(column(QStringLiteral("select ddh from tb_ddb order by ddh")),
             (QStringList{orderNumber(1, 1), orderNumber(1, 2)}));
    QCOMPARE(column(QStringLiteral("select count(*) from tb_rzb")), QStringList{"0"});
    QVERIFY(!m_page->browser()->isHidden());
    QVERIFY(m_page->panel()->isHidden());
}

void TestAllPagesCapture::restartAfterAFailedRun_data()
{
    // Runs over the same two failures.
    failedPageEndsTheRun_data();
}

// The failed page stays on screen after the run; pressing the start again loads the list and
// takes every page.
void TestAllPagesCapture::restartAfterAFailedRun()
{
    QFETCH(QString, failure);
    runFailingAtPageTwo(failure);
    if (QTest::currentTestFailed())
        return;

    // The pages of the run again load within the program's own wait.
    Intervals::current().pageWaitPolls = Intervals().pageWaitPolls;
    m_site = ListSite();
    // Cleared so that requestsTo sees only this run's requests.
    m_server.clearRequests();
    runToTheEnd();
    QCOMPARE(m_fixture->prompter()->texts(), QStringList());
    // The start asked for the list itself, then the run went through its pages.
    const QList<FixtureServer::Request> requests = m_server.requestsTo(listPath);
    QVERIFY(!requests.isEmpty());
    // The first request carries no page parameter, and the route serves it as page 1.
    QCOMPARE(requests.first().query, QStringLiteral("order_status_show=send"));
    QStringList expected;
    for (int n = 1; n <= 3; ++n)
        expected << orderNumber(n, 1) << orderNumber(n, 2);
    QCOMPARE(column(QStringLiteral("select ddh from tb_ddb order by ddh")), expected);
    // Page 1, stored by the failed run, came again: its orders are logged, not stored twice.
    QCOMPARE(column(QStringLiteral("select ddh from tb_rzb order by ddh")),
             (QStringList{orderNumber(1, 1), orderNumber(1, 2)}));
    QCOMPARE(currentPage(), page(MainWindow::Page::Log));
    // A run that completes clears the failed mark left by the earlier run.
    QVERIFY(!m_page->run().lastRunFailed);
}

void TestAllPagesCapture::stopDuringASlowPage()
{
    chooseAllPages();
    m_site.slowPage = 2;
    m_site.slowMs = 1500;
    m_server.clearRequests();
    // The signal carries only the path, so the query is read from the last recorded request. The
    // stop comes 100 ms after page 2 is asked for, well inside its 1500 ms delay. With m_page as
    // context, the connection ends when the page is deleted in cleanup.
    connect(&m_server, &FixtureServer::requestReceived, m_page, [this](const QString &path) {
        if (path != listPath)
            return;
        const FixtureServer::Request last = m_server.requests().last();
        if (QUrlQuery(last.query).queryItemValue(QStringLiteral("page")) == QStringLiteral("2"))
            QTimer::singleShot(100, m_page, [this] { m_page->stopButton()->click(); });
    });
    runToTheEnd();
    QVERIFY(m_page->run().stopRequested);
    // The stop came during the wait for page 2: page 1 stays, page 2 is not taken, no page
    // after it is asked for.
    QCOMPARE(column(QStringLiteral("select ddh from tb_ddb order by ddh")),
             (QStringList{orderNumber(1, 1), orderNumber(1, 2)}));
    // A run that went on would ask for page 3 once page 2 is in.
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->browser()->busy(), TestWaits::eventMs);
    for (const FixtureServer::Request &request : m_server.requestsTo(listPath))
        QVERIFY(QUrlQuery(request.query).queryItemValue(QStringLiteral("page")) !=
                QStringLiteral("3"));
    QVERIFY(!m_page->captureTimer()->isActive());
    QCOMPARE(m_fixture->prompter()->texts(), QStringList());
    QCOMPARE(currentPage(), page(MainWindow::Page::OrderList));
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb where hbxh = 0")),
             QStringList{"0"});
}

void TestAllPagesCapture::notLoggedInAtAStep()
{
    chooseAllPages();
    // With the address box cleared, the step is expected to report the not-logged-in message and
    // store nothing.
    m_page->addressBox()->clear();
    runToTheEnd();
    QCOMPARE(m_fixture->prompter()->texts(), QStringList{"您还没有登录,请先登录！"});
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb")), QStringList{"0"});
}

void TestAllPagesCapture::modeButtons()
{
    m_page->startPageBox()->setCurrentText(Marketplace::taobaoHome());
    m_page->allPagesChoice()->click();
    QVERIFY(m_page->allPagesButton()->isVisible());
    QVERIFY(m_page->stopButton()->isVisible());
    m_page->currentPageChoice()->click();
    QVERIFY(m_page->captureButton()->isVisible());
    QCOMPARE(m_page->captureButton()->text(), QStringLiteral("采集当前页订单"));
    QVERIFY(!m_page->allPagesButton()->isVisible());
    QVERIFY(!m_page->stopButton()->isVisible());
    QVERIFY(m_page->captureButton()->isEnabled());
    // Leaving all-pages mode also clears morePageLinks.
    QVERIFY(!m_page->run().morePageLinks);
}

void TestAllPagesCapture::paging_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("listPage");   // the page on screen before
    QTest::addColumn<int>("counter");    // the current page number before
    QTest::addColumn<QString>("button"); // next, previous, go
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("counterAfter");
    QTest::addColumn<int>("pageAfter"); // the list page on screen after

    // The addresses depend on the server's port: the test makes them.
    const QString taobao = QStringLiteral("taobao");
    // The rows' "taobao" and "paipai" are keys that paging() maps to the marketplace homes; any
    // other start is used as it is typed.
    const QString paipai = QStringLiteral("paipai");
    QTest::newRow("next") << taobao << 1 << 1 << "next"
                          << ""
                          << "" << 2 << 2;
    // The number counts presses: the list on screen does not reset it.
    QTest::newRow("next counts presses") << taobao << 1 << 2 << "next"
                                         << ""
                                         << "" << 3 << 3;
    QTest::newRow("next on the last page") << taobao << 3 << 3 << "next"
                                           << ""
                                           << "已是最后一页" << 3 << 3;
    QTest::newRow("previous") << taobao << 2 << 2 << "previous"
                              << ""
                              << "" << 1 << 1;
    QTest::newRow("previous at 1") << taobao << 1 << 1 << "previous"
                                   << ""
                                   << "已经是第一页了！" << 1 << 1;
    QTest::newRow("go") << taobao << 1 << 1 << "go"
                        << "3"
                        << "" << 3 << 3;
    QTest::newRow("go empty") << taobao << 1 << 1 << "go"
                              << ""
                              << "请输入要跳转的网页！" << 1 << 1;
    // The typed "2x" is refused: the counter stays at 2 while page 1 stays on screen, showing that
    // the two are independent.
    QTest::newRow("go pasted text") << taobao << 1 << 2 << "go"
                                    << "2x"
                                    << "“2x”不是有效的页码，请输入整数！" << 2 << 1;
    QTest::newRow("next PaiPai") << paipai << 1 << 1 << "next"
                                 << ""
                                 << "拍拍网不支持此功能！" << 1 << 1;
    QTest::newRow("go PaiPai") << paipai << 1 << 1 << "go"
                               << "2"
                               << "拍拍网不支持此功能！" << 1 << 1;
    // A start that is neither home: previous does nothing and shows no message.
    QTest::newRow("previous typed start") << "http://example.invalid/" << 2 << 2 << "previous"
                                          << ""
                                          << "" << 2 << 2;
}

void TestAllPagesCapture::paging()
{
    QFETCH(QString, start);
    QFETCH(int, listPage);
    QFETCH(int, counter);
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(int, counterAfter);
    QFETCH(int, pageAfter);
    WebBrowser *browser = m_page->browser();
    // The list page under test is loaded directly, with no run.
    browser->navigate(m_server.url(listPath + QStringLiteral("?page=%1").arg(listPage)));
    QVERIFY(browser->waitUntilComplete(Intervals::current().pageWaitPolls));
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->addressBox()->text().isEmpty(), TestWaits::eventMs);
    {
        // The start page is set with signals blocked, so its change reaches none of the box's
        // connections and the loaded list page stays on screen.
        const QSignalBlocker block(m_page->startPageBox());
        m_page->startPageBox()->setCurrentText(
            start == QStringLiteral("taobao")   ? Marketplace::taobaoHome()
            : start == QStringLiteral("paipai") ? Marketplace::paipaiHome()
                                                : start);
    }
    // The counter is set directly, apart from the page on screen.
    m_page->run().currentPage = counter;
    ListPaging &paging = m_page->paging();
    paging.pageBox()->setText(typed);
    m_fixture->prompter()->forget();
    if (button == QStringLiteral("next"))
        paging.nextButton()->click();
    else if (button == QStringLiteral("previous"))
        paging.previousButton()->click();
    else
        paging.goButton()->click();
    QCOMPARE(m_fixture->prompter()->texts(),
             message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(m_page->run().currentPage, counterAfter);
    QTRY_VERIFY_WITH_TIMEOUT(!browser->busy(), TestWaits::eventMs);
    // The page on screen afterwards is told by its "第n页" marker.
    QVERIFY(browser->pageText().contains(QStringLiteral("第%1页").arg(pageAfter)));
}

void TestAllPagesCapture::progressGauge()
{
    // A load of the browser drives the gauge, and its end hides it.
    ListPaging &paging = m_page->paging();
    // A load at 50 of 200 shows the gauge; the completed navigation below must hide it again.
    paging.showLoadProgress(50, 200);
    QVERIFY(paging.gauge()->isVisible());
    m_page->browser()->navigate(m_server.url(listPath));
    QVERIFY(m_page->browser()->waitUntilComplete(Intervals::current().pageWaitPolls));
    QTRY_VERIFY_WITH_TIMEOUT(!paging.gauge()->isVisible(), TestWaits::eventMs);
    QVERIFY(!paging.busyLabel()->isVisible());
}

void TestAllPagesCapture::panelDuringAStep()
{
    chooseAllPages();
    m_site.slowPage = 2;
    m_site.slowMs = 1500;
    bool shot = false;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        // Only the first tick that finds the panel up, with at least one progress text, is
        // checked, and only once.
        if (shot || !m_page->panel()->isVisible() || m_progress.isEmpty())
            return;
        shot = true;
        QVERIFY(m_page->panel()->busy());
        QVERIFY(!m_page->browser()->isVisible());
        // A screenshot is saved only when the environment names a folder.
        const QString folder = qEnvironmentVariable("KESTROW_SCREENSHOTS");
        if (!folder.isEmpty())
            m_fixture->window()->grab().save(folder + QStringLiteral("/capture-step.png"));
    });
    poll.start();
    runToTheEnd();
    QVERIFY(shot);
}

QTEST_MAIN(TestAllPagesCapture)
#include "test_allpagescapture.moc"
