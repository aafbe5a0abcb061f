/*
 * Drives the shipping window's automatic shipping against the ShippingSite pages and checks what
 * came of it. initTestCase starts the server once, and init gives each test a fresh database, site
 * and settings, then shows the window and clears the server's request log so that only the test's
 * own requests count. A test adds order rows, registers page scenarios by order number, scripts
 * the prompter's answer and starts a command through the window's list controller. It then reads
 * the site's recorded submissions and page requests, the rows' sffh, ddzt and kddh fields, the log
 * text and the window's widgets. cleanup drops the pointers before the fixture deletes the window.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "autoshipper.h"
#include "barcodecheckcontroller.h"
#include "barcodecheckpanel.h"
#include "datagrid.h"
#include "dataset.h"
#include "dbware.h"
#include "fixtureserver.h"
#include "intervals.h"
#include "mainwindowfixture.h"
#include "marketplace.h"
#include "orderdatamodule.h"
#include "orderrows.h"
#include "programsettings.h"
#include "qmvsys.h"
#include "query.h"
#include "scanlistcontroller.h"
#include "scanlistpanel.h"
#include "scriptedprompter.h"
#include "shippingdata.h"
#include "shippingfixture.h"
#include "shippinglistpanel.h"
#include "shippingsite.h"
#include "shippingstore.h"
#include "shippingwindow.h"
#include "sqlvalue.h"
#include "testfolders.h"
#include "testwaits.h"
#include "webbrowser.h"

using Fields = QMap<QString, QString>;
// Lets ShippingMode and ShippingSite::Scenario serve as data-driven columns read with QFETCH.
Q_DECLARE_METATYPE(ShippingMode)
Q_DECLARE_METATYPE(ShippingSite::Scenario)

namespace {

// today and shop come from the fixture so that expected dates and shop texts match what setUp
// writes; when is the time every expected log line carries.
const QDate today = ShippingFixture::today;
const QString when = QStringLiteral("2013-05-28 10:00:00");
const QString shop = ShippingFixture::shop;
const QString submitPath = QStringLiteral("/user/consign_submit.htm");
// shipped() counts a row as shipped only when sffh is 是, and stops the program if such a row lacks
// this status.
const QString shippedStatus = QStringLiteral("卖家已发货，等待买家确认");

// Builds the log line for a failed order from the values addOrder gives a 14-character number. For
// 50000000000001 it names buyer 买家50000000000001 and product 商品50000000000001, then the time and
// the reason.
QString failureLine(const QString &ddh, const QString &reason)
{
    return QStringLiteral("发货失败：订单号：") + ddh + QStringLiteral("买家店铺名：买家") + ddh +
           QStringLiteral("商品名称：商品") + ddh + QStringLiteral("自动发货时间：") + when +
           QStringLiteral("，原因：") + reason;
}

const QString noButton = QStringLiteral("发货网页上没有找到要点的发货按钮");

// The line for a row the run skips because it is held, already shipped or has no waybill number;
// unlike failureLine it carries no reason.
QString skipLine(const QString &ddh)
{
    return QStringLiteral("发货失败(快递单号为空或为屯货或已经发货)：订单号：") + ddh +
           QStringLiteral("买家店铺名：买家") + ddh + QStringLiteral("商品名称：商品") + ddh +
           QStringLiteral("自动发货时间：") + when;
}

// Starts from a default Scenario and lets the lambda set a few fields, so a data row can read
// scenario([](auto &s) { s.hang = true; }).
ShippingSite::Scenario scenario(const std::function<void(ShippingSite::Scenario &)> &set)
{
    ShippingSite::Scenario s;
    set(s);
    return s;
}

} // namespace

class TestAutoShipping : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void showingEmptiesTheStagingTables();
    void opensMaximisedOnTheUnnumberedTab();
    void rankingShowsTheBusyLine_data();
    void rankingShowsTheBusyLine();
    void rankingFillsTheButtonTable_data();
    void rankingFillsTheButtonTable();
    void modesPostTheirFields_data();
    void modesPostTheirFields();
    void onlineShipmentMarksEveryItemRow();
    void unconfirmedOrderStaysUnshipped_data();
    void unconfirmedOrderStaysUnshipped();
    void batchRunCountsHeldRows();
    void runFollowsTheSortedGrid();
    void generalRunEmptiesTheBarcodeCheck();
    void noToTheQuestionPostsNothing();
    void timeLimitedRefusalComesBeforeTheQuestion();
    void failedPagesLeaveTheRunGoing();
    void databaseErrorStopsTheRunAndTells();
    void closingDuringTheFirstOrderRecordsIt();
    void preScannedRunShipsTheComboShopInScanOrder();
    void oneRecordRun();
    void oneRecordTimeLimitedRefusal();
    void automaticLoginSubmitsOnlyTheLoginForm();
    void automaticLoginWhenLoggedIn();
    void popupOpensInTheSecondBrowser();
    void pageTimeoutIsShown();
    void progressGauge_data();
    void progressGauge();
    void commandsAreOffDuringARun();
    void programEndedMidRunLeavesWholeOrders();

private:
    Connection db() const { return m_shipping.db(); }
    ScriptedPrompter *prompter() const { return m_shipping.prompter(); }
    DataSet &shippingList() const { return m_shipping.shippingList(); }
    // A first row of merge group 1 with a waybill number.
    void addOrder(const QString &ddh, const QVariantMap &more = {});
    // The filter keeps only rows whose number is exactly 14 characters, so item rows such as
    // 40000000000001_2 stay out of the list.
    void loadList() { m_shipping.loadList(QStringLiteral("length(ddh)=14")); }
    void setMode(ShippingMode mode);
    QString field(const QString &ddh, const char *name) const
    {
        return m_shipping.field(ddh, name);
    }
    bool shipped(const QString &ddh) const;
    QString log() const { return m_window->log()->toPlainText(); }
    int tableCount(const char *table) const
    {
        return OrderRows::count(db(), QString::fromLatin1(table));
    }

    ShippingFixture m_shipping;
    // The reference is bound at construction, which works because m_shipping is declared, and
    // therefore constructed, before it.
    FixtureServer &m_server = m_shipping.server();
    // These point into the fixture; they are set in initTestCase and init, and cleared before the
    // objects they point to are deleted.
    ShippingSite *m_site = nullptr;
    MainWindowFixture *m_fixture = nullptr;
    ShippingData *m_data = nullptr;
    ShippingWindow *m_window = nullptr;
};

void TestAutoShipping::initTestCase()
{
    QVERIFY(m_shipping.startServer());
    m_site = &m_shipping.site();
}

void TestAutoShipping::cleanupTestCase()
{
    m_site = nullptr;
    m_shipping.stopServer();
}

void TestAutoShipping::init()
{
    m_shipping.setUp();
    m_fixture = &m_shipping.main();
    m_data = &m_shipping.data();
    m_window = m_shipping.showWindow();
    // Showing the window loads the logistics list, and forgetting those requests keeps
    // consignRequests and listSearches to what the test itself causes.
    m_server.clearRequests();
}

void TestAutoShipping::cleanup()
{
    // The pointers are nulled first because tearDown deletes the window; the wait afterwards lets
    // queued events run before the next test.
    m_window = nullptr;
    m_fixture = nullptr;
    m_data = nullptr;
    m_shipping.tearDown();
    QTest::qWait(100);
}

void TestAutoShipping::addOrder(const QString &ddh, const QVariantMap &more)
{
    // Product and waybill number come from the first 14 characters, so an item row such as
    // 40000000000001_2 gets kddh YD40000000000001 like its order. more overrides these, and every
    // row goes into merge group 1.
    QVariantMap values = {
        {QStringLiteral("cpmc"), QString(QStringLiteral("商品") + ddh.left(14))},
        {QStringLiteral("kddh"), QString(QStringLiteral("YD") + ddh.left(14))},
    };
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        values.insert(it.key(), it.value());
    m_shipping.addOrder(ddh, 1, values);
}

void TestAutoShipping::setMode(ShippingMode mode)
{
    m_window->listPanel().modeButton(mode)->setChecked(true);
}

bool TestAutoShipping::shipped(const QString &ddh) const
{
    const bool yes = field(ddh, "sffh") == QStringLiteral("是");
    if (yes && field(ddh, "ddzt") != shippedStatus)
        qFatal("shipped without the status");
    return yes;
}

void TestAutoShipping::showingEmptiesTheStagingTables()
{
    // A log from before and a hidden window: showing it again must keep the log but empty the
    // staging tables filled below.
    m_window->log()->setPlainText(QStringLiteral("上次的日志"));
    m_window->hide();
    QVERIFY(!shippingList().isOpen());
    OrderRows::exec(db(), QStringLiteral("insert into tb_kdpmb(kdmc) values('EMS')"));
    OrderRows::exec(db(), QStringLiteral("insert into tb_hdb(hbxh) values(1)"));
    addOrder(QStringLiteral("10000000000001"));
    OrderRows::exec(db(), QStringLiteral("insert into tb_ddbq select * from tb_ddb"));
    // tb_kddhb is filled too and must survive the showing, as scannedNumbers shows.
    OrderRows::exec(db(), QStringLiteral("insert into tb_kddhb(kddh) values('A1')"));
    // The cleared date and shop must come back filled: 2012-06-02 to 2013-05-28 for both date
    // pairs, and the fixture's shop.
    m_window->scanPanel().dateEdit(ScanListPanel::NumberedFrom)->clear();
    m_window->listPanel().shopBox()->setCurrentText(QString());
    loadList();

    m_window->show();
    QCOMPARE(tableCount("tb_kdpmb"), 0);
    QCOMPARE(tableCount("tb_hdb"), 0);
    QCOMPARE(tableCount("tb_ddbq"), 0);
    QCOMPARE(m_data->scannedNumbers()->rowCount(), 1);
    QCOMPARE(m_window->scanPanel().dateEdit(ScanListPanel::NumberedFrom)->text(),
             QStringLiteral("2012-06-02"));
    QCOMPARE(m_window->scanPanel().dateEdit(ScanListPanel::NumberedTo)->text(),
             QStringLiteral("2013-05-28"));
    QCOMPARE(m_window->scanPanel().dateEdit(ScanListPanel::UnnumberedFrom)->text(),
             QStringLiteral("2012-06-02"));
    QCOMPARE(m_window->scanPanel().dateEdit(ScanListPanel::UnnumberedTo)->text(),
             QStringLiteral("2013-05-28"));
    QCOMPARE(m_window->listPanel().shopBox()->currentText(), shop);
    QCOMPARE(m_window->log()->toPlainText(), QStringLiteral("上次的日志"));
    QCOMPARE(m_window->pages()->currentWidget(), static_cast<QWidget *>(&m_window->listPanel()));
    QCOMPARE(m_window->listPanel().shippingGrid()->currentField(), QStringLiteral("sffh"));
    QVERIFY(m_window->listPanel().progressText()->isHidden());
    // The browser's address is checked only once the window is idle, because the list page loads
    // after showing.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->busy(), TestWaits::eventMs);
    QCOMPARE(m_window->listPanel().browser()->url().path(),
             QStringLiteral("/user/order_list_new.htm"));
    QVERIFY(m_window->lastAddress().contains(QStringLiteral("order_status_show=send")));
}

void TestAutoShipping::opensMaximisedOnTheUnnumberedTab()
{
    // init() gave the window a size of its own before showing it.
    const QSize screen = m_window->screen()->availableGeometry().size();
    // The screen less the frame the platform may draw.
    const auto fillsScreen = [this, screen] {
        return m_window->width() > screen.width() - 10 && m_window->height() > screen.height() - 10;
    };
    QVERIFY(m_window->isMaximized());
    QTRY_VERIFY_WITH_TIMEOUT(fillsScreen(), TestWaits::eventMs);
    QTabWidget *lower = m_window->listPanel().lowerTabs();
    QCOMPARE(lower->tabText(lower->currentIndex()), QStringLiteral("查询未生成快递单号并发货"));
    QCOMPARE(m_window->pages()->currentWidget(), static_cast<QWidget *>(&m_window->listPanel()));

    // Closed, made smaller and shown again: maximised again.
    m_window->hide();
    // Clearing the state and shrinking the window means the second showing must maximise it again.
    m_window->setWindowState(Qt::WindowNoState);
    m_window->resize(600, 400);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(m_window->isMaximized());
    QTRY_VERIFY_WITH_TIMEOUT(fillsScreen(), TestWaits::eventMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->busy(), TestWaits::eventMs);
}

void TestAutoShipping::rankingShowsTheBusyLine_data()
{
    QTest::addColumn<bool>("batchRun");
    QTest::newRow("the ranking command") << false;
    QTest::newRow("a batch run ranking on its first order") << true;
}

void TestAutoShipping::rankingShowsTheBusyLine()
{
    QFETCH(bool, batchRun);
    const QString ddh = QStringLiteral("20000000000009");
    addOrder(ddh);
    loadList();
    // The batch run asks a question, and yes lets it go on to ship the order.
    prompter()->answer(true);
    QVERIFY(m_window->listPanel().busyText()->isHidden());
    // For each request of the shipping page: whether the user saw the window at work.
    QList<bool> busyAtRequest;
    connect(&m_server, &FixtureServer::requestReceived, m_window, [&](const QString &path) {
        if (path != QLatin1String("/user/consign.htm"))
            return;
        QCOMPARE(m_window->listPanel().busyText()->text(),
                 QStringLiteral("正在处理数据，请稍等..."));
        busyAtRequest << (m_window->listPanel().busyText()->isVisible() &&
                          m_window->listPanel().gauge()->isVisible() &&
                          m_window->listPanel().gauge()->maximum() == 0); // moving, no percentage
    });
    // Both commands rank on the order's page; the batch run is the one that opens the page again
    // afterwards.
    if (batchRun)
        m_window->list().shipAll();
    else
        m_window->list().rankCouriers(RankingLayout::Modern);
    // The ranking reads the first page it asks for; a run then opens the order's page again.
    QVERIFY(!busyAtRequest.isEmpty());
    QVERIFY(busyAtRequest.first());
    if (!batchRun)
        QCOMPARE(busyAtRequest.size(), 1);
    // Afterwards the button table holds rows, and the busy line and gauge are hidden, with the
    // gauge back to a 0 to 100 range.
    QVERIFY(tableCount("tb_kdpmb") > 0);
    QVERIFY(m_window->listPanel().busyText()->isHidden());
    QVERIFY(m_window->listPanel().gauge()->isHidden());
    QCOMPARE(m_window->listPanel().gauge()->maximum(), 100);
}

void TestAutoShipping::rankingFillsTheButtonTable_data()
{
    QTest::addColumn<bool>("oldLayout");
    QTest::addColumn<bool>("timeLimited");
    QTest::addColumn<bool>("noCouriers");

    QTest::newRow("above 6") << false << false << false;
    QTest::newRow("6 or less") << true << false << false;
    QTest::newRow("time-limited") << false << true << false;
    QTest::newRow("time-limited, 6 or less") << true << true << false;
    QTest::newRow("no couriers") << false << false << true;
}

void TestAutoShipping::rankingFillsTheButtonTable()
{
    QFETCH(bool, oldLayout);
    QFETCH(bool, timeLimited);
    QFETCH(bool, noCouriers);
    const QString ddh = QStringLiteral("20000000000001");
    addOrder(ddh);
    loadList();
    // The page's layout and the layout the ranking expects are chosen together in each row.
    m_site->setLayout(oldLayout ? ShippingSite::Layout::Old : ShippingSite::Layout::Modern);
    m_site->setScenario(ddh, scenario([&](auto &s) {
                            s.timeLimited = timeLimited;
                            s.noCouriers = noCouriers;
                        }));
    if (oldLayout)
        m_window->list().rankCouriers(RankingLayout::Old);
    else
        m_window->list().rankCouriers(RankingLayout::Modern);

    QStringList rows;
    Query q(db());
    q.setSql(QStringLiteral("select kdmc, ibuttonxz, ibuttonqr from tb_kdpmb"));
    q.exec();
    while (q.next())
        rows << QStringLiteral("%1 %2/%3")
                    .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    // The time-limited form has two buttons more than the plain header, so every pair moves by
    // two; ZTO's 6/7 becomes 8/9.
    const int shift = timeLimited ? 2 : 0;
    QStringList expected;
    if (!noCouriers) {
        // SFX gets no row, since the ranking does not know it. The e邮宝 block is stored as E邮宝, and
        // each EMS block gets its own row, 14/15 and 16/17.
        const QList<QPair<const char *, int>> blocks = {
            {"韵达快运", 4}, {"中通速递", 6}, {"顺丰速运", 10}, {"E邮宝", 12},
            {"EMS", 14},     {"EMS", 16},     {"申通E物流", 18}};
        for (const auto &[name, select] : blocks)
            expected << QStringLiteral("%1 %2/%3")
                            .arg(QString::fromUtf8(name))
                            .arg(select + shift)
                            .arg(select + shift + 1);
    }
    QCOMPARE(rows, expected);
    QCOMPARE(m_window->list().shipper().timeLimitedOffered(), timeLimited);
    // In every data row, ranking requests the page exactly once.
    QCOMPARE(m_site->consignRequests(ddh), 1);
}

void TestAutoShipping::modesPostTheirFields_data()
{
    QTest::addColumn<ShippingMode>("mode");
    QTest::addColumn<QString>("kdmc");
    QTest::addColumn<ShippingSite::Scenario>("page");
    QTest::addColumn<Fields>("posted"); // empty: nothing posted

    const QString kddh = QStringLiteral("W123");
    const ShippingSite::Scenario plain;
    // posted lists only the fields compared; other fields the form sends are not checked.
    QTest::newRow("online YUNDA") << ShippingMode::Online << QStringLiteral("韵达快运") << plain
                                  << Fields{{"mode", "online"},
                                            {"company", "YUNDA"},
                                            {"chosen", "1"},
                                            {"mailNo", kddh}};
    // e邮宝 is matched as it stands, and the lower-case ems reaches the EMS block.
    QTest::newRow("online e邮宝") << ShippingMode::Online << QStringLiteral("e邮宝") << plain
                                  << Fields{{"company", QStringLiteral("e邮宝")},
                                            {"chosen", "1"},
                                            {"mailNo", kddh}};
    QTest::newRow("online ems") << ShippingMode::Online << QStringLiteral("ems") << plain
                                << Fields{{"company", "EMS"}, {"chosen", "1"}, {"mailNo", kddh}};
    QTest::newRow("online 申通e物流")
        << ShippingMode::Online << QStringLiteral("申通e物流") << plain
        << Fields{{"company", "STO"}, {"chosen", "1"}, {"mailNo", kddh}};
    // No online code, or a code without a block on the page: nothing is clicked.
    QTest::newRow("online 一邦速递")
        << ShippingMode::Online << QStringLiteral("一邦速递") << plain << Fields{};
    QTest::newRow("online 天天快递")
        << ShippingMode::Online << QStringLiteral("天天快递") << plain << Fields{};
    QTest::newRow("self ZTO") << ShippingMode::SelfArranged << QStringLiteral("中通速递") << plain
                              << Fields{
                                     {"mode", "offline"}, {"company", "ZTO"}, {"mailNo_ZTO", kddh}};
    QTest::newRow("self POST") << ShippingMode::SelfArranged << QStringLiteral("邮政平邮") << plain
                               << Fields{{"company", "POST"}, {"mailNo_POST", kddh}};
    // Self-arranged 申通e物流 has no offline button of its own, so it goes through the other-company
    // list as OTHER with its name typed in. decoy must stay empty, which shows the wrong select
    // was not the one filled.
    QTest::newRow("self 申通e物流")
        << ShippingMode::SelfArranged << QStringLiteral("申通e物流") << plain
        << Fields{{"company", "OTHER_COMPANY"},
                  {"otherCode", "OTHER"},
                  {"otherMailNo", kddh},
                  {"otherName", QStringLiteral("申通e物流")},
                  {"decoy", ""}};
    // 亚风 has a code of its own in the list, AIRFEX, so otherName stays empty.
    QTest::newRow("self 亚风") << ShippingMode::SelfArranged << QStringLiteral("亚风") << plain
                               << Fields{{"company", "OTHER_COMPANY"},
                                         {"otherCode", "AIRFEX"},
                                         {"otherMailNo", kddh},
                                         {"otherName", ""}};
    // The same courier with the list before element 1000 is expected to post nothing and fail with
    // noButton.
    QTest::newRow("self 亚风, list below 1000")
        << ShippingMode::SelfArranged << QStringLiteral("亚风")
        << scenario([](auto &s) { s.small = true; }) << Fields{};
    // No logistics posts the NONE button from the offline form.
    QTest::newRow("none") << ShippingMode::NoLogistics << QStringLiteral("中通速递") << plain
                          << Fields{{"company", "NONE"}, {"mode", "offline"}};
    // The time-limited post must carry xs 1, which only the select button sets.
    QTest::newRow("time-limited") << ShippingMode::TimeLimited << QStringLiteral("中通速递")
                                  << scenario([](auto &s) { s.timeLimited = true; })
                                  << Fields{{"company", "TIMELIMIT"}, {"xs", "1"}};
    // A script error while the page loads must not stop the offline post.
    QTest::newRow("script error on the page")
        << ShippingMode::SelfArranged << QStringLiteral("中通速递")
        << scenario([](auto &s) { s.scriptError = true; })
        << Fields{{"company", "ZTO"}, {"mailNo_ZTO", kddh}};
}

void TestAutoShipping::modesPostTheirFields()
{
    QFETCH(ShippingMode, mode);
    QFETCH(QString, kdmc);
    QFETCH(ShippingSite::Scenario, page);
    QFETCH(Fields, posted);
    const QString ddh = QStringLiteral("30000000000001");
    // mfbz is the seller's remark, which must reach the form's hidden remark field through the
    // page's copyRemark.
    addOrder(ddh, {{QStringLiteral("kdmc"), kdmc},
                   {QStringLiteral("kddh"), QStringLiteral("W123")},
                   {QStringLiteral("mfbz"), QStringLiteral("备注")}});
    m_site->setScenario(ddh, page);
    loadList();
    setMode(mode);
    prompter()->answer(true);
    m_window->list().shipAll();

    // An empty posted row means the run found no button: nothing submitted, the order unshipped
    // and the noButton failure as the only log line.
    if (posted.isEmpty()) {
        QVERIFY(m_site->submissions().isEmpty());
        QVERIFY(!shipped(ddh));
        QCOMPARE(log(), failureLine(ddh, noButton));
        return;
    }
    QCOMPARE(m_site->submissions().size(), 1);
    const Fields fields = m_site->submissions().constFirst().fields;
    for (auto it = posted.cbegin(); it != posted.cend(); ++it)
        QCOMPARE(fields.value(it.key()), it.value());
    QCOMPARE(fields.value(QStringLiteral("trade_id")), ddh);
    QCOMPARE(fields.value(QStringLiteral("remark")), QStringLiteral("备注"));
    QVERIFY(shipped(ddh));
    QCOMPARE(log(), QString());
    // The batch question names the mode after a semicolon, in the text modeName gives.
    QCOMPARE(prompter()->texts(),
             QStringList{QStringLiteral("您确定要进行批量发货吗？物流方式；") + modeName(mode)});
    // The batch run ranked on the first order's page before its question; the order then
    // opened its page itself.
    QCOMPARE(m_site->consignRequests(ddh), 2);
}

void TestAutoShipping::onlineShipmentMarksEveryItemRow()
{
    const QString ddh = QStringLiteral("40000000000001");
    // A waybill number and remark holding quotes, a backslash, a line break and </script> must
    // reach the form unchanged.
    const QString kddh = QStringLiteral("Y\"a'b\\c</script>d");
    const QString remark = QStringLiteral("第一行\r\n\"引号\" '单' \\ </script>");
    addOrder(ddh, {{QStringLiteral("kddh"), kddh}, {QStringLiteral("mfbz"), remark}});
    // Two item rows of the same order, kept out of the list by its filter, and a second order that
    // must stay unshipped.
    addOrder(ddh + QStringLiteral("_2"));
    addOrder(ddh + QStringLiteral("_3"));
    addOrder(QStringLiteral("40000000000002"));
    loadList();
    // shipCurrent ships only the current row's order, and its question names receiver and product
    // rather than the batch text.
    shippingList().setCurrentRow(0);
    setMode(ShippingMode::Online);
    prompter()->answer(true);
    m_window->list().shipCurrent();

    QCOMPARE(m_site->submittedTradeIds(), QStringList{ddh});
    const Fields fields = m_site->submissions().constFirst().fields;
    QCOMPARE(fields.value(QStringLiteral("mailNo")), kddh);
    QCOMPARE(fields.value(QStringLiteral("remark")), remark);
    QCOMPARE(fields.value(QStringLiteral("company")), QStringLiteral("YUNDA"));
    QVERIFY(shipped(ddh));
    // One submission marks every row of the order.
    QVERIFY(shipped(ddh + QStringLiteral("_2")));
    QVERIFY(shipped(ddh + QStringLiteral("_3")));
    QVERIFY(!shipped(QStringLiteral("40000000000002")));
    QCOMPARE(m_site->consignRequests(ddh), 1);
    QCOMPARE(prompter()->texts(),
             QStringList{QStringLiteral("您确定要把当前收货人为:收货人产品名称为:商品") + ddh +
                         QStringLiteral("的记录发货吗？物流方式：在线下单")});
    QVERIFY(m_window->listPanel().progressText()->isHidden());
}

void TestAutoShipping::unconfirmedOrderStaysUnshipped_data()
{
    QTest::addColumn<ShippingSite::Scenario>("page");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("reason"); // of the failure line

    // The refused page shows its message first.
    QTest::newRow("refused") << scenario([](auto &s) { s.refuse = true; }) << false
                             << QStringLiteral("提交发货后淘宝显示：发货失败");
    // 39 pauses of 20 ms.
    QTest::newRow("no answer") << scenario([](auto &s) { s.hang = true; }) << false
                               << QStringLiteral("1秒内没有等到淘宝的发货确认");
    QTest::newRow("detail on another host")
        << scenario([](auto &s) { s.detailOtherHost = true; }) << false
        << QStringLiteral("提交发货后淘宝显示：订单详情");
    QTest::newRow("page never completes") << scenario([](auto &s) { s.holdPage = true; }) << false
                                          << QStringLiteral("发货网页打开超时");
    QTest::newRow("submission answered 500")
        << scenario([](auto &s) { s.submitStatus = 500; }) << false
        << QStringLiteral("提交发货后网页没有打开(HTTP 500)");
    QTest::newRow("shipping page answered 404")
        << scenario([](auto &s) { s.pageStatus = 404; }) << false
        << QStringLiteral("发货网页没有打开(HTTP 404)");
    // The detail page's order number is not looked at.
    QTest::newRow("detail of another order")
        << scenario([](auto &s) { s.detailOther = true; }) << true << QString();
    QTest::newRow("slow answer") << scenario([](auto &s) { s.slowMs = 300; }) << true << QString();
}

void TestAutoShipping::unconfirmedOrderStaysUnshipped()
{
    QFETCH(ShippingSite::Scenario, page);
    QFETCH(bool, confirmed);
    QFETCH(QString, reason);
    // A page that never completes gives up soon; one that loads, however slowly, is waited for.
    if (!confirmed)
        Intervals::current().pageWaitPolls = 200;
    const QString ddh = QStringLiteral("50000000000001");
    addOrder(ddh);
    // The page's last online courier: the offline buttons follow it.
    ShippingStore(db()).addCourierButtons({QStringLiteral("申通E物流"), 18, 19});
    m_site->setScenario(ddh, page);
    loadList();
    prompter()->answer(true);
    m_window->list().shipAll();

    // A confirmed shipment sets sffh and ddzt and logs nothing. Any other outcome leaves both
    // unset, writes the failure line and switches to the log page.
    QCOMPARE(shipped(ddh), confirmed);
    QCOMPARE(field(ddh, "ddzt"), confirmed ? shippedStatus : QString());
    QCOMPARE(log(), confirmed ? QString() : failureLine(ddh, reason));
    QCOMPARE(m_window->pages()->currentWidget(),
             confirmed ? static_cast<QWidget *>(&m_window->listPanel()) : m_window->logPage());
}

void TestAutoShipping::batchRunCountsHeldRows()
{
    const QStringList orders = {QStringLiteral("60000000000001"), QStringLiteral("60000000000002"),
                                QStringLiteral("60000000000003")};
    addOrder(orders[0]);
    // sfth holds the second order: it is counted in the progress but never submitted.
    addOrder(orders[1], {{QStringLiteral("sfth"), true}});
    addOrder(orders[2]);
    loadList();
    QStringList progress;
    connect(m_window, &ShippingWindow::progressShown, this,
            [&](const QString &text) { progress << text; });
    prompter()->answer(true);
    // The run starts on the barcode-check tab and must switch to the browser tab.
    m_window->listPanel().browserTabs()->setCurrentWidget(&m_window->checkPanel());
    m_window->list().shipAll();

    // The progress counts all three rows, the held one included.
    QCOMPARE(progress,
             (QStringList{"系统正在发第1条订单", "系统正在发第2条订单", "系统正在发第3条订单"}));
    QCOMPARE(m_site->submittedTradeIds(), (QStringList{orders[0], orders[2]}));
    QVERIFY(shipped(orders[0]));
    QVERIFY(!shipped(orders[1]));
    QVERIFY(shipped(orders[2]));
    QCOMPARE(log(), skipLine(orders[1]));
    QCOMPARE(m_window->pages()->currentWidget(), m_window->logPage());
    QCOMPARE(m_window->listPanel().browserTabs()->currentWidget(),
             m_window->listPanel().browserTab());
    QVERIFY(m_window->listPanel().progressText()->isHidden());
    // The list was opened again with the new state.
    QCOMPARE(shippingList().currentRow(), 0);
    QCOMPARE(shippingList().text(QStringLiteral("sffh")), QStringLiteral("是"));
}

void TestAutoShipping::runFollowsTheSortedGrid()
{
    addOrder(QStringLiteral("62000000000001"), {{QStringLiteral("sfrdz"), QStringLiteral("b")}});
    addOrder(QStringLiteral("62000000000002"), {{QStringLiteral("sfrdz"), QStringLiteral("c")}});
    addOrder(QStringLiteral("62000000000003"), {{QStringLiteral("sfrdz"), QStringLiteral("a")}});
    loadList();
    DataGrid *grid = m_window->listPanel().shippingGrid();
    // Clicking the sfrdz title sorts the grid a, b, c, so the run must submit 03, 01, 02 rather
    // than the insertion order.
    grid->clickTitle(grid->columnIndex(QStringLiteral("sfrdz")));
    prompter()->answer(true);
    m_window->list().shipAll();
    QCOMPARE(m_site->submittedTradeIds(),
             (QStringList{"62000000000003", "62000000000001", "62000000000002"}));
}

void TestAutoShipping::generalRunEmptiesTheBarcodeCheck()
{
    addOrder(QStringLiteral("61000000000001"));
    // An order already marked shipped is skipped and logged with skipLine.
    addOrder(QStringLiteral("61000000000002"), {{QStringLiteral("sffh"), QStringLiteral("是")}});
    OrderRows::exec(db(), QStringLiteral("insert into tb_hdb(hbxh) values(1)"));
    OrderRows::exec(db(), QStringLiteral("insert into tb_ddbq select * from tb_ddb"));
    // The barcode check's staging rows and both of its edits are filled, so the run can be seen to
    // empty them.
    m_window->checkPanel().groupEdit()->setText(QStringLiteral("1"));
    m_window->checkPanel().waybillEdit()->setText(QStringLiteral("W"));
    loadList();
    QStringList progress;
    connect(m_window, &ShippingWindow::progressShown, this,
            [&](const QString &text) { progress << text; });
    prompter()->answer(true);
    // shipListed's progress text ends with ，请稍等, unlike that of shipAll.
    m_window->list().shipListed();

    QCOMPARE(progress, (QStringList{"系统正在发第1条订单，请稍等", "系统正在发第2条订单，请稍等"}));
    QVERIFY(shipped(QStringLiteral("61000000000001")));
    QCOMPARE(tableCount("tb_hdb"), 0);
    QCOMPARE(tableCount("tb_ddbq"), 0);
    QVERIFY(m_window->checkPanel().groupEdit()->text().isEmpty());
    QVERIFY(m_window->checkPanel().waybillEdit()->text().isEmpty());
    QCOMPARE(log(), skipLine(QStringLiteral("61000000000002")));
}

void TestAutoShipping::noToTheQuestionPostsNothing()
{
    addOrder(QStringLiteral("70000000000001"));
    loadList();
    m_window->log()->setPlainText(QStringLiteral("上次的日志"));
    // No yes is scripted: the question is shown once and nothing is posted, yet the earlier log is
    // cleared.
    shippingList().last();
    m_window->list().shipAll();
    QVERIFY(m_site->submissions().isEmpty());
    QVERIFY(log().isEmpty());
    QCOMPARE(prompter()->texts().size(), 1);
    QVERIFY(!shipped(QStringLiteral("70000000000001")));
}

void TestAutoShipping::timeLimitedRefusalComesBeforeTheQuestion()
{
    addOrder(QStringLiteral("71000000000001"));
    loadList();
    m_window->log()->setPlainText(QStringLiteral("上次的日志"));
    setMode(ShippingMode::TimeLimited);
    m_window->list().shipAll();
    // Without a time-limited offer the refusal comes instead of the question, and the earlier log
    // is kept.
    QCOMPARE(prompter()->texts(),
             QStringList{QStringLiteral("淘宝对您这个帐号还没有提供限时物流！")});
    QVERIFY(m_site->submissions().isEmpty());
    QCOMPARE(log(), QStringLiteral("上次的日志"));
    // The ranking ran and found the couriers; the "-" is only written per order.
    QCOMPARE(tableCount("tb_kdpmb"), 7);
    QCOMPARE(field(QStringLiteral("71000000000001"), "kddh"), QStringLiteral("YD71000000000001"));
}

void TestAutoShipping::failedPagesLeaveTheRunGoing()
{
    const QStringList orders = {QStringLiteral("72000000000001"), QStringLiteral("72000000000002"),
                                QStringLiteral("72000000000003"), QStringLiteral("72000000000004"),
                                QStringLiteral("72000000000005")};
    for (const QString &ddh : orders)
        addOrder(ddh);
    // Four ways an order fails before or at its submission, then a plain fifth order that must
    // still ship.
    m_site->setScenario(orders[0], scenario([](auto &s) { s.shippedAlready = true; }));
    m_site->setScenario(orders[1], scenario([](auto &s) { s.pageStatus = 500; }));
    m_site->setScenario(orders[2], scenario([](auto &s) { s.noRemark = true; }));
    m_site->setScenario(orders[3], scenario([](auto &s) { s.submitStatus = 500; }));
    loadList();
    prompter()->answer(true);
    m_window->list().shipAll();

    // Each order was asked for; the ranking went on per order until a page had couriers.
    for (const QString &ddh : orders)
        QVERIFY2(m_site->consignRequests(ddh) >= 1, qPrintable(ddh));
    // Only the last two orders reached the submit endpoint, and the fourth was answered 500.
    QCOMPARE(m_site->submittedTradeIds(), (QStringList{orders[3], orders[4]}));
    for (const QString &ddh : orders.mid(0, 4))
        QVERIFY(!shipped(ddh));
    QVERIFY(shipped(orders[4]));
    const QStringList lines = {
        failureLine(orders[0], QStringLiteral("发货网页上没有发货表单，网页显示：") +
                                   ShippingSite::shippedAlreadyText()),
        failureLine(orders[1], QStringLiteral("发货网页没有打开(HTTP 500)")),
        // A page with forms but no remark box: its first line is the tab caption.
        failureLine(orders[2], QStringLiteral("发货网页上没有发货表单，网页显示：在线下单")),
        failureLine(orders[3], QStringLiteral("提交发货后网页没有打开(HTTP 500)")),
    };
    QCOMPARE(log(), lines.join(QLatin1Char('\n')));
    QCOMPARE(m_window->pages()->currentWidget(), m_window->logPage());
    QCOMPARE(prompter()->texts().size(), 1); // the question only
    QVERIFY(m_window->listPanel().progressText()->isHidden());
    QVERIFY(!m_window->busy());
}

void TestAutoShipping::databaseErrorStopsTheRunAndTells()
{
    const QStringList orders = {QStringLiteral("74000000000001"), QStringLiteral("74000000000002"),
                                QStringLiteral("74000000000003")};
    for (const QString &ddh : orders)
        addOrder(ddh);
    // The second order's shipment cannot be recorded.
    OrderRows::exec(db(), QStringLiteral("create trigger refuse_second before update on tb_ddb "
                                         "when old.ddh='74000000000002' begin "
                                         "select raise(abort, 'record refused'); end"));
    loadList();
    prompter()->answer(true);
    m_window->list().shipAll();

    QVERIFY(shipped(orders[0]));
    QVERIFY(!shipped(orders[1]));
    // The second order was submitted and accepted even though the database refused to record it;
    // the third order's page was never opened.
    QCOMPARE(m_site->submittedTradeIds(), (QStringList{orders[0], orders[1]}));
    QCOMPARE(m_site->consignRequests(orders[2]), 0);
    const QString told =
        QStringLiteral("淘宝已确认订单74000000000002发货，但发货状态没有写入数据库。");
    QCOMPARE(log(), failureLine(orders[1], QStringLiteral("出错，发货已中止：") + told) +
                        QLatin1Char('\n') +
                        failureLine(orders[2], QStringLiteral("前面的订单出错，发货已中止，"
                                                              "这条订单没有发送")));
    QCOMPARE(m_window->pages()->currentWidget(), m_window->logPage());
    // The failure message is shown once, in addition to the two log lines.
    QCOMPARE(prompter()->texts(ScriptedPrompter::Shown::Failure), QStringList{told});
    QVERIFY(m_window->listPanel().progressText()->isHidden());
    QVERIFY(!m_window->busy());
}

void TestAutoShipping::closingDuringTheFirstOrderRecordsIt()
{
    // A short detail pause and a 700 ms answer keep the first order in flight when the window is
    // closed.
    Intervals::current().detailPause = 100;
    const QStringList orders = {QStringLiteral("73000000000001"), QStringLiteral("73000000000002")};
    for (const QString &ddh : orders)
        addOrder(ddh);
    m_site->setScenario(orders[0], scenario([](auto &s) { s.slowMs = 700; }));
    loadList();
    prompter()->answer(true);
    // Closing the window as the first submission arrives asks the run to stop.
    connect(&m_server, &FixtureServer::requestReceived, m_window, [this](const QString &path) {
        if (path == submitPath)
            m_window->close();
    });
    m_window->list().shipAll();

    QVERIFY(m_window->stopRequested());
    QCOMPARE(m_site->submittedTradeIds(), QStringList{orders[0]});
    // The order already submitted is still recorded as shipped, and the run stops before opening
    // the second order.
    QVERIFY(shipped(orders[0]));
    QVERIFY(!shipped(orders[1]));
    QCOMPARE(m_site->consignRequests(orders[1]), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->isHidden(), TestWaits::eventMs);
    QVERIFY(!shippingList().isOpen());
}

void TestAutoShipping::preScannedRunShipsTheComboShopInScanOrder()
{
    const QString other = QStringLiteral("别的店");
    addOrder(QStringLiteral("80000000000001"), {{QStringLiteral("kddh"), QStringLiteral("K1")}});
    addOrder(QStringLiteral("80000000000001_2"), {{QStringLiteral("kddh"), QStringLiteral("K1")}});
    addOrder(QStringLiteral("80000000000002"), {{QStringLiteral("kddh"), QStringLiteral("K2")}});
    // mcdp puts 80000000000003 in another shop, which makes the scanned run ask which shop to
    // ship.
    addOrder(QStringLiteral("80000000000003"),
             {{QStringLiteral("kddh"), QStringLiteral("K3")}, {QStringLiteral("mcdp"), other}});
    addOrder(QStringLiteral("80000000000004"), {{QStringLiteral("kddh"), QStringLiteral("K4")}});
    // Scanned: K2, K3, K1; K4 not listed.
    for (const char *number : {"K2", "K3", "K1"})
        OrderRows::exec(
            db(),
            QStringLiteral("insert into tb_kddhb(kddh) values('%1')").arg(QLatin1String(number)));
    loadList();
    // The shop box chooses the shop whose orders are shipped.
    m_window->listPanel().shopBox()->setCurrentText(shop);
    QStringList progress;
    connect(m_window, &ShippingWindow::progressShown, this,
            [&](const QString &text) { progress << text; });

    // No to the shop question: nothing happens and the list stays.
    m_window->list().shipPreScanned();
    QCOMPARE(prompter()->shown.size(), 1);
    QCOMPARE(prompter()->shown[0].title, QString());
    // The question has no title and names the chosen shop and the self-arranged mode.
    QCOMPARE(prompter()->shown[0].text, QStringLiteral("要发货的订单存在不同的卖出店铺，您确定发") +
                                            shop +
                                            QStringLiteral("店铺的货吗？物流方式；自已联系物流"));
    QCOMPARE(shippingList().rowCount(), 4);
    QVERIFY(m_site->submissions().isEmpty());

    prompter()->forget();
    prompter()->answer(true);
    // With yes scripted, K2's order and then K1's are shipped in scan order. K3's order of the
    // other shop is left out and is not counted in the progress.
    m_window->list().shipPreScanned();
    QCOMPARE(prompter()->texts().size(), 1);
    QCOMPARE(m_site->submittedTradeIds(), (QStringList{"80000000000002", "80000000000001"}));
    QCOMPARE(progress, (QStringList{"正在发送第1条订单", "正在发送第2条订单"}));
    QVERIFY(shipped(QStringLiteral("80000000000001_2")));
    QVERIFY(!shipped(QStringLiteral("80000000000003")));
    QVERIFY(!shipped(QStringLiteral("80000000000004")));
    // The list keeps the selection.
    QCOMPARE(shippingList().rowCount(), 2);
    QCOMPARE(OrderRows::count(db(), QStringLiteral("tb_kddhb")), 3);
}

void TestAutoShipping::oneRecordRun()
{
    addOrder(QStringLiteral("90000000000001"));
    // The current row is a held order: it is skipped and logged, and no page is opened.
    addOrder(QStringLiteral("90000000000002"), {{QStringLiteral("sfth"), true}});
    loadList();
    shippingList().setCurrentRow(1);
    prompter()->answer(true);
    m_window->list().shipCurrent();
    QCOMPARE(log(), skipLine(QStringLiteral("90000000000002")));
    QCOMPARE(m_window->pages()->currentWidget(), m_window->logPage());
    QVERIFY(m_site->submissions().isEmpty());
    // Reopened: back on the first row.
    QCOMPARE(shippingList().currentRow(), 0);

    // An empty list: no question, no message.
    prompter()->forget();
    // After the list is closed, shipCurrent has no row to ship.
    shippingList().close();
    m_window->list().shipCurrent();
    QVERIFY(prompter()->shown.isEmpty());
    QVERIFY(m_window->listPanel().progressText()->isHidden());
}

void TestAutoShipping::oneRecordTimeLimitedRefusal()
{
    const QString ddh = QStringLiteral("91000000000002");
    addOrder(QStringLiteral("91000000000001"));
    // The second order has no waybill number, and a button row for EMS is stored beforehand.
    addOrder(ddh, {{QStringLiteral("kddh"), QString()}});
    ShippingStore(db()).addCourierButtons({QStringLiteral("EMS"), 14, 15});
    loadList();
    shippingList().setCurrentRow(1);
    m_window->log()->setPlainText(QStringLiteral("上次的日志"));
    setMode(ShippingMode::TimeLimited);
    prompter()->answer(true);
    m_window->list().shipCurrent();

    // For a single record the question comes first and the refusal second. The empty waybill
    // number is written as -, and the order's page is opened once.
    QCOMPARE(prompter()->texts().size(), 2);
    QCOMPARE(prompter()->texts().constLast(),
             QStringLiteral("淘宝对您这个帐号还没有提供限时物流！"));
    QCOMPARE(field(ddh, "kddh"), QStringLiteral("-"));
    QCOMPARE(m_site->consignRequests(ddh), 1);
    QVERIFY(m_site->submissions().isEmpty());
    QVERIFY(log().isEmpty());
    // Not reopened.
    QCOMPARE(shippingList().currentRow(), 1);
    QVERIFY(m_window->listPanel().progressText()->isHidden());
}

void TestAutoShipping::automaticLoginSubmitsOnlyTheLoginForm()
{
    // A password with quotes, a backslash and </script>, stored locked with the program's key,
    // must arrive at the site intact.
    const QString password = QStringLiteral("p\"w'</script>\\");
    m_site->setAccount(shop, password);
    // The site is logged out and shows a search form after the log-in form, so the automatic login
    // must fill and submit the log-in form alone.
    m_site->setLoggedIn(false);
    m_site->setLoginSearchForm(true);
    Query add(db());
    add.setSql(QStringLiteral("insert into tb_fhrxxb(tbyhm, mm) values(:tbyhm, :mm)"));
    add.bindText(QStringLiteral("tbyhm"), shop);
    add.bindText(QStringLiteral("mm"), lock(password, qmvsysKey()));
    add.exec();

    m_window->list().autoLogin();
    QTRY_COMPARE_WITH_TIMEOUT(m_site->logins().size(), 1, TestWaits::eventMs);
    const Fields fields = m_site->logins().constFirst();
    QCOMPARE(fields.value(QStringLiteral("TPL_username")), shop);
    QCOMPARE(fields.value(QStringLiteral("TPL_password")), password);
    // safeClicked 1 shows that the safe-login link was clicked to reveal the form first.
    QCOMPARE(fields.value(QStringLiteral("safeClicked")), QStringLiteral("1"));
    QTRY_VERIFY_WITH_TIMEOUT(m_site->loggedIn(), TestWaits::eventMs);
    QTRY_COMPARE(m_window->listPanel().browser()->url().path(),
                 QStringLiteral("/user/order_list_new.htm"));
    // A search sent with the login would have reached the site by the time the list has loaded.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->listPanel().browser()->busy(), TestWaits::eventMs);
    QCOMPARE(m_site->listSearches(), 0);
    QVERIFY(prompter()->shown.isEmpty());
}

void TestAutoShipping::automaticLoginWhenLoggedIn()
{
    // A page without a password input: every text input gets the shop and every submit button
    // is clicked, as the login always did.
    m_window->list().autoLogin();
    QTRY_COMPARE_WITH_TIMEOUT(m_site->listSearches(), 1, TestWaits::eventMs);
    QVERIFY(m_site->logins().isEmpty());
}

void TestAutoShipping::popupOpensInTheSecondBrowser()
{
    const QString ddh = QStringLiteral("14000000000001");
    addOrder(ddh);
    m_site->setScenario(ddh, scenario([](auto &s) { s.popup = true; }));
    loadList();
    // Opens the order's shipping page in the window's browser tab.
    m_window->button(ShippingControl::OpenShippingPage)->click();
    QCOMPARE(m_site->consignRequests(ddh), 1);
    QCOMPARE(m_window->listPanel().browserTabs()->currentWidget(),
             m_window->listPanel().browserTab());
    // The link's target=_blank asks for a new window, which must open in the popup tab while the
    // main browser stays on the shipping page.
    m_window->listPanel().browser()->runScript(
        QStringLiteral("document.getElementById('openWin').click(); true"));
    QTRY_COMPARE(m_window->listPanel().browserTabs()->currentWidget(),
                 m_window->listPanel().popupTab());
    QTRY_COMPARE(m_window->listPanel().popupBrowser()->url().path(),
                 QStringLiteral("/popup_target.htm"));
    QCOMPARE(m_window->listPanel().browser()->url().path(), QStringLiteral("/user/consign.htm"));
}

void TestAutoShipping::pageTimeoutIsShown()
{
    // Fewer polls make the wait for the held page end sooner.
    Intervals::current().pageWaitPolls = 100;
    const QString ddh = QStringLiteral("14000000000002");
    addOrder(ddh);
    m_site->setScenario(ddh, scenario([](auto &s) { s.holdPage = true; }));
    loadList();
    m_window->button(ShippingControl::OpenShippingPage)->click();
    // The timeout ends the wait without a message box and shows its text in the progress line
    // instead.
    QVERIFY(!m_window->busy());
    QVERIFY(m_window->listPanel().progressText()->isVisible());
    QCOMPARE(m_window->listPanel().progressText()->text(),
             QStringLiteral("网页打开超时，请稍后再试！"));
    QVERIFY(prompter()->shown.isEmpty());
}

void TestAutoShipping::progressGauge_data()
{
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("gauge"); // -1 hidden
    QTest::newRow("5 of 10") << 5 << 10 << 50;
    // Zero progress and progress beyond the maximum both hide the gauge. Otherwise the gauge shows
    // progress as a percentage of the maximum, with 5 of 10 giving 50.
    QTest::newRow("0 of 10") << 0 << 10 << -1;
    QTest::newRow("3 of 1") << 3 << 1 << -1;
    QTest::newRow("99 of 100") << 99 << 100 << 99;
}

void TestAutoShipping::progressGauge()
{
    QFETCH(int, progress);
    QFETCH(int, maximum);
    QFETCH(int, gauge);
    // value_or(-1) turns the no-gauge result into the -1 the data rows use.
    QCOMPARE(ShippingListPanel::progressGauge(progress, maximum).value_or(-1), gauge);
    m_window->listPanel().showPopupProgress(progress, maximum);
    QCOMPARE(m_window->listPanel().gauge()->isVisible(), gauge >= 0);
    QCOMPARE(m_window->listPanel().busyText()->isVisible(), gauge >= 0);
    if (gauge >= 0)
        QCOMPARE(m_window->listPanel().gauge()->value(), gauge);
}

void TestAutoShipping::commandsAreOffDuringARun()
{
    const QString ddh = QStringLiteral("15000000000001");
    addOrder(ddh);
    // A 300 ms answer keeps the run waiting at the submission while the checks below run.
    m_site->setScenario(ddh, scenario([](auto &s) { s.slowMs = 300; }));
    loadList();
    prompter()->answer(true);
    bool checked = false;
    // At submission time the commands and mode buttons are off and the grid is read-only, but Back
    // stays on.
    connect(&m_server, &FixtureServer::requestReceived, m_window, [&](const QString &path) {
        if (path != submitPath)
            return;
        checked = true;
        QVERIFY(m_window->busy());
        QVERIFY(!m_window->button(ShippingControl::QueryUnshipped)->isEnabled());
        QVERIFY(!m_window->button(ShippingControl::ShipAll)->isEnabled());
        QVERIFY(!m_window->listPanel().modeButton(ShippingMode::Online)->isEnabled());
        QVERIFY(m_window->listPanel().shippingGrid()->isReadOnly());
        QVERIFY(m_window->button(ShippingControl::Back)->isEnabled());
        // A second run started by program is refused.
        QVERIFY(!m_window->guard().run([] {}));
    });
    // After the run the commands are enabled again and the grid is editable.
    m_window->list().shipAll();
    QVERIFY(checked);
    QVERIFY(shipped(ddh));
    QVERIFY(m_window->button(ShippingControl::QueryUnshipped)->isEnabled());
    QVERIFY(m_window->listPanel().modeButton(ShippingMode::Online)->isEnabled());
    QVERIFY(!m_window->listPanel().shippingGrid()->isReadOnly());
}

void TestAutoShipping::programEndedMidRunLeavesWholeOrders()
{
    const QStringList orders = {QStringLiteral("16000000000001"), QStringLiteral("16000000000002"),
                                QStringLiteral("16000000000003")};
    // Each order has an item row, so a half-recorded order would show one row shipped and the
    // other not.
    for (const QString &ddh : orders) {
        addOrder(ddh);
        addOrder(ddh + QStringLiteral("_2"));
    }
    // The second submission is never answered: the program is ended while it waits.
    m_site->setScenario(orders[1], scenario([](auto &s) { s.hang = true; }));
    // The window is closed here so that only the child program ships, against the same home folder
    // and server.
    m_shipping.closeWindow();
    m_window = nullptr;

    QProcess child;
    // shipping_child, beside the test program, gets the home folder and the server's base as its
    // arguments.
    child.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/shipping_child"));
    child.setArguments({m_fixture->folders()->home(), m_server.base()});
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    QVERIFY(child.waitForStarted());
    // Two submissions mean the child is waiting on the unanswered second one, so killing it then
    // ends the program mid-run.
    QTRY_VERIFY_WITH_TIMEOUT(m_site->submissions().size() == 2, TestWaits::programMs);
    child.kill();
    QVERIFY(child.waitForFinished());

    QCOMPARE(m_site->submittedTradeIds(), (QStringList{orders[0], orders[1]}));
    QVERIFY(shipped(orders[0]));
    QVERIFY(shipped(orders[0] + QStringLiteral("_2")));
    for (const QString &ddh : {orders[1], orders[2]}) {
        QVERIFY(!shipped(ddh));
        QVERIFY(!shipped(ddh + QStringLiteral("_2")));
    }
    // The database must still pass SQLite's integrity check after the kill.
    QCOMPARE(OrderRows::scalar(db(), QStringLiteral("pragma integrity_check")).toString(),
             QStringLiteral("ok"));
}

QTEST_MAIN(TestAutoShipping)
#include "test_autoshipping.moc"
