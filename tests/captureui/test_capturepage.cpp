/*
 * Drives the capture page of the main window end to end against a local FixtureServer that answers
 * for every marketplace host with fixture pages. initTestCase starts the server, points
 * Marketplace at it and routes the login, submit, popup and other pages. init routes the order
 * list afresh, builds a MainWindowFixture, installs the CapturePage on its window and shows it.
 * Tests press the window's buttons, wait for the browsers, then check the stored rows through
 * RawSql and the messages recorded by the fixture's prompter. cleanup deletes the fixture and
 * waits for the server to go quiet, so requests arriving late are not counted in the next test.
 */
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "capturelogwindow.h"
#include "capturemenuentry.h"
#include "capturepage.h"
#include "capturepages.h"
#include "currentpagecapture.h"
#include "dbware.h"
#include "fixtureserver.h"
#include "gbktext.h"
#include "intervals.h"
#include "mainwindow.h"
#include "mainwindowfixture.h"
#include "marketplace.h"
#include "marketplacelogin.h"
#include "orderdatamodule.h"
#include "programsettings.h"
#include "qmvsys.h"
#include "query.h"
#include "rawsql.h"
#include "scriptedprompter.h"
#include "scripterrordialog.h"
#include "testwaits.h"
#include "usertabwidget.h"
#include "webbrowser.h"

using ColumnValues = QMap<QString, QString>;

namespace {

// Passed to MainWindowFixture; capture dates such as sjcjrq in the first capture test are expected
// to be this day at midnight.
const QDate today(2013, 5, 28);
// The order list that a capture run requests; init routes it to the new-layout fixture, and
// several tests route it elsewhere.
const QString listPath = QStringLiteral("/user/order_list_new.htm");
const QString loginPath = QStringLiteral("/login/login.htm");
// Message expected when a run starts before any page is loaded.
const QString notLoggedIn = QStringLiteral("您还没有登录,请先登录！");

} // namespace

class TestCapturePage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void browsersWaitForThePage();
    void manualLogin_data();
    void manualLogin();

    void captureStoresThePageOnceAndLogsDuplicates();
    void capturesTheOldLayout();
    void placeholderRowsGoInTheirRuns();
    void secondClickDuringARunIsIgnored();
    void failedInsertIsTold();
    void runEndsWithAMessage_data();
    void runEndsWithAMessage();
    void paipaiStart();

    void automaticLoginFillsTheLoginForm();
    void automaticLoginKeepsThePasswordFromOtherHosts();
    void newWindowOpensInTheSecondBrowser();
    void scriptErrorWindowIsAnswered();

    void enteringThePageOpensPaipai_data();
    void enteringThePageOpensPaipai();

private:
    Connection db() const { return m_fixture->db(); }
    // PaiPai pages come from the same server under another host name.
    QString paipaiBase() const
    {
        return QString(m_server.base())
            .replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    }
    QStringList column(const QString &sql) const;
    void exec(const QString &sql) const;
    // Reads one tb_ddb row by order number into a column-to-text map; empty when nothing matches.
    ColumnValues row(const QString &ddh) const;
    void compareRow(const QString &ddh, const ColumnValues &expected) const;
    void chooseStartPage(const QString &address);
    // A click on a tab of PageControl1, the way the user makes it.
    void clickPage(MainWindow::Page page);
    // Presses btncj; a capture log window that opens is read and closed. Returns its lines.
    QStringList capture(bool *logShown = nullptr);
    // Looks a widget up by object name anywhere under the main window and stops the run with
    // qFatal if it is missing, so callers never get null.
    template <typename T> T *control(const char *name) const
    {
        T *widget = m_fixture->window()->findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }

    // Lives for the whole test class: routes added in initTestCase persist, while listPath is
    // routed again in init and by several tests.
    FixtureServer m_server;
    // Rebuilt for every test and deleted in cleanup after m_page is cleared, since the page lives
    // in the fixture's window.
    MainWindowFixture *m_fixture = nullptr;
    CapturePage *m_page = nullptr;
};

void TestCapturePage::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("nvprint"));
    QVERIFY(m_server.start());
    // Every marketplace host is the fixture server.
    Marketplace::setBase(m_server.base());
    Marketplace::setPaipaiBase(paipaiBase());
    // The same login fixture is also served in place of the list by runEndsWithAMessage and by the
    // loginPath redirects.
    m_server.route(loginPath, capturePage(QStringLiteral("login.html")));
    m_server.route(QStringLiteral("/login/submit"),
                   FixtureServer::Response::html("<html><body>ok</body></html>"));
    m_server.route(QStringLiteral("/popup.html"),
                   FixtureServer::Response::html("<html><body>popup</body></html>"));
    m_server.route(QStringLiteral("/other.html"),
                   FixtureServer::Response::html("<html><body>elsewhere</body></html>"));
}

void TestCapturePage::cleanupTestCase()
{
    Marketplace::setBase(QString());
    Marketplace::setPaipaiBase(QString());
}

void TestCapturePage::init()
{
    m_server.clearRequests();
    // Routed again before every test because several tests switch this route to other fixtures.
    m_server.route(listPath, capturePage(QStringLiteral("logistics_new.html"), true));

    m_fixture = new MainWindowFixture(today);
    // Pages load within the program's own wait.
    Intervals::current().captureStartPause = 200;
    QVERIFY(m_fixture->makeWindow());
    MainWindow *window = m_fixture->window();
    // Installed after makeWindow, because it needs the window, the settings and the data module.
    m_page = CapturePage::install(*window, *m_fixture->settings(), *m_fixture->dataModule());
    window->resize(1200, 800);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void TestCapturePage::cleanup()
{
    m_page = nullptr;
    delete m_fixture;
    m_fixture = nullptr;
    // Requests of the closed browsers (the icon of a page) may still be on their way: the next
    // test starts once the server has been quiet for a while.
    qsizetype seen = m_server.requests().size();
    // Waits at most 60 polls of 50 ms, about three seconds, and stops early after 300 ms with no
    // new request; each new request restarts the quiet timer.
    QElapsedTimer quiet;
    quiet.start();
    for (int wait = 0; wait < 60 && quiet.elapsed() < 300; ++wait) {
        QTest::qWait(50);
        if (m_server.requests().size() != seen) {
            seen = m_server.requests().size();
            quiet.restart();
        }
    }
}

QStringList TestCapturePage::column(const QString &sql) const
{
    return RawSql::column(db(), sql);
}

void TestCapturePage::exec(const QString &sql) const
{
    // The result is discarded; only the statement's effect matters.
    column(sql);
}

ColumnValues TestCapturePage::row(const QString &ddh) const
{
    // Bound by parameter, so order numbers with suffixes such as _2 need no quoting; a failed
    // query or no match returns an empty map, which compareRow reports as not stored.
    const RawSql::Result q =
        RawSql::run(db(), QStringLiteral("select * from tb_ddb where ddh = ?"), {ddh});
    ColumnValues values;
    if (!q.ok || q.rows.isEmpty())
        return values;
    for (qsizetype i = 0; i < q.columns.size(); ++i)
        values.insert(q.columns.at(i), q.rows.first().at(i).toString());
    return values;
}

void TestCapturePage::compareRow(const QString &ddh, const ColumnValues &expected) const
{
    const ColumnValues stored = row(ddh);
    QVERIFY2(!stored.isEmpty(), qPrintable(ddh + QStringLiteral(" was not stored")));
    // Only the listed columns are checked; other columns may hold anything.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QVERIFY2(stored.contains(it.key()), qPrintable(it.key()));
        if (stored.value(it.key()) != it.value())
            QFAIL(qPrintable(QStringLiteral("%1 %2: got \"%3\", expected \"%4\"")
                                 .arg(ddh, it.key(), stored.value(it.key()), it.value())));
    }
}

void TestCapturePage::browsersWaitForThePage()
{
    // The program starts on the order list without the browser engine.
    MainWindow *window = m_fixture->window();
    // At start the order list tab tabs1 is current and no WebBrowser exists yet.
    QCOMPARE(control<QTabWidget>("PageControl1")->currentWidget()->objectName(),
             QStringLiteral("tabs1"));
    QVERIFY(!m_page->browsersMade());
    QVERIFY(window->findChildren<WebBrowser *>().isEmpty());

    // Opening the capture page makes both browsers, wired as before.
    control<QTabWidget>("PageControl1")->setCurrentWidget(m_page->parentWidget());
    QVERIFY(m_page->browsersMade());
    QCOMPARE(window->findChildren<WebBrowser *>().size(), 2);
    WebBrowser *main = window->findChild<WebBrowser *>(QStringLiteral("EmbeddedWB1"));
    WebBrowser *other = window->findChild<WebBrowser *>(QStringLiteral("EmbeddedWB2"));
    QCOMPARE(m_page->browser(), main);
    QCOMPARE(m_page->popupBrowser(), other);
    QCOMPARE(main->parentWidget()->objectName(), QStringLiteral("tabzx"));
    QCOMPARE(other->parentWidget()->objectName(), QStringLiteral("tabqt"));
    // The browser becomes visible through later events, so it is polled.
    QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), TestWaits::eventMs);
    // Only the main browser carries the capture menu entry.
    QCOMPARE(main->contextMenuEntries(), QStringList{CaptureMenuEntry::name()});
    QVERIFY(other->contextMenuEntries().isEmpty());
    // The address of a loaded page reaches Edit3.
    main->navigate(m_server.url(QStringLiteral("/other.html")));
    QVERIFY(main->waitUntilComplete(Intervals::current().pageWaitPolls));
    QTRY_COMPARE_WITH_TIMEOUT(m_page->addressBox()->text(),
                              m_server.url(QStringLiteral("/other.html")).toString(),
                              TestWaits::eventMs);
}

void TestCapturePage::chooseStartPage(const QString &address)
{
    m_page->startPageBox()->setCurrentText(address);
}

void TestCapturePage::clickPage(MainWindow::Page page)
{
    // Clicks the centre of the tab's rectangle in the tab bar, so the switch goes through the same
    // path as a user click, then checks that the tab became current.
    QTabWidget *pages = m_fixture->window()->pages();
    QTabBar *bar = pages->tabBar();
    const int index = pages->indexOf(m_fixture->window()->page(page));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QCOMPARE(pages->currentIndex(), index);
}

QStringList TestCapturePage::capture(bool *logShown)
{
    QStringList lines;
    bool shown = false;
    // The log window is only on screen while the click on the capture button is still being
    // handled, so a 20 ms timer that fires inside that click's event processing finds it; the
    // tests read results right after click() returns.
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *log = qobject_cast<CaptureLogWindow *>(window);
            if (!log || !log->isVisible())
                continue;
            shown = true;
            // Split on newline, so an empty log gives one empty string.
            lines = log->logBox()->toPlainText().split(QLatin1Char('\n'));
            // The browser stays hidden while the log is on screen.
            if (m_page->browser()->isVisible())
                lines << QStringLiteral("browser shown");
            // Closing the log through its own button lets the run continue.
            log->findChild<QPushButton *>(QStringLiteral("spSkinButton3"))->click();
        }
    });
    poll.start();
    m_page->captureButton()->click();
    poll.stop();
    if (logShown)
        *logShown = shown;
    return lines;
}

void TestCapturePage::manualLogin_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("opened");

    // The Taobao home page is not opened: the logistics list makes the marketplace ask for the
    // login and then shows the orders.
    QTest::newRow("Taobao home") << Marketplace::taobaoHome() << Marketplace::taobaoLogisticsList();
    QTest::newRow("Taobao login page")
        << Marketplace::taobaoLoginPage() << Marketplace::taobaoLoginPage();
    // The PaiPai home page is the server root under the other host name.
    QTest::newRow("PaiPai home") << Marketplace::paipaiHome() << paipaiBase() + QLatin1Char('/');
}

void TestCapturePage::manualLogin()
{
    QFETCH(QString, start);
    QFETCH(QString, opened);
    chooseStartPage(start);
    control<QPushButton>("spSkinButton1")->click();

    QVERIFY(m_fixture->prompter()->texts().isEmpty());
    const QUrl url(opened);
    // Exactly one request reached the opened path, with the same query string.
    QCOMPARE(m_server.requestsTo(url.path()).size(), 1);
    QCOMPARE(m_server.requestsTo(url.path()).first().query, url.query());
    // The current address follows the browser.
    QCOMPARE(control<QLineEdit>("Edit3")->text(), opened);
}

void TestCapturePage::captureStoresThePageOnceAndLogsDuplicates()
{
    // From the login page: the run opens the logistics list itself.
    chooseStartPage(Marketplace::taobaoLoginPage());
    control<QPushButton>("spSkinButton1")->click();
    // The login page is loaded, not the list, so the run must open the list itself.
    QVERIFY(!control<QLineEdit>("Edit3")->text().contains(listPath));
    m_server.clearRequests();

    bool logShown = true;
    capture(&logShown);
    // A first run stores every order, so no log window of duplicates appears.
    QVERIFY(!logShown);
    QVERIFY(m_fixture->prompter()->texts().isEmpty());
    QCOMPARE(m_server.requestsTo(listPath).size(), 1);
    // The list is requested with order_status_show=send.
    QCOMPARE(m_server.requestsTo(listPath).first().query, QStringLiteral("order_status_show=send"));

    // The greeting's shop becomes the current shop and the shop of every row.
    QCOMPARE(control<QComboBox>("cbmcdp")->currentText(), QStringLiteral("测试店铺"));
    QCOMPARE(m_fixture->settings()->shopName(), QStringLiteral("测试店铺"));

    // Orders with several items become one row per item, the later items suffixed _2 and _3; all
    // six rows also land in tb_lsddb.
    QCOMPARE(column(QStringLiteral("select ddh from tb_ddb order by ddh")),
             (QStringList{"12345678901234", "22222222222222", "22222222222222_2", "33333333333333",
                          "33333333333333_2", "33333333333333_3"}));
    QCOMPARE(column(QStringLiteral("select count(*) from tb_lsddb")), QStringList{"6"});
    // Every listed column of the single-item order is pinned, derived ones included: hjje 24 is
    // xsdj 12 times gmsl 2.
    compareRow(QStringLiteral("12345678901234"), {{"sfxz", "1"},
                                                  {"qzbz", ""},
                                                  {"tbyhm", "buyer1"},
                                                  {"dysj", ""},
                                                  {"kdmc", "圆通速递"},
                                                  {"sfrdz", "浙江省 杭州市 西湖区 文三路1号"},
                                                  {"sfsf", "浙江省"},
                                                  {"sfrxm", "张三"},
                                                  {"bz", "尽快发货"},
                                                  {"mfbz", ""},
                                                  {"ys", "红色"},
                                                  {"cm", "XL"},
                                                  {"cpmc", "商品A"},
                                                  {"cpxhgg", "A1"},
                                                  {"sfth", "0"},
                                                  {"tcmc", ""},
                                                  {"sjh", "13900000000"},
                                                  {"dhhm", "0571-88888888"},
                                                  {"xsdj", "12"},
                                                  {"ddzt", "买家已付款，等待卖家发货"},
                                                  {"gmsl", "2"},
                                                  {"hjje", "24"},
                                                  {"cjrq", "2011-05-28 13:45"},
                                                  {"kdps", ""},
                                                  {"kdfy", "0"},
                                                  {"zzk", "0"},
                                                  {"kddh", ""},
                                                  {"sjcjrq", "2013-05-28 00:00:00"},
                                                  {"sfdy", "0"},
                                                  {"mcdp", "测试店铺"},
                                                  {"sffk", "是"},
                                                  {"sffh", "否"},
                                                  {"sfthth", "否"},
                                                  {"sfhf", "否"},
                                                  {"ssfl", ""},
                                                  {"sfck", "否"},
                                                  {"cppy", "SPA"},
                                                  {"sfsq", " 杭州市"},
                                                  {"sfdq", " 西湖区"},
                                                  {"kdcbfy", "0"},
                                                  {"ywy", ""},
                                                  {"mjfkfs", ""},
                                                  {"cpcbj", "0"},
                                                  {"yzbm", "310000"},
                                                  {"qtsm", ""},
                                                  {"dcjrq", "2011-05-28 00:00:00"},
                                                  {"mjxz", "快递"},
                                                  {"hh", "A1"},
                                                  {"zrealje", "0"},
                                                  {"sfgb", "否"}});
    // Columns taken from the two-item order itself, expected in the rows of both its items.
    const ColumnValues beijing{{"tbyhm", "buyer2"},
                               {"kdmc", "X"},
                               {"mjxz", "快递"},
                               {"sfsf", "北京"},
                               {"sfsq", " 北京市"},
                               {"sfdq", " 朝阳区"},
                               {"sfrdz", "北京 北京市 朝阳区 建国路2号"},
                               {"yzbm", "100000"},
                               {"sfrxm", "李四"},
                               {"dhhm", "010-1234567"},
                               {"sjh", "13800000000"},
                               {"cjrq", "2011-05-29 08:00"},
                               {"mcdp", "测试店铺"}};
    ColumnValues first{{"cpmc", "商品B1"}, {"ys", "蓝色"}, {"xsdj", "25"},
                       {"gmsl", "2"},      {"hjje", "50"}, {"bz", "Y"}};
    // insert adds the shared columns; none of their keys overlaps the item columns, so nothing is
    // overwritten.
    first.insert(beijing);
    compareRow(QStringLiteral("22222222222222"), first);
    ColumnValues second{{"cpmc", "商品B2"}, {"xsdj", "18"}, {"gmsl", "1"}, {"bz", ""}};
    second.insert(beijing);
    // bz is empty on the second item, so only the first item row carries the remark Y.
    compareRow(QStringLiteral("22222222222222_2"), second);
    // Courier not chosen: the buyer's choice stands in.
    compareRow(QStringLiteral("33333333333333_3"), {{"cpmc", "商品C3"},
                                                    {"xsdj", "5"},
                                                    {"gmsl", "3"},
                                                    {"hjje", "15"},
                                                    {"kdmc", "快递"},
                                                    {"tbyhm", "buyer3"},
                                                    {"dhhm", "13700000000"},
                                                    {"sjh", ""}});
    // The product table keeps the model A1 for the captured product.
    QCOMPARE(column(QStringLiteral("select xhgg from tb_cpmcb where cpmc = '商品A'")),
             QStringList{"A1"});

    // One merge number per buyer, shared by the rows of an order.
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb where hbxh = 0")),
             QStringList{"0"});
    // Three buyers across six rows give three distinct hbxh values, and buyer3's three rows share
    // one.
    QCOMPARE(column(QStringLiteral("select count(distinct hbxh) from tb_ddb")), QStringList{"3"});
    QCOMPARE(
        column(QStringLiteral("select count(distinct hbxh) from tb_ddb where tbyhm = 'buyer3'")),
        QStringList{"1"});

    // The run ends on the refreshed order list with the browser back.
    QCOMPARE(control<QTabWidget>("PageControl1")->currentWidget()->objectName(),
             QStringLiteral("tabs1"));
    // A row count above zero shows the order list model was reloaded after the run.
    QVERIFY(m_fixture->dataModule()->orderList()->rowCount() > 0);
    QVERIFY(!m_page->browser()->isHidden());

    // Again: nothing new, every row logged as already stored and shown.
    const QStringList products = column(QStringLiteral("select cpmc from tb_cpmcb order by iid"));
    bool shown = false;
    const QStringList log = capture(&shown);
    QVERIFY(shown);
    // One log line per stored row, in order-number order; the first and last lines are checked in
    // full.
    QCOMPARE(log.size(), 6);
    QCOMPARE(log.at(0), QStringLiteral("订单号为：12345678901234;产品名称：商品A;成交时间："
                                       "2011-05-28 13:45备注:采集到相同订单忽略了"));
    QCOMPARE(log.at(5), QStringLiteral("订单号为：33333333333333_3;产品名称：商品C3;成交时间："
                                       "2011-05-30 09:10备注:采集到相同订单忽略了"));
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb")), QStringList{"6"});
    // tb_rzb now holds the six duplicate entries, while tb_lsddb is emptied because the new run
    // stored nothing.
    QCOMPARE(column(QStringLiteral("select count(*) from tb_rzb")), QStringList{"6"});
    QCOMPARE(column(QStringLiteral("select count(*) from tb_lsddb")), QStringList{"0"});
    QCOMPARE(column(QStringLiteral("select cpmc from tb_cpmcb order by iid")), products);
    QVERIFY(!m_page->browser()->isHidden());

    // The screenshot is taken only when KESTROW_CAPTURE_SCREENSHOT names a file.
    if (qEnvironmentVariableIsSet("KESTROW_CAPTURE_SCREENSHOT")) {
        m_page->bringToFront();
        QTest::qWait(300);
        m_fixture->window()->grab().save(qEnvironmentVariable("KESTROW_CAPTURE_SCREENSHOT"));
    }
}

void TestCapturePage::capturesTheOldLayout()
{
    m_server.route(listPath, capturePage(QStringLiteral("logistics_old.html")));
    // Version 6 selects the old layout, matching the old-layout fixture routed above.
    dbware().ieVersion = 6.0;
    chooseStartPage(Marketplace::taobaoHome());
    control<QPushButton>("spSkinButton1")->click();
    capture();

    QCOMPARE(control<QComboBox>("cbmcdp")->currentText(), QStringLiteral("老店铺"));
    compareRow(QStringLiteral("44444444444444"), {{"cpmc", "商品D"},
                                                  {"cm", "尺码：42"},
                                                  {"xsdj", "30"},
                                                  {"gmsl", "1"},
                                                  {"mjxz", "平邮"},
                                                  {"kdmc", "申通E物流"},
                                                  {"bz", "请包装好"},
                                                  {"tbyhm", "buyer4"},
                                                  {"sfsf", "上海"},
                                                  {"sfsq", " 上海市"},
                                                  {"sfdq", " 浦东新区"},
                                                  {"mcdp", "老店铺"}});
    compareRow(QStringLiteral("55555555555555"), {{"cpmc", "商品E1"},
                                                  {"xsdj", "11"},
                                                  {"gmsl", "1"},
                                                  {"bz", "周末送"},
                                                  {"kdmc", "韵达"},
                                                  {"mjxz", "快递"},
                                                  {"tbyhm", "buyer5"}});
    // hjje 44 is xsdj 22 times gmsl 2; both items share the courier and the receiver.
    compareRow(QStringLiteral("55555555555555_2"), {{"cpmc", "商品E2"},
                                                    {"xsdj", "22"},
                                                    {"gmsl", "2"},
                                                    {"hjje", "44"},
                                                    {"kdmc", "韵达"},
                                                    {"sfrxm", "钱七"}});
}

void TestCapturePage::placeholderRowsGoInTheirRuns()
{
    // Entered by hand, without buyer, address, quantity or price: no capture touches it.
    exec(QStringLiteral("insert into tb_ddb(ddh, tbyhm, sfrdz, gmsl, xsdj, sjcjrq) "
                        "values('H1', '', '', 0, 0, '2013-05-27 00:00:00')"));
    // The edge fixture holds an order without a receiver and one without an item line.
    m_server.route(listPath, capturePage(QStringLiteral("logistics_edge.html")));
    chooseStartPage(Marketplace::taobaoHome());
    control<QPushButton>("spSkinButton1")->click();
    capture();

    // The order without an item line went at the end of its run; the one without a receiver
    // stays until the next run begins.
    QCOMPARE(column(QStringLiteral("select ddh from tb_ddb order by ddh")),
             (QStringList{"66666666666666", "H1"}));
    // The product name is also stored in cppy unchanged; tbyhm and sfrdz stay empty, and mcdp is
    // shop-01.
    compareRow(QStringLiteral("66666666666666"), {{"cpmc", "USB Cable 2m"},
                                                  {"cppy", "USB Cable 2m"},
                                                  {"cpxhgg", "USB-2M"},
                                                  {"xsdj", "8.5"},
                                                  {"gmsl", "3"},
                                                  {"hjje", "25.5"},
                                                  {"tbyhm", ""},
                                                  {"sfrdz", ""},
                                                  {"mcdp", "shop-01"}});

    // Back to the normal list: the next run removes the 66666666666666 row while H1 survives, so
    // six new rows plus H1 make 7.
    m_server.route(listPath, capturePage(QStringLiteral("logistics_new.html"), true));
    m_page->browser()->navigate(m_server.url(listPath));
    QVERIFY(m_page->browser()->waitUntilComplete(Intervals::current().pageWaitPolls));
    capture();
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb where ddh like '6%'")),
             QStringList{"0"});
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb where ddh = 'H1'")),
             QStringList{"1"});
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb")), QStringList{"7"});
}

void TestCapturePage::secondClickDuringARunIsIgnored()
{
    chooseStartPage(Marketplace::taobaoLoginPage());
    control<QPushButton>("spSkinButton1")->click();
    // The list answer is delayed by 400 ms so that the second press lands while the run is
    // waiting.
    FixtureServer::Response slow = capturePage(QStringLiteral("logistics_new.html"), true);
    slow.delayMs = 400;
    m_server.route(listPath, slow);
    m_server.clearRequests();

    // Pressed again while the run waits for the list.
    bool pressedAgain = false;
    // Fires only on the first list request; pressedAgain stops the handler from pressing a third
    // time.
    const QMetaObject::Connection pressAgain =
        connect(&m_server, &FixtureServer::requestReceived, m_page, [&](const QString &path) {
            if (path != listPath || pressedAgain)
                return;
            pressedAgain = true;
            m_page->captureButton()->click();
        });
    capture();
    disconnect(pressAgain);
    QVERIFY(pressedAgain);
    // A single list request shows that the second press started no second run.
    QCOMPARE(m_server.requestsTo(listPath).size(), 1);
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb")), QStringList{"6"});
    QVERIFY(m_fixture->prompter()->texts().isEmpty());
    // running() is false again once the run has finished.
    QVERIFY(!m_page->capture().running());
}

void TestCapturePage::failedInsertIsTold()
{
    // This SQLite trigger aborts only the insert of the second item, with the message refused.
    exec(QStringLiteral("create trigger refuse before insert on tb_ddb "
                        "when new.ddh = '22222222222222_2' "
                        "begin select raise(abort, 'refused'); end"));
    chooseStartPage(Marketplace::taobaoHome());
    control<QPushButton>("spSkinButton1")->click();
    // Switches to the capture page before the run.
    control<QTabWidget>("PageControl1")->setCurrentWidget(m_page->parentWidget());
    capture();

    // The order before stays; nothing of the refused order is kept, and the user is told in
    // Chinese which order it was, with the database's message as the detail and no statement.
    const QList<ScriptedPrompter::Shown> &shown = m_fixture->prompter()->shown;
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().kind, ScriptedPrompter::Shown::Failure);
    // The message names the order without its _2 suffix.
    QCOMPARE(shown.first().text,
             QStringLiteral("订单没有全部保存，采集已停止。订单 22222222222222 没有保存。"));
    QCOMPARE(shown.first().detail, QStringLiteral("refused"));
    // The first order stays in both tables, while the whole two-item order is dropped, its first
    // item included.
    QCOMPARE(column(QStringLiteral("select ddh from tb_ddb")), QStringList{"12345678901234"});
    QCOMPARE(column(QStringLiteral("select ddh from tb_lsddb")), QStringList{"12345678901234"});
    QVERIFY(!m_page->browser()->isHidden());
    // After a failure the run stays on tabs3 instead of returning to the order list.
    QCOMPARE(control<QTabWidget>("PageControl1")->currentWidget()->objectName(),
             QStringLiteral("tabs3"));
}

void TestCapturePage::runEndsWithAMessage_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("loaded"); // path opened before the run; empty: none
    QTest::addColumn<QString>("message");

    QTest::newRow("no page loaded yet") << Marketplace::taobaoHome() << "" << notLoggedIn;
    // The marketplace shows its login page instead of the list.
    QTest::newRow("login expired") << Marketplace::taobaoHome() << listPath
                                   << QStringLiteral("淘宝已超时退出，或您还没有登录！");
    // A start page that belongs to no marketplace ends the run without a message.
    QTest::newRow("start page of no marketplace") << "http://example.invalid/"
                                                  << "/other.html"
                                                  << "";
}

void TestCapturePage::runEndsWithAMessage()
{
    QFETCH(QString, start);
    QFETCH(QString, loaded);
    QFETCH(QString, message);
    // The list route serves the login page, so a loaded list reads as an expired login.
    m_server.route(listPath, capturePage(QStringLiteral("login.html")));
    // A log row from an earlier run that must survive a run that ends early.
    exec(QStringLiteral("insert into tb_rzb(ddh, bz) values('1', 'last run')"));
    if (!loaded.isEmpty()) {
        m_page->browser()->navigate(m_server.url(loaded));
        QVERIFY(m_page->browser()->waitUntilComplete(Intervals::current().pageWaitPolls));
    }
    chooseStartPage(start);
    capture();

    QCOMPARE(m_fixture->prompter()->texts(),
             message.isEmpty() ? QStringList() : QStringList{message});
    // Nothing was written, the log of the last run is still there, and the browser is back.
    QCOMPARE(column(QStringLiteral("select count(*) from tb_ddb")), QStringList{"0"});
    QCOMPARE(column(QStringLiteral("select bz from tb_rzb")), QStringList{"last run"});
    QVERIFY(!m_page->browser()->isHidden());
}

void TestCapturePage::paipaiStart()
{
    int ticks = 0;
    // The PaiPai step is replaced by a counter, so the timer's effect can be counted without a
    // real capture.
    m_page->steps().paipaiTick = [&ticks] {
        ++ticks;
    };
    // A 50 ms interval keeps the timed waits below short.
    m_page->captureTimer()->setInterval(50);
    exec(QStringLiteral("insert into tb_rzb(ddh, bz) values('1', 'last run')"));
    chooseStartPage(Marketplace::paipaiHome());
    // Answers yes to the login question that the run asks first.
    m_fixture->prompter()->answer(true);
    QPushButton *button = control<QPushButton>("btncj");
    QCOMPARE(button->text(), QStringLiteral("采集所有页订单"));
    capture();

    QCOMPARE(m_fixture->prompter()->shown.size(), 1);
    QCOMPARE(m_fixture->prompter()->shown.first().title, QStringLiteral("询问"));
    QCOMPARE(m_fixture->prompter()->shown.first().text,
             QStringLiteral("您确定已经登录了拍拍网店，只有登录了拍拍网店才能采集订单？"));
    // Only the log is emptied; the timer's ticks do the capture.
    QCOMPARE(column(QStringLiteral("select count(*) from tb_rzb")), QStringList{"0"});
    // The button stays disabled and the browser hidden while the run waits for the timer.
    QVERIFY(!button->isEnabled());
    QVERIFY(m_page->browser()->isHidden());
    // The tick stops the timer and presses the PaiPai step, which does not arm it again.
    QTRY_COMPARE_WITH_TIMEOUT(ticks, 1,
                              TestWaits::afterInterval(m_page->captureTimer()->interval()));
    QVERIFY(!m_page->captureTimer()->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(),
                             TestWaits::afterInterval(Intervals::current().captureStartPause));
    // Still one tick after the button is enabled again, so the timer was not restarted.
    QCOMPARE(ticks, 1);
}

void TestCapturePage::automaticLoginFillsTheLoginForm()
{
    const QString shop = QStringLiteral("测试店铺");
    // Quotes, a closing script tag and a backslash check that the password reaches the form
    // unchanged.
    const QString password = QStringLiteral("p\"a's</script>\\w");
    Query add(db());
    add.setSql(QStringLiteral("insert into tb_fhrxxb(tbyhm, mm) values(:tbyhm, :mm)"));
    add.bindText(QStringLiteral("tbyhm"), shop);
    // The stored value is lock(password, qmvsysKey()); the submitted form must hold the plain
    // password.
    add.bindText(QStringLiteral("mm"), lock(password, qmvsysKey()));
    add.exec();
    control<QComboBox>("cbmcdp")->setCurrentText(shop);
    // Not logged in: the list sends the browser to the login page.
    m_server.route(listPath, FixtureServer::Response::redirect(m_server.base() + loginPath));
    chooseStartPage(Marketplace::taobaoLoginPage());
    // On the login start page the automatic-login button is hidden.
    QVERIFY(control<QPushButton>("ViodButtonstat")->isHidden());
    chooseStartPage(Marketplace::taobaoHome());

    control<QPushButton>("ViodButtonstat")->click();
    QVERIFY(!m_page->browser()->isHidden());
    QVERIFY(m_server.waitForRequest(QStringLiteral("/login/submit")));

    // Only the login form has a submit button; the search form was filled, not sent.
    QVERIFY(m_server.requestsTo(QStringLiteral("/search")).isEmpty());
    const QMap<QString, QString> fields =
        m_server.requestsTo(QStringLiteral("/login/submit")).constFirst().formFields();
    QCOMPARE(fields.value(QStringLiteral("TPL_username")), shop);
    QCOMPARE(fields.value(QStringLiteral("TPL_password")), password);
    QCOMPARE(fields.value(QStringLiteral("searchcopy")), shop);
    // The search field also receives the shop name, and safe is 1.
    QCOMPARE(fields.value(QStringLiteral("safe")), QStringLiteral("1"));
    QVERIFY(m_fixture->prompter()->texts().isEmpty());
}

void TestCapturePage::automaticLoginKeepsThePasswordFromOtherHosts()
{
    const QString shop = QStringLiteral("测试店铺");
    Query add(db());
    add.setSql(QStringLiteral("insert into tb_fhrxxb(tbyhm, mm) values(:tbyhm, :mm)"));
    add.bindText(QStringLiteral("tbyhm"), shop);
    add.bindText(QStringLiteral("mm"), lock(QStringLiteral("secret"), qmvsysKey()));
    add.exec();
    m_fixture->settings()->setShopName(shop);
    // The same login page, but served from a host that is not the marketplace's login host.
    QString foreign = m_server.base();
    foreign.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    // The login page comes from localhost instead of 127.0.0.1.
    m_server.route(listPath, FixtureServer::Response::redirect(foreign + loginPath));
    chooseStartPage(Marketplace::taobaoHome());

    control<QPushButton>("ViodButtonstat")->click();
    QVERIFY(m_server.waitForRequest(QStringLiteral("/login/submit")));
    const QMap<QString, QString> fields =
        m_server.requestsTo(QStringLiteral("/login/submit")).constFirst().formFields();
    QCOMPARE(fields.value(QStringLiteral("TPL_username")), shop);
    QVERIFY(fields.contains(QStringLiteral("TPL_password")));
    // The password field is sent but left empty when the login page comes from another host.
    QCOMPARE(fields.value(QStringLiteral("TPL_password")), QString());
}

void TestCapturePage::newWindowOpensInTheSecondBrowser()
{
    chooseStartPage(Marketplace::taobaoHome());
    control<QPushButton>("spSkinButton1")->click();
    // Opening the marketplace shows tabzx, the tab of the main browser.
    QCOMPARE(control<QTabWidget>("pagecontrol3")->currentWidget()->objectName(),
             QStringLiteral("tabzx"));
    m_page->browser()->runScript(QStringLiteral("window.open('/popup.html'); true"));

    QTRY_COMPARE_WITH_TIMEOUT(control<QTabWidget>("pagecontrol3")->currentWidget()->objectName(),
                              QStringLiteral("tabqt"), TestWaits::eventMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_page->popupBrowser()->url(),
                              m_server.url(QStringLiteral("/popup.html")), TestWaits::eventMs);
    // The list stays in the first browser.
    QVERIFY(m_page->browser()->url().path() == listPath);
}

void TestCapturePage::scriptErrorWindowIsAnswered()
{
    chooseStartPage(Marketplace::taobaoHome());
    control<QPushButton>("spSkinButton1")->click();
    // The watchdog is stopped so that the dialog stays up long enough to be inspected.
    m_fixture->window()->watchdogTimer()->stop();
    m_page->browser()->runScript(
        QStringLiteral("setTimeout(function () { undefinedFunction(); }, 0); true"));
    QTRY_VERIFY_WITH_TIMEOUT(m_page->scriptErrorDialog() &&
                                 m_page->scriptErrorDialog()->isVisible(),
                             TestWaits::eventMs);
    QCOMPARE(m_page->scriptErrorDialog()->windowTitle(), QStringLiteral("脚本错误"));
    // The dialog text names the failing function.
    QVERIFY(m_page->scriptErrorDialog()->text().contains(QStringLiteral("undefinedFunction")));
    // The watchdog answers it with Enter.
    m_fixture->window()->watchdogTimer()->start();
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->scriptErrorDialog()->isVisible(),
                             TestWaits::afterInterval(Intervals::current().watchdog));
}

void TestCapturePage::enteringThePageOpensPaipai_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("opened");
    QTest::newRow("PaiPai home") << Marketplace::paipaiHome() << true;
    QTest::newRow("Taobao home") << Marketplace::taobaoHome() << false;
    QTest::newRow("Taobao login page") << Marketplace::taobaoLoginPage() << false;
}

void TestCapturePage::enteringThePageOpensPaipai()
{
    QFETCH(QString, start);
    QFETCH(bool, opened);
    // The root route answers the PaiPai home page.
    m_server.route(QStringLiteral("/"),
                   FixtureServer::Response::html("<html><body>paipai</body></html>"));
    chooseStartPage(start);
    m_server.clearRequests();
    clickPage(MainWindow::Page::Capture);
    // Clicking the tab loads a page only when the PaiPai home is the start page.
    QCOMPARE(m_server.requestsTo(QStringLiteral("/")).size(), opened ? 1 : 0);
    if (opened)
        QCOMPARE(control<QLineEdit>("Edit3")->text(), Marketplace::paipaiHome());
    // From the toolbar's login button, a change by code: nothing is opened.
    clickPage(MainWindow::Page::OrderList);
    m_server.clearRequests();
    m_fixture->window()->runCommand(Command::TaobaoLogin);
    // The command still switches to the capture page, but loads nothing.
    QCOMPARE(m_fixture->window()->pages()->currentWidget(),
             m_fixture->window()->page(MainWindow::Page::Capture));
    QVERIFY(m_server.requestsTo(QStringLiteral("/")).isEmpty());
}

QTEST_MAIN(TestCapturePage)
#include "test_capturepage.moc"
