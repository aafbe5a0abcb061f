// The checks a capture run or login makes before it needs a page, driven through a view of the
// test's own: none of them may make the browser.
#include <QApplication>
#include <QTest>

#include "allpagescapture.h"
#include "currentpagecapture.h"
#include "fakecaptureview.h"
#include "mainwindowfixture.h"
#include "marketplace.h"
#include "marketplacelogin.h"
#include "orderdatamodule.h"
#include "rawsql.h"
#include "scriptedprompter.h"

namespace {

const QDate today(2013, 5, 28);
// The marketplaces' hosts; nothing listens there.
const QString marketplaceBase = QStringLiteral("http://127.0.0.1:9");
const QString paipaiBase = QStringLiteral("http://localhost:9");
const QString notLoggedIn = QStringLiteral("您还没有登录,请先登录！");
const QString paipaiQuestion =
    QStringLiteral("您确定已经登录了拍拍网店，只有登录了拍拍网店才能采集订单？");

using RunButton = CaptureRunView::RunButton;

} // namespace

class TestCaptureRunChecks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void endsBeforeAnyPage_data();
    void endsBeforeAnyPage();
    void loginAddresses_data();
    void loginAddresses();
    void loginHost_data();
    void loginHost();

private:
    QStringList column(const QString &sql) const;

    MainWindowFixture *m_fixture = nullptr;
};

void TestCaptureRunChecks::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("nvprint"));
    Marketplace::setBase(marketplaceBase);
    Marketplace::setPaipaiBase(paipaiBase);
}

void TestCaptureRunChecks::cleanupTestCase()
{
    Marketplace::setBase(QString());
    Marketplace::setPaipaiBase(QString());
}

void TestCaptureRunChecks::init()
{
    m_fixture = new MainWindowFixture(today);
    m_fixture->openDatabase();
}

void TestCaptureRunChecks::cleanup()
{
    delete m_fixture;
    m_fixture = nullptr;
}

QStringList TestCaptureRunChecks::column(const QString &sql) const
{
    return RawSql::column(m_fixture->db(), sql);
}

void TestCaptureRunChecks::endsBeforeAnyPage_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("answer");       // to the PaiPai question
    QTest::addColumn<QStringList>("texts"); // the messages, in order
    QTest::addColumn<bool>("focused");      // the start page box took the focus
    QTest::addColumn<QList<RunButton>>("held");

    const QString paipai = Marketplace::paipaiHome();
    const QString other = QStringLiteral("http://example.invalid/");
    QTest::newRow("capture, no start page")
        << "capture"
        << "" << true << QStringList{notLoggedIn} << true << QList<RunButton>();
    QTest::newRow("capture, start page of no marketplace")
        << "capture" << other << true << QStringList() << false << QList<RunButton>();
    // Answered no: the button was never off, the timer never started.
    QTest::newRow("capture, PaiPai not logged in")
        << "capture" << paipai << false << QStringList{paipaiQuestion} << false
        << QList<RunButton>();
    // The all-pages button goes off for a while at every press.
    QTest::newRow("all pages, no start page")
        << "all pages"
        << "" << true << QStringList{notLoggedIn} << true << QList<RunButton>{RunButton::AllPages};
    QTest::newRow("all pages, PaiPai not logged in")
        << "all pages" << paipai << false << QStringList{paipaiQuestion} << false
        << QList<RunButton>{RunButton::AllPages};
    QTest::newRow("all pages mode, start page of no marketplace")
        << "all pages mode" << other << true << QStringList{QStringLiteral("请先登录网店!")} << true
        << QList<RunButton>();
    QTest::newRow("current page mode, no start page")
        << "current page mode"
        << "" << true << QStringList{QStringLiteral("请先登录网店!")} << true << QList<RunButton>();
    const QString chooseFirst = QStringLiteral("请先选择您要登录的网址！");
    QTest::newRow("manual login, no start page")
        << "manual login"
        << "" << true << QStringList{chooseFirst} << true << QList<RunButton>();
    QTest::newRow("automatic login, no start page")
        << "automatic login"
        << "" << true << QStringList{chooseFirst} << true << QList<RunButton>();
}

void TestCaptureRunChecks::endsBeforeAnyPage()
{
    QFETCH(QString, action);
    QFETCH(QString, start);
    QFETCH(bool, answer);
    QFETCH(QStringList, texts);
    QFETCH(bool, focused);
    QFETCH(QList<RunButton>, held);

    // The log of the last run and an order stored before.
    column(QStringLiteral("insert into tb_rzb(ddh, bz) values('1', 'last run')"));
    column(QStringLiteral("insert into tb_ddb(ddh, tbyhm, sfrdz, sjcjrq) values('7', 'buyer', "
                          "'here', '2013-05-27 00:00:00')"));
    FakeCaptureView view;
    view.startPage = start;
    m_fixture->prompter()->answer(answer);
    ProgramSettings &settings = *m_fixture->settings();
    const Connection db = m_fixture->db();
    if (action == QStringLiteral("capture")) {
        CurrentPageCapture capture(view, settings, db);
        capture.capture();
        QVERIFY(!capture.running());
    } else if (action == QStringLiteral("all pages")) {
        AllPagesCapture(view, settings, db).start();
    } else if (action == QStringLiteral("all pages mode")) {
        AllPagesCapture(view, settings, db).chooseAllPages();
    } else if (action == QStringLiteral("current page mode")) {
        AllPagesCapture(view, settings, db).chooseCurrentPage();
    } else if (action == QStringLiteral("manual login")) {
        MarketplaceLogin(view, settings, db).loginManually();
    } else {
        MarketplaceLogin(view, settings, db).loginAutomatically();
    }

    QCOMPARE(m_fixture->prompter()->texts(), texts);
    for (const ScriptedPrompter::Shown &shown : m_fixture->prompter()->shown) {
        if (shown.text == paipaiQuestion)
            QCOMPARE(shown.title, QStringLiteral("询问"));
    }
    QCOMPARE(view.startPageFocused, focused ? 1 : 0);
    QCOMPARE(view.held, held);
    // No page was asked for, no run started, the buttons kept their state and nothing stored
    // or logged before was touched.
    QVERIFY(!view.browsersMade());
    QCOMPARE(view.timerStarts, 0);
    QVERIFY(view.captureEnabled && view.allPagesEnabled);
    QVERIFY(!view.stopShown && !view.panelShown);
    QCOMPARE(view.orderListShown, 0);
    QCOMPARE(column(QStringLiteral("select bz from tb_rzb")), QStringList{"last run"});
    QCOMPARE(column(QStringLiteral("select ddh from tb_ddb")), QStringList{"7"});
}

void TestCaptureRunChecks::loginAddresses_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("address");
    // The Taobao home page is not opened: the logistics list makes the marketplace ask for the
    // login and then shows the orders.
    QTest::newRow("Taobao home") << int(StartPage::TaobaoHome)
                                 << Marketplace::taobaoLogisticsList();
    QTest::newRow("Taobao login page")
        << int(StartPage::TaobaoLogin) << Marketplace::taobaoLoginPage();
    // PaiPai's home page is asked for without its final "/".
    QTest::newRow("PaiPai home") << int(StartPage::PaipaiHome) << paipaiBase;
    QTest::newRow("other") << int(StartPage::Other) << QString();
    QTest::newRow("none") << int(StartPage::None) << QString();
}

void TestCaptureRunChecks::loginAddresses()
{
    QFETCH(int, start);
    QFETCH(QString, address);
    QCOMPARE(MarketplaceLogin::manualLoginAddress(StartPage(start)), address);
}

void TestCaptureRunChecks::loginHost_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("loginHost");
    QTest::newRow("the login page") << marketplaceBase + QStringLiteral("/login/login.htm") << true;
    // The same page from another host, port or scheme keeps the stored password back.
    QTest::newRow("another host name")
        << QStringLiteral("http://localhost:9/login/login.htm") << false;
    QTest::newRow("another port") << QStringLiteral("http://127.0.0.1:10/login/login.htm") << false;
    QTest::newRow("another scheme")
        << QStringLiteral("https://127.0.0.1:9/login/login.htm") << false;
    QTest::newRow("no address") << QString() << false;
}

void TestCaptureRunChecks::loginHost()
{
    QFETCH(QString, address);
    QFETCH(bool, loginHost);
    QCOMPARE(MarketplaceLogin::onLoginHost(QUrl(address)), loginHost);
}

QTEST_MAIN(TestCaptureRunChecks)
#include "test_capturerunchecks.moc"
