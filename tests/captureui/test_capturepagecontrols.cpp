// The capture page's cases that need no marketplace page: the buttons the start page sets, the
// log page, the watchdog on the main window's timer, the browser version read at the first
// showing and the load gauge of the paging. None of them may make the browsers.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "browserversion.h"
#include "capturepage.h"
#include "dbware.h"
#include "intervals.h"
#include "listpaging.h"
#include "logpage.h"
#include "mainwindow.h"
#include "mainwindowfixture.h"
#include "marketplace.h"
#include "messageboxprompter.h"
#include "programsettings.h"
#include "rawsql.h"
#include "scriptedprompter.h"
#include "testfolders.h"
#include "testwaits.h"
#include "unattendedrun.h"
#include "usertabwidget.h"

namespace {

// Each fixture is built for this fixed day, so every case sees the same date no matter when it
// runs.
const QDate today(2013, 5, 28);

} // namespace

// Every case gets a fresh fixture and a shown window from init(), and cleanup() checks that the
// browsers were never made.
class TestCapturePageControls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void startPageSetsTheButtons_data();
    void startPageSetsTheButtons();
    void watchdogRunsOnTheMainWindowTimer();
    void logPageShowsTheCaptureLog();
    void browserVersionFromTheRegistry_data();
    void browserVersionFromTheRegistry();
    void loadGauge_data();
    void loadGauge();

private:
    // A failing statement stops the whole run with the SQL and its error, so broken setup data
    // cannot show up later as a confusing mismatch.
    void exec(const QString &sql) const;
    // Setting the box's current text is how the start page is chosen here; the page reacts to that
    // change, not to typing.
    void chooseStartPage(const QString &address);
    // A click on a tab of PageControl1, the way the user makes it.
    void clickPage(MainWindow::Page page);
    // The search covers the whole main window by object name, and a missing name stops the run at
    // once rather than dereferencing null in a check.
    template <typename T> T *control(const char *name) const
    {
        T *widget = m_fixture->window()->findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }

    // Owned here: made in init() or browserVersionFromTheRegistry(), deleted in cleanup().
    MainWindowFixture *m_fixture = nullptr;
    // Only cleared in cleanup(), never deleted; it is the page installed on the fixture's window.
    CapturePage *m_page = nullptr;
};

void TestCapturePageControls::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("nvprint"));
}

void TestCapturePageControls::init()
{
    m_fixture = new MainWindowFixture(today);
    QVERIFY(m_fixture->makeWindow());
    MainWindow *window = m_fixture->window();
    // The page is installed after the window exists and before it is shown, so its first showing
    // happens with the page in place.
    m_page = CapturePage::install(*window, *m_fixture->settings(), *m_fixture->dataModule());
    window->resize(1200, 800);
    window->show();
    // clickPage() clicks at tab rectangles, which are only meaningful once the window is laid out
    // and exposed.
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void TestCapturePageControls::cleanup()
{
    // The browser engine never started.
    if (m_page)
        QVERIFY(!m_page->browsersMade());
    // Cleared before the fixture is deleted, so a second cleanup() call skips the browsersMade()
    // check instead of asking a page whose window is gone.
    m_page = nullptr;
    delete m_fixture;
    m_fixture = nullptr;
}

void TestCapturePageControls::exec(const QString &sql) const
{
    const RawSql::Result q = RawSql::run(m_fixture->db(), sql);
    if (!q.ok)
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.error));
}

void TestCapturePageControls::chooseStartPage(const QString &address)
{
    m_page->startPageBox()->setCurrentText(address);
}

void TestCapturePageControls::clickPage(MainWindow::Page page)
{
    QTabWidget *pages = m_fixture->window()->pages();
    QTabBar *bar = pages->tabBar();
    // The tab index is found from the page widget, so the click does not depend on the order of
    // the tabs.
    const int index = pages->indexOf(m_fixture->window()->page(page));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    // A click that missed the tab fails here rather than in the later text checks.
    QCOMPARE(pages->currentIndex(), index);
}

void TestCapturePageControls::startPageSetsTheButtons_data()
{
    // start is chosen in the box, btncj is the expected text of that button, automaticLogin is
    // whether ViodButtonstat shows, and stored is the start page in the settings afterwards.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("btncj");
    QTest::addColumn<bool>("automaticLogin");
    QTest::addColumn<QString>("stored");

    const QString current = QStringLiteral("采集当前页订单");
    const QString all = QStringLiteral("采集所有页订单");
    QTest::newRow("Taobao home") << Marketplace::taobaoHome() << current << true
                                 << Marketplace::taobaoHome();
    QTest::newRow("Taobao login page")
        << Marketplace::taobaoLoginPage() << current << false << Marketplace::taobaoLoginPage();
    QTest::newRow("PaiPai home") << Marketplace::paipaiHome() << all << false
                                 << Marketplace::paipaiHome();
    QTest::newRow("typed address")
        << "http://example.invalid/" << current << false << "http://example.invalid/";
    // An empty box keeps the start page stored before.
    QTest::newRow("empty") << "" << all << true << Marketplace::paipaiHome();
}

void TestCapturePageControls::startPageSetsTheButtons()
{
    QFETCH(QString, start);
    QFETCH(QString, btncj);
    QFETCH(bool, automaticLogin);
    QFETCH(QString, stored);

    auto *box = control<QComboBox>("ComboBox4");
    QCOMPARE(box->count(), 3);
    // Choosing PaiPai home first gives every row the same known stored start page before its own
    // choice.
    chooseStartPage(Marketplace::paipaiHome());
    chooseStartPage(start);
    QCOMPARE(control<QPushButton>("btncj")->text(), btncj);
    // btncj2 keeps the all-pages text whatever the start page is.
    QCOMPARE(control<QPushButton>("btncj2")->text(), QStringLiteral("采集所有页订单"));
    // isHidden() reads the button's own flag; isVisible() would also depend on whether the capture
    // tab is the current one.
    QCOMPARE(!control<QPushButton>("ViodButtonstat")->isHidden(), automaticLogin);
    QCOMPARE(m_fixture->settings()->browserStartPage(), stored);
}

void TestCapturePageControls::watchdogRunsOnTheMainWindowTimer()
{
    QVERIFY(m_fixture->window()->watchdogTimer()->isActive());
    // The failure box of the running program.
    MessageBoxPrompter::installAsDefault();
    Prompter::install(nullptr);
    bool returned = false;
    // A zero single shot runs the blocking failure() inside the event loop that QTRY spins, and
    // returned turns true only once the box has been closed without a user.
    QTimer::singleShot(0, this, [&returned] {
        // A step of a capture run: nobody is at the screen to close the box.
        const UnattendedRun run;
        Prompter::instance().failure(QStringLiteral("意外错误"));
        returned = true;
    });
    // The wait is derived from the watchdog interval, so it outlasts at least one watchdog tick.
    QTRY_VERIFY_WITH_TIMEOUT(returned, TestWaits::afterInterval(Intervals::current().watchdog));
    QVERIFY(m_fixture->window()->watchdogTimer()->isActive());
    // The fixture's scripted prompter is put back before the log checks and before cleanup().
    Prompter::install(m_fixture->prompter());
    // The closed box is on the log page, to be read later.
    const QStringList logged = m_fixture->window()->logPage()->lines();
    QVERIFY(!logged.isEmpty());
    QVERIFY2(logged.last().endsWith(QStringLiteral("无人值守时自动关闭的出错提示：意外错误")),
             qPrintable(logged.last()));
}

void TestCapturePageControls::logPageShowsTheCaptureLog()
{
    // Two log rows; the second one has an empty bz, to show how an empty note is written.
    exec(QStringLiteral("insert into tb_rzb(ddh, cpmc, cjrq, bz) values "
                        "('111', 'T恤', '2013-05-27 10:00:00', '采集到相同订单忽略了'), "
                        "('222', '帽子', '2013-05-28 09:30:00', '')"));
    auto *memo = control<QPlainTextEdit>("Memo1");
    QVERIFY(memo->toPlainText().isEmpty());

    // The first click of the run: the page control is entered by it.
    clickPage(MainWindow::Page::Log);
    const QStringList expected = {
        QStringLiteral("订单号为：111;产品名称：T恤;成交时间：2013-05-27 "
                       "10:00:00备注:采集到相同订单忽略了"),
        QStringLiteral("订单号为：222;产品名称：帽子;成交时间：2013-05-28 09:30:00备注:")};
    // Each row becomes one line; for 222 the empty bz leaves nothing after "备注:".
    QCOMPARE(memo->toPlainText().split(QLatin1Char('\n')), expected);

    // A new log replaces the text; an empty one keeps it.
    exec(QStringLiteral("delete from tb_rzb where ddh = '111'"));
    clickPage(MainWindow::Page::Settings);
    clickPage(MainWindow::Page::Log);
    // After 111 is deleted, leaving and re-entering the tab reloads the log, leaving only the 222
    // line.
    QCOMPARE(memo->toPlainText().split(QLatin1Char('\n')), expected.mid(1));
    exec(QStringLiteral("delete from tb_rzb"));
    clickPage(MainWindow::Page::Settings);
    clickPage(MainWindow::Page::Log);
    // With the table empty, the reload leaves the old text, so the 222 line stays.
    QCOMPARE(memo->toPlainText().split(QLatin1Char('\n')), expected.mid(1));

    // Made active from code, the page reads nothing.
    exec(QStringLiteral("insert into tb_rzb(ddh) values ('333')"));
    m_fixture->window()->showPage(MainWindow::Page::OrderList);
    m_fixture->window()->showPage(MainWindow::Page::Log);
    // The 333 row is not shown, because showPage() does not reload the log the way a click does.
    QCOMPARE(memo->toPlainText().split(QLatin1Char('\n')), expected.mid(1));
    QVERIFY(m_fixture->prompter()->shown.isEmpty());
}

void TestCapturePageControls::browserVersionFromTheRegistry_data()
{
    QTest::addColumn<QByteArray>("registry"); // the registry file; empty: none
    QTest::addColumn<double>("version");
    const QByteArray key = QByteArray(BrowserVersionKey);
    // The registry file holds the key's section with an IE value, which the first showing reads.
    QTest::newRow("6") << QByteArray("[" + key + "]\nIE=6\n") << 6.0;
    QTest::newRow("8") << QByteArray("[" + key + "]\nIE=8\n") << 8.0;
    // An empty array means no registry file is written; the version then falls back to 8.
    QTest::newRow("no value") << QByteArray() << 8.0;
    QTest::newRow("unreadable registry") << QByteArray("\xFF\xFE\x00\x01\x80", 5) << 8.0;
}

void TestCapturePageControls::browserVersionFromTheRegistry()
{
    QFETCH(QByteArray, registry);
    QFETCH(double, version);
    // A window of its own, whose first showing reads the registry written before.
    cleanup();
    m_fixture = new MainWindowFixture(today);
    if (!registry.isEmpty()) {
        QFile file(m_fixture->folders()->registryFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(registry);
    }
    QVERIFY(m_fixture->makeWindow());
    m_page = CapturePage::install(*m_fixture->window(), *m_fixture->settings(),
                                  *m_fixture->dataModule());
    // Set to 1.0 so the comparison proves the first showing wrote the value.
    dbware().ieVersion = 1.0;
    m_fixture->window()->show();
    // QCOMPARE on doubles is a fuzzy compare, so 8.0 matches a value read as 8.
    QCOMPARE(dbware().ieVersion, version);
    QVERIFY(m_fixture->prompter()->shown.isEmpty());
}

void TestCapturePageControls::loadGauge_data()
{
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("progressMax");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("value");
    // The value is the share in percent: 50 * 100 / 200 = 25, and 99 * 100 / 100 = 99.
    QTest::newRow("50 of 200") << 50 << 200 << true << 25;
    QTest::newRow("99 of 100") << 99 << 100 << true << 99;
    // A zero progress or a maximum of 1 hides the gauge and the busy label, with the gauge left at
    // 1.
    QTest::newRow("0") << 0 << 100 << false << 1;
    QTest::newRow("maximum 1") << 5 << 1 << false << 1;
}

void TestCapturePageControls::loadGauge()
{
    QFETCH(int, progress);
    QFETCH(int, progressMax);
    QFETCH(bool, shown);
    QFETCH(int, value);
    // The page is not on screen: the controls' own shown state counts.
    ListPaging &paging = m_page->paging();
    paging.showLoadProgress(progress, progressMax);
    QCOMPARE(paging.gauge()->isHidden(), !shown);
    QCOMPARE(paging.busyLabel()->isHidden(), !shown);
    QCOMPARE(paging.gauge()->value(), value);
}

QTEST_MAIN(TestCapturePageControls)
#include "test_capturepagecontrols.moc"
