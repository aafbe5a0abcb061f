/*
 * Qt Test cases for MainWindow as the program builds it. Before each case, init makes a
 * MainWindowFixture with today set to 2013-05-28 and a settings text, opens the database, and adds
 * four orders and one shop; cleanup deletes the fixture. Cases drive the window through show(),
 * its hooks, timers and JobService jobs. They read results back from named child controls, the
 * data module's order list, the ScriptedPrompter's record of boxes, and SQL. Several cases put the
 * real MessageBoxPrompter in place and answer its boxes with BoxAnswer. Start-up cases build
 * unfinished or damaged files with DamagedFiles and compare fingerprints to show the files are
 * unchanged.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBox>
#include <QTreeWidget>

#include <sqlite3.h>

#include "backupservice.h"
#include "connection.h"
#include "damagedfiles.h"
#include "databaseerror.h"
#include "databasefile.h"
#include "dataset.h"
#include "dbware.h"
#include "fulldisk.h"
#include "handlerguard.h"
#include "inifile.h"
#include "intervals.h"
#include "jobservice.h"
#include "mainwindow.h"
#include "mainwindowfixture.h"
#include "messageboxprompter.h"
#include "offthread.h"
#include "orderdatabase.h"
#include "orderdatamodule.h"
#include "orderlistcontroller.h"
#include "orderlistpage.h"
#include "orderrows.h"
#include "orderstatuswindow.h"
#include "programsettings.h"
#include "query.h"
#include "rawsql.h"
#include "scriptedprompter.h"
#include "testfolders.h"
#include "testwaits.h"
#include "waitwindow.h"
#include "windowclick.h"

using OrderRows::insertOrder;

namespace {
// Two years back from here is 2011-05-29: 2012 has a 29 February.
const QDate today(2013, 5, 28);
} // namespace

// Answers the program's own message box with OK as the seller would, keeping what it showed.
class BoxAnswer : public QObject {
public:
    // Polls every 20 ms rather than waiting for a signal, since the program's box runs its own
    // modal loop. Each tick that finds a QMessageBox as the active modal widget records its title
    // and text, then clicks OK. A later box therefore overwrites the record of an earlier one, and
    // polling goes on for as long as the object lives.
    BoxAnswer()
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->windowTitle();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        m_timer.start();
    }

    // Stays empty until a box has been answered; cases read an empty text as "no box was shown".
    QString title;
    QString text;

private:
    QTimer m_timer;
};

class TestFormmain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all cases, unlike init, which runs before each one.
    void initTestCase() { FullDisk::install(); }
    void init();
    void cleanup();
    void firstShowing();
    void browserVersion_data();
    void browserVersion();
    void startupTimerLoadsListAndUnticksShopChoice();
    void startupReadWaitsForABackup();
    void closeCheck_data();
    void closeCheck();
    void missingDatabaseIsDataError();
    void fullDiskAtTheStartIsNamed();
    void startAfterARunThatDidNotEnd_data();
    void startAfterARunThatDidNotEnd();
    void leftFileCheckStops();
    void olderFileGetsItsIndexesAfterTheListShows();
    void emptyCourierListKeepsSavedCourier();
    void assignMergeNumbersRebuildsTrees();
    void navigatorTreesAreReadBesideTheWindow();
    void refreshWithBadDateClosesList();
    void databaseFailuresSpeakChinese();
    void gridColumns();
    void gridsShareCurrentRow();
    void statusListComesToFront();

private:
    Connection db() const { return m_fixture->db(); }
    void makeWindow(); // after the database and settings are in place
    QStringList treeEntries(int tree) const;
    // Looks up a control by object name under the window. A missing control ends the whole test
    // run with qFatal, not only the current case, so renaming a control stops every case after it.
    template <typename T> T *control(const char *name) const
    {
        T *widget = m_fixture->window()->findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }

    // Made in init and deleted in cleanup, so every case gets a fresh fixture, database and
    // window.
    MainWindowFixture *m_fixture = nullptr;
    // iids of the four orders init inserts, in insertion order.
    QList<qint64> m_rows;
};

void TestFormmain::init()
{
    // Fixture: three rows in the two-year range (one of them before a later row in buyer
    // order, but after it in merge order) and one row older than the range.
    m_fixture = new MainWindowFixture(
        today, "[judge]\ncbdpxz=1\nstr_dcwl=韵达快运\nstr_dcdp=小店\nstr_dylx=0\nstr_cjys=1\n"
               "strhttpt=http://127.0.0.1/home\n");
    // The database must be open before insertOrder and the shop insert below use db().
    m_fixture->openDatabase();
    m_rows.clear();
    // The first three rows fall in the two-year range (days -1, 0 and -730); the fourth, at -731,
    // falls outside it. kdfy over all four is 10 + 12.5 + 0.25 + 1000 = 1022.75, gmsl is 1 + 2 + 3
    // + 1000 = 1006, and hjje is 99.5 + 20 + 0.5 + 1000 = 1120. Over the three rows in range, kdfy
    // is 22.75.
    m_rows << insertOrder(db(), QStringLiteral("zoe"), today.addDays(-1), 1,
                          {{"kdfy", 10.0},
                           {"gmsl", 1.0},
                           {"hjje", 99.5},
                           {"kdmc", QStringLiteral("圆通速递")},
                           {"sfsf", QStringLiteral("浙江省")}});
    m_rows << insertOrder(
        db(), QStringLiteral("amy"), today, 2,
        {{"kdfy", 12.5}, {"gmsl", 2.0}, {"hjje", 20.0}, {"sfsf", QStringLiteral("广东省")}});
    m_rows << insertOrder(db(), QStringLiteral("amy"), today.addDays(-730), 3,
                          {{"kdfy", 0.25}, {"gmsl", 3.0}, {"hjje", 0.5}});
    m_rows << insertOrder(db(), QStringLiteral("old"), today.addDays(-731), 4,
                          {{"kdfy", 1000.0}, {"gmsl", 1000.0}, {"hjje", 1000.0}});
    // A tb_fhrxxb row for 小店, the shop that str_dcdp names in the settings; firstShowing expects
    // it in the shop combo and in tree 4.
    OrderRows::exec(db(), QStringLiteral("insert into tb_fhrxxb (tbyhm) values ('小店')"));
}

void TestFormmain::makeWindow()
{
    QVERIFY(m_fixture->makeWindow());
}

void TestFormmain::cleanup()
{
    delete m_fixture;
    m_fixture = nullptr;
}

// Reads column 0 of each top-level item of TreeView1 to TreeView4. Child items are not included.
QStringList TestFormmain::treeEntries(int tree) const
{
    auto *widget = control<QTreeWidget>(qPrintable(QStringLiteral("TreeView%1").arg(tree)));
    QStringList entries;
    for (int i = 0; i < widget->topLevelItemCount(); ++i)
        entries << widget->topLevelItem(i)->text(0);
    return entries;
}

void TestFormmain::firstShowing()
{
    makeWindow();
    // The start-up list, before the first showing.
    QCOMPARE(m_fixture->dataModule()->orderList()->rowCount(), 4);
    QCOMPARE(m_fixture->dataModule()->orderList()->text(QStringLiteral("tbyhm")),
             QStringLiteral("amy"));

    m_fixture->window()->show();
    QVERIFY(m_fixture->window()->firstShowingDone());

    // The settings file names the program folder at once.
    IniFile written(m_fixture->settings()->filePath());
    // The program folder is written with a trailing slash.
    QCOMPARE(written.value(QStringLiteral("judge"), QStringLiteral("str_exepath")),
             m_fixture->folders()->home() + QLatin1Char('/'));

    OrderListPage *page = m_fixture->orderList()->page();
    QCOMPARE(page->dateFromBox()->text(), QStringLiteral("2011-05-29"));
    QCOMPARE(page->dateToBox()->text(), QStringLiteral("2013-05-28"));
    QCOMPARE(control<QTabWidget>("PageControl1")->currentWidget()->objectName(),
             QStringLiteral("tabs1"));
    QCOMPARE(page->activeTab(), StatusTab::All);
    QCOMPARE(control<QStatusBar>("sb2")->findChild<QLabel *>()->text(),
             QStringLiteral("当前日期：2013-05-28"));
    QCOMPARE(m_fixture->window()->windowTitle(),
             QStringLiteral("Norvane淘宝网店快递发货单打印自动发货系统"));
    QCOMPARE(control<QComboBox>("ComboBox4")->currentText(),
             QStringLiteral("http://127.0.0.1/home"));

    // Settings into their controls.
    QVERIFY(control<QCheckBox>("cbdpxz")->isChecked());
    QVERIFY(control<QCheckBox>("cbcs2")->isChecked());
    QVERIFY(!control<QCheckBox>("cbdylx")->isChecked());
    QCOMPARE(control<QComboBox>("cbfhd")->currentText(), QStringLiteral("A4简明多单据批量打印"));
    auto *shops = control<QComboBox>("cbmcdp");
    QCOMPARE(shops->count(), 2);
    QCOMPARE(shops->currentText(), QStringLiteral("小店"));
    auto *couriers = control<QComboBox>("ComboBox8");
    QVERIFY(couriers->count() > 0);
    QCOMPARE(couriers->itemText(0), QStringLiteral("申通E物流"));
    // The courier saved in str_dcwl becomes current, and stays the default, even though it is not
    // the first entry in the list.
    QCOMPARE(couriers->currentText(), QStringLiteral("韵达快运"));
    QCOMPARE(m_fixture->settings()->defaultCourier(), QStringLiteral("韵达快运"));

    // Navigator: four pages in order, each with its tree.
    auto *navigator = m_fixture->window()->findChild<QToolBox *>();
    QCOMPARE(navigator->count(), 4);
    const QStringList captions = {"按快递查询订单", "按省份查询订单", "按打印时间查询订单",
                                  "按卖家店铺查询订单"};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(navigator->itemText(i), captions.at(i));
        QCOMPARE(navigator->widget(i)->objectName(), QStringLiteral("TreeView%1").arg(i + 1));
    }
    // The trees are filled once the window has first been painted.
    QTRY_COMPARE(treeEntries(1), (QStringList{"全部快递", "圆通速递"}));
    QCOMPARE(treeEntries(2), (QStringList{"全部省份", "广东省", "浙江省"}));
    QCOMPARE(treeEntries(3), (QStringList{"都未打印过的订单", "已打印未发货订单"}));
    QCOMPARE(treeEntries(4), (QStringList{"全部店铺", "小店", "我的店铺"}));

    // Footer sums on all ten grids, over the start-up list (all four rows). Only the grid on
    // view holds the list.
    QCOMPARE(page->grids().size(), 10);
    // Switching tabs must move the one shared model to that tab's grid: the inner loop checks that
    // only the active grid has a model. The sums are the same on every tab, 1022.75, 1006 and 1120
    // as worked out in init.
    for (const StatusTab tab : OrderListQuery::allTabs()) {
        page->setActiveTab(tab);
        DataGrid *grid = page->grid(tab);
        for (DataGrid *other : page->grids())
            QCOMPARE(other->model() != nullptr, other == grid);
        QCOMPARE(grid->footerRowCount(), 1);
        QCOMPARE(grid->footerText(0, 0), QStringLiteral("合计"));
        QCOMPARE(grid->footerText(0, QStringLiteral("kdfy")).toDouble(), 1022.75);
        QCOMPARE(grid->footerText(0, QStringLiteral("gmsl")).toDouble(), 1006.0);
        QCOMPARE(grid->footerText(0, QStringLiteral("hjje")).toDouble(), 1120.0);
    }
    page->setActiveTab(StatusTab::All);
    DataGrid *first = page->grid(StatusTab::All);
    QVERIFY(first->hasEditButton(QStringLiteral("ddzt")));
    QCOMPARE(first->currentColumn(), 2);
    QVERIFY(first->titleButtons());

    // The timers are only checked to be active here; startupTimerLoadsListAndUnticksShopChoice
    // waits for the read timer to fire.
    QVERIFY(m_fixture->window()->watchdogTimer()->isActive());
    QVERIFY(m_fixture->window()->startupReadTimer()->isActive());
    QVERIFY(m_fixture->window()->offersBackupAtClose());
    QVERIFY(m_fixture->prompter()->shown.isEmpty());
}

void TestFormmain::browserVersion_data()
{
    QTest::addColumn<QString>("read"); // "throw": the read fails
    QTest::addColumn<double>("version");
    QTest::newRow("6") << "6" << 6.0;
    QTest::newRow("8.0") << "8.0" << 8.0;
    // Empty text, text that is not a number, and a read that throws all fall back to 8.0; a value
    // that parses is kept, as the "6" row shows.
    QTest::newRow("empty") << "" << 8.0;
    QTest::newRow("not a number") << "abc" << 8.0;
    QTest::newRow("unreadable") << "throw" << 8.0;
}

void TestFormmain::browserVersion()
{
    QFETCH(QString, read);
    QFETCH(double, version);
    makeWindow();
    int installs = 0;
    // The hooks are replaced after makeWindow but before show, so it is show that calls them.
    m_fixture->window()->hooks().readBrowserVersion = [read] {
        if (read == QLatin1String("throw"))
            throw std::runtime_error("registry damaged");
        return read;
    };
    // `installs` is counted by reference, and QTRY_COMPARE below waits for it, since the call may
    // come after show returns. The case then requires that no box was shown despite the throw.
    m_fixture->window()->hooks().refreshCaptureInstall = [&installs] {
        ++installs;
        throw std::runtime_error("copy failed"); // ignored without a word
    };
    // Set to a value that no row expects, so a version left untouched by show would fail the
    // compare.
    dbware().ieVersion = 1.0;
    m_fixture->window()->show();
    QCOMPARE(dbware().ieVersion, version);
    QTRY_COMPARE(installs, 1);
    QVERIFY(m_fixture->prompter()->shown.isEmpty());
}

void TestFormmain::startupTimerLoadsListAndUnticksShopChoice()
{
    // Shortened before makeWindow so that the start-up one-shot fires within the test's wait.
    Intervals::current().startupOneShot = 30;
    makeWindow();
    m_fixture->window()->show();
    auto *shopChoice = control<QCheckBox>("cbdpxz");
    QVERIFY(shopChoice->isChecked());

    QTRY_VERIFY_WITH_TIMEOUT(!shopChoice->isChecked(),
                             TestWaits::afterInterval(Intervals::current().startupOneShot));
    QVERIFY(!m_fixture->window()->startupReadTimer()->isActive());
    QVERIFY(!m_fixture->settings()->senderByOrderShop());

    // The common query now holds the date range, in merge-number order.
    DataSet *orders = m_fixture->dataModule()->orderList();
    // Three rows now against four before: the re-read keeps only the date range, which drops the
    // order at day -731.
    QCOMPARE(orders->rowCount(), 3);
    QList<qint64> iids;
    for (int row = 0; row < orders->rowCount(); ++row)
        iids << orders->value(row, QStringLiteral("iid")).toLongLong();
    // m_rows holds iids in insertion order with merge numbers 1, 2 and 3, so merge order equals
    // the first three insertions. Ordering by buyer would instead put amy's row at -730 ahead of
    // zoe's.
    QCOMPARE(iids, (m_rows.mid(0, 3)));
    DataGrid *grid = m_fixture->orderList()->page()->grid(StatusTab::All);
    // 22.75 = 10 + 12.5 + 0.25, the three rows in range.
    QCOMPARE(grid->footerText(0, QStringLiteral("kdfy")).toDouble(), 22.75);

    // The "0" reaches the file when the settings are written at exit.
    m_fixture->settings()->save();
    QCOMPARE(IniFile(m_fixture->settings()->filePath())
                 .value(QStringLiteral("judge"), QStringLiteral("cbdpxz")),
             QStringLiteral("0"));
}

// A backup closes the database while the window goes on turning: the start-up re-read that
// falls due meanwhile waits for the backup, and no box shows.
void TestFormmain::startupReadWaitsForABackup()
{
    Intervals::current().startupOneShot = 30;
    makeWindow();
    MessageBoxPrompter boxes;
    // The real MessageBoxPrompter is put in place so that any box would be a true modal widget the
    // watcher can see. The guard restores the fixture's scripted prompter even when a check fails.
    Prompter::install(&boxes);
    const auto restore = qScopeGuard([this] { Prompter::install(m_fixture->prompter()); });
    QStringList seen;
    QTimer watcher;
    // Every 20 ms, any modal QMessageBox is recorded in `seen` and rejected, so a box cannot block
    // the test and the final checks can require that none appeared.
    connect(&watcher, &QTimer::timeout, this, [&seen] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            seen << box->text();
            box->reject();
        }
    });
    watcher.start(20);

    // Another program's write lock keeps the backup waiting, with the database closed, until
    // the re-read has fallen due.
    Connection other = Connection::open(orderDatabasePath(m_fixture->folders()->home()));
    QVERIFY(RawSql::run(other, QStringLiteral("begin immediate")).ok);
    bool dueDuringBackup = false;
    // On the first timeout that comes while DatabaseHold is active, the slot records it and rolls
    // back `other`, freeing the lock so the backup can finish. Later timeouts do nothing.
    // Releasing only at that point ensures the re-read fell due while the database was held.
    connect(m_fixture->window()->startupReadTimer(), &QTimer::timeout, this, [&] {
        if (!DatabaseHold::active() || dueDuringBackup)
            return;
        dueDuringBackup = true;
        RawSql::run(other, QStringLiteral("rollback"));
    });
    auto *shopChoice = control<QCheckBox>("cbdpxz");
    m_fixture->window()->show();
    // As the backup window runs it: the snapshot on a thread of its own, the database closed
    // and held meanwhile.
    BackupService service(m_fixture->dataModule());
    // prepare runs before the job starts, and finish(true) runs in the job's completion callback.
    service.prepare();
    BackupService::Result result;
    bool ended = false;
    bool readBeforeTheEnd = true;
    QVERIFY(JobService::instance().run<void>(
        JobType{QStringLiteral("backup"), QStringLiteral("备份")}, nullptr,
        [&result](const JobContext &) {
            // take runs on the job's own thread and writes `result`, which is read only after
            // `ended` has been seen.
            result = BackupService::take(BackupService::defaultFolder());
        },
        [&](JobResult<void> &) {
            service.finish(true);
            // If the shop tick were already cleared here, the re-read would have run while the
            // backup held the database.
            readBeforeTheEnd = !shopChoice->isChecked();
            ended = true;
        }));
    QTRY_VERIFY_WITH_TIMEOUT(ended, TestWaits::eventMs);
    QVERIFY(dueDuringBackup);
    QCOMPARE(seen, QStringList());
    QCOMPARE(result.message, QStringLiteral("备份成功！"));
    QVERIFY(!readBeforeTheEnd); // not re-read while the backup held the database

    // The re-read follows once the database is open again.
    QTRY_VERIFY_WITH_TIMEOUT(!shopChoice->isChecked(),
                             TestWaits::afterInterval(Intervals::current().startupOneShot));
    QCOMPARE(m_fixture->dataModule()->orderList()->rowCount(), 3);
    QCOMPARE(seen, QStringList());
}

void TestFormmain::closeCheck_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("daysAgo"); // -1: no backup recorded
    QTest::addColumn<bool>("offered");
    // The rows place the offer threshold between 3 and 4 days after the last tb_rqb date. No
    // recorded date also offers, and a window that was never shown never offers, whatever the
    // date.
    QTest::newRow("3 days") << true << 3 << false;
    QTest::newRow("4 days") << true << 4 << true;
    QTest::newRow("a year") << true << 365 << true;
    QTest::newRow("none recorded") << true << -1 << true;
    QTest::newRow("never shown") << false << 10 << false;
}

void TestFormmain::closeCheck()
{
    QFETCH(bool, shown);
    QFETCH(int, daysAgo);
    QFETCH(bool, offered);
    makeWindow();
    // tb_rqb is emptied so that the one row inserted below, if any, is the only date the close
    // check can see.
    OrderRows::exec(db(), QStringLiteral("delete from tb_rqb"));
    if (daysAgo >= 0) {
        Query backup(db());
        backup.setSql(QStringLiteral("insert into tb_rqb (rq) values (:rq)"));
        backup.bindDate(QStringLiteral("rq"), today.addDays(-daysAgo));
        backup.exec();
    }
    int offers = 0;
    // The hook stands in for the backup window, so closing only counts the offer.
    m_fixture->window()->hooks().showBackupWindow = [&offers] {
        ++offers;
    };
    if (shown)
        m_fixture->window()->show();
    // close must succeed whether or not a backup is offered.
    QVERIFY(m_fixture->window()->close());
    QCOMPARE(offers, offered ? 1 : 0);
}

void TestFormmain::missingDatabaseIsDataError()
{
    // Closed first so the file can be removed; the new data module and window below try to open it
    // themselves.
    m_fixture->closeDatabase();
    const QString path = orderDatabasePath(m_fixture->folders()->home());
    QVERIFY(QFile::remove(path));

    OrderDataModule dataModule;
    MainWindow window(dataModule, *m_fixture->settings());
    QVERIFY(!window.openDatabaseAndList());
    // The box names the file and what is wrong with it.
    const QString told = QStringLiteral("找不到数据文件“%1”，程序无法打开订单数据。").arg(path);
    QCOMPARE(m_fixture->prompter()->texts(), QStringList{told});
    // The failed open leaves no new file behind at the path.
    QVERIFY(!QFile::exists(path));

    // As the seller sees it: the program's own box, which waits until it is answered.
    MessageBoxPrompter::installAsDefault();
    // With the scripted prompter removed, the default MessageBoxPrompter shows a real box, which
    // BoxAnswer answers and records.
    Prompter::install(nullptr);
    const auto restore = qScopeGuard([this] { Prompter::install(m_fixture->prompter()); });
    BoxAnswer answer;
    OrderDataModule again;
    MainWindow seen(again, *m_fixture->settings());
    QVERIFY(!seen.openDatabaseAndList());
    QCOMPARE(answer.title, QStringLiteral("nvprint"));
    QCOMPARE(answer.text, told);
}

// A start that finds a -wal left by a run that did not end reads the whole file before the window
// shows, under the wait window, which says why while the program answers. Damage it finds is
// told in the program's own box and the start ends; the file and its -wal keep every byte. A
// healthy file keeps every order. A start after a clean end runs no check at all.
void TestFormmain::startAfterARunThatDidNotEnd_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("clean end") << "clean";
    QTest::newRow("killed, healthy") << "healthy";
    QTest::newRow("killed, damaged page") << "damaged";
}

void TestFormmain::startAfterARunThatDidNotEnd()
{
    QFETCH(QString, kind);
    m_fixture->closeDatabase();
    const QString path = orderDatabasePath(m_fixture->folders()->home());
    const QString wal = path + QStringLiteral("-wal");
    DamagedFiles::write(path, QStringList{QStringLiteral("begin")}
                                  << DamagedFiles::orderRows(0, 1500) << QStringLiteral("commit"));
    // A page number in the ix_ddb_ddh index is taken while the file is still whole, before any
    // damage.
    const int page = DamagedFiles::middleLeafPage(path, QStringLiteral("ix_ddb_ddh"));
    // Counted as the file lies on disk: nothing is made beside it.
    const qint64 orders = OrderRows::scalar(Connection::openAsOnDisk(path),
                                            QStringLiteral("select count(*) from tb_ddb"))
                              .toLongLong();
    // Every kind except "clean" leaves a -wal holding one update. "damaged" also overwrites that
    // index page in the main file.
    if (kind != QLatin1String("clean"))
        DamagedFiles::writeIntoWal(
            path, {QStringLiteral("update tb_ddb set bz = 'late' where ddh = 'A7'")});
    if (kind == QLatin1String("damaged"))
        DamagedFiles::overwritePage(path, page);
    // Fingerprints are taken after every change and before the start. Only the damaged case
    // reaches the compare at the end, since the others return early.
    const QByteArray fileBefore = DamagedFiles::fingerprint(path);
    const QByteArray walBefore = DamagedFiles::fingerprint(wal);

    MessageBoxPrompter::installAsDefault();
    Prompter::install(nullptr);
    const auto restore = qScopeGuard([this] { Prompter::install(m_fixture->prompter()); });
    BoxAnswer answer;
    // leftFileChecksRun is a running count, so the case compares against its value here rather
    // than against zero.
    const int checksBefore = leftFileChecksRun();
    {
        OrderDataModule dataModule;
        MainWindow window(dataModule, *m_fixture->settings());
        QStringList waits;
        bool answeredWhileChecking = false;
        const QMetaObject::Connection watch =
            connect(&JobService::instance(), &JobService::jobStarted, this, [&](Job *job) {
                waits << job->look().caption + QLatin1Char('\t') + job->look().text;
                // QPointer makes a job deleted before the timer fires read as not running instead
                // of leaving a dangling pointer.
                QTimer::singleShot(0, &window, [&answeredWhileChecking, job = QPointer(job)] {
                    answeredWhileChecking = job && job->isRunning();
                });
            });
        // The lambda captures locals by reference, so the guard disconnects it before they go out
        // of scope.
        const auto unwatch = qScopeGuard([&watch] { disconnect(watch); });
        const bool opened = window.openDatabaseAndList();
        QCOMPARE(opened, kind != QLatin1String("damaged"));
        if (kind == QLatin1String("clean")) {
            QCOMPARE(leftFileChecksRun(), checksBefore);
            QVERIFY(waits.isEmpty());
        } else {
            QCOMPARE(leftFileChecksRun(), checksBefore + 1);
            QCOMPARE(waits,
                     QStringList{QStringLiteral("请稍候\t上次没有正常结束，正在检查数据文件…")});
            QVERIFY(answeredWhileChecking);
        }
        if (opened) {
            QVERIFY(answer.text.isEmpty());
            QCOMPARE(OrderRows::scalar(dataModule.database(),
                                       QStringLiteral("select count(*) from tb_ddb"))
                         .toLongLong(),
                     orders);
            // Returning inside the block destroys the window and data module first. The
            // fingerprint checks after the block apply only to the damaged case.
            return;
        }
        QCOMPARE(answer.title, QStringLiteral("nvprint"));
        QCOMPARE(answer.text, DatabaseError::damagedFileText(path));
        QVERIFY(!dataModule.isOpen());
    }
    QCOMPARE(DamagedFiles::fingerprint(path), fileBefore);
    QCOMPARE(DamagedFiles::fingerprint(wal), walBefore);
}

// The check of a file left by a run that did not end stops at a click on 停止 of its wait window,
// in the middle of its read: the start ends with a notice saying so, nothing is written, the
// -wal stays, and the next start checks the file again and opens it with every order.
void TestFormmain::leftFileCheckStops()
{
    m_fixture->closeDatabase();
    const QString path = orderDatabasePath(m_fixture->folders()->home());
    const QString wal = path + QStringLiteral("-wal");
    DamagedFiles::write(path, QStringList{QStringLiteral("begin")}
                                  << DamagedFiles::orderRows(0, 1500) << QStringLiteral("commit"));
    DamagedFiles::writeIntoWal(path,
                               {QStringLiteral("update tb_ddb set bz = 'late' where ddh = 'A7'")});
    const QByteArray fileBefore = DamagedFiles::fingerprint(path);
    const QByteArray walBefore = DamagedFiles::fingerprint(wal);

    // Installed so that the check shows its wait window, which the observer looks for.
    JobWindows::install();
    MessageBoxPrompter::installAsDefault();
    Prompter::install(nullptr);
    const auto restore = qScopeGuard([this] {
        Prompter::install(m_fixture->prompter());
        // The guard also clears the observer, so a failed check cannot leave it calling into this
        // case's locals.
        setLeftFileCheckObserver({});
    });
    // Caught while it reads: the seller clicks 停止 on the window it shows.
    QSemaphore clickedThere;
    QString caption;
    QString doing;
    bool clicked = false;
    // The observer must be called off the application's thread: it queues the look-up onto qApp,
    // where widgets may be touched, then blocks on the semaphore until that has run. Called on
    // qApp's own thread, the queued call could never run and acquire would never return. The stop
    // click thus lands while the read is paused mid-way.
    setLeftFileCheckObserver([&] {
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                if (WaitWindow *wait = visibleWaitWindow()) {
                    caption = wait->text();
                    doing = wait->doing();
                    // The stop button is clicked only while it is visible; otherwise caption and
                    // doing are still recorded and `clicked` stays false.
                    if (wait->stopButton()->isVisible()) {
                        clickThroughWindow(wait->stopButton());
                        clicked = true;
                    }
                }
                // Released on every path, so the waiting thread is always let go.
                clickedThere.release();
            },
            Qt::QueuedConnection);
        clickedThere.acquire();
    });
    const int checksBefore = leftFileChecksRun();
    {
        BoxAnswer answer;
        OrderDataModule dataModule;
        MainWindow window(dataModule, *m_fixture->settings());
        QVERIFY(!window.openDatabaseAndList());
        QVERIFY(!dataModule.isOpen());
        QVERIFY(clicked);
        QCOMPARE(caption, QStringLiteral("请稍候"));
        QCOMPARE(doing, MainWindow::leftFileCheckText());
        QCOMPARE(answer.title, QStringLiteral("nvprint"));
        QCOMPARE(answer.text, QStringLiteral("已停止检查数据文件，数据没有任何改动。程序现在结束，"
                                             "下次启动时会重新检查数据文件。"));
    }
    QCOMPARE(leftFileChecksRun(), checksBefore + 1);
    QCOMPARE(DamagedFiles::fingerprint(path), fileBefore);
    QCOMPARE(DamagedFiles::fingerprint(wal), walBefore);
    // A stopped check leaves no marker file beside the database.
    QVERIFY(!QFile::exists(DatabaseFile::markerPathFor(path)));

    // Without the observer, the second start runs its check to the end. The count reaching +2
    // shows the file was checked again, and bz 'late' shows the -wal update was kept.
    setLeftFileCheckObserver({});
    {
        BoxAnswer answer;
        OrderDataModule dataModule;
        MainWindow window(dataModule, *m_fixture->settings());
        QVERIFY(window.openDatabaseAndList());
        QVERIFY(answer.text.isEmpty());
        QCOMPARE(leftFileChecksRun(), checksBefore + 2);
        QCOMPARE(OrderRows::scalar(dataModule.database(),
                                   QStringLiteral("select bz from tb_ddb where ddh = 'A7'"))
                     .toString(),
                 QStringLiteral("late"));
    }
}

// A run that ended without closing the file left its last writes in the -wal, and nothing
// beside it holds their index (-shm): the start must rebuild it, which a full disk refuses.
// The seller is told of the full disk, not of a damaged file, and the files stay as they were.
void TestFormmain::fullDiskAtTheStartIsNamed()
{
    m_fixture->closeDatabase();
    const QString path = orderDatabasePath(m_fixture->folders()->home());
    const QString wal = path + QStringLiteral("-wal");
    DamagedFiles::writeIntoWal(path, {QStringLiteral("update tb_ddb set bz = 'late'")});
    // Removing -shm leaves the -wal with no index beside it; the size check confirms the -wal
    // really holds the write.
    QVERIFY(QFile::remove(path + QStringLiteral("-shm")));
    const QByteArray fileBefore = DamagedFiles::fingerprint(path);
    const QByteArray walBefore = DamagedFiles::fingerprint(wal);
    QVERIFY(QFileInfo(wal).size() > 0);

    MessageBoxPrompter::installAsDefault();
    Prompter::install(nullptr);
    const auto restore = qScopeGuard([this] { Prompter::install(m_fixture->prompter()); });
    BoxAnswer answer;
    {
        // Scoped so that only the start runs under the full disk; the fingerprints below are read
        // after the scope has ended.
        const FullDisk::Scope full;
        OrderDataModule dataModule;
        MainWindow window(dataModule, *m_fixture->settings());
        QVERIFY(!window.openDatabaseAndList());
    }
    QCOMPARE(answer.title, QStringLiteral("nvprint"));
    // The path in the text uses native separators.
    QCOMPARE(answer.text, QStringLiteral("数据文件“%1”所在的磁盘已满，程序无法打开订单数据。"
                                         "请先腾出磁盘空间，再启动程序。")
                              .arg(QDir::toNativeSeparators(path)));
    QCOMPARE(DamagedFiles::fingerprint(path), fileBefore);
    QCOMPARE(DamagedFiles::fingerprint(wal), walBefore);
}

// The indexes that an older file lacks are built by a job that starts once the list is on screen,
// while the window answers; the start itself builds none.
void TestFormmain::olderFileGetsItsIndexesAfterTheListShows()
{
    const QString present =
        QStringLiteral("select count(*) from sqlite_master where name = 'ix_ddb_tbyhm'");
    // The index is dropped before makeWindow. The count right after makeWindow shows that making
    // the window built no index.
    OrderRows::exec(db(), QStringLiteral("drop index ix_ddb_tbyhm"));
    makeWindow();
    QCOMPARE(OrderRows::scalar(db(), present).toInt(), 0);
    bool started = false;
    bool shownFirst = false;
    bool finished = false;
    // Notes, at the moment the indexupgrade job starts, whether the window is visible and the
    // order list is open.
    connect(&JobService::instance(), &JobService::jobStarted, this, [&](Job *job) {
        if (job->type().id != QLatin1String("indexupgrade"))
            return;
        started = true;
        shownFirst =
            m_fixture->window()->isVisible() && m_fixture->dataModule()->orderList()->isOpen();
    });
    connect(&JobService::instance(), &JobService::jobFinished, this, [&](Job *job) {
        if (job->type().id == QLatin1String("indexupgrade"))
            finished = true;
    });
    m_fixture->window()->show();
    QTRY_VERIFY_WITH_TIMEOUT(finished, TestWaits::eventMs);
    QVERIFY(started);
    QVERIFY(shownFirst);
    QCOMPARE(OrderRows::scalar(db(), present).toInt(), 1);
    QVERIFY(m_fixture->prompter()->shown.isEmpty());
}

void TestFormmain::emptyCourierListKeepsSavedCourier()
{
    OrderRows::exec(db(), QStringLiteral("delete from tb_kdmcb"));
    makeWindow();
    m_fixture->window()->show();
    auto *couriers = control<QComboBox>("ComboBox8");
    QCOMPARE(couriers->count(), 0);
    QCOMPARE(couriers->currentText(), QStringLiteral("韵达快运"));
}

// The trees list distinct values of every order, which on a long list out of the system's
// cache takes a while: after the first paint they are read by a job on a connection of its
// own, the window's connection running none of it, and shown when in.
void TestFormmain::navigatorTreesAreReadBesideTheWindow()
{
    // An extra order with kdmc EMS gives tree 1 a second courier, so the tree's contents show that
    // the job's read arrived.
    insertOrder(db(), QStringLiteral("zoe"), today.addDays(-1), 0,
                {{"kdmc", QStringLiteral("EMS")}});
    makeWindow();
    QStringList statements;
    // SQLITE_TRACE_STMT records every statement run on the window's own connection. The case
    // treats min(kdmc) as the mark of the tree read, so finding it in the list would mean the read
    // ran on the window's connection instead of on the job's.
    sqlite3_trace_v2(
        db().handle(), SQLITE_TRACE_STMT,
        [](unsigned, void *context, void *statement, void *) {
            static_cast<QStringList *>(context)->append(
                QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))));
            return 0;
        },
        &statements);
    // The trace is removed before `statements`, its context, goes out of scope.
    const auto untrace =
        qScopeGuard([this] { sqlite3_trace_v2(db().handle(), 0, nullptr, nullptr); });
    bool read = false;
    connect(&JobService::instance(), &JobService::jobFinished, this, [&](Job *job) {
        if (job->type().id == QLatin1String("navigatortrees"))
            read = true;
    });
    m_fixture->window()->show();
    QTRY_VERIFY_WITH_TIMEOUT(read, TestWaits::eventMs);
    QCOMPARE(treeEntries(1), (QStringList{"全部快递", "EMS", "圆通速递"}));
    // A non-empty list shows the trace was on while the window worked, so an empty scan below
    // proves nothing on its own.
    QVERIFY(!statements.isEmpty());
    for (const QString &statement : std::as_const(statements))
        QVERIFY2(!statement.contains(QLatin1String("min(kdmc)")), qPrintable(statement));
    QVERIFY(m_fixture->prompter()->shown.isEmpty());
}

void TestFormmain::assignMergeNumbersRebuildsTrees()
{
    makeWindow();
    m_fixture->window()->show();
    // Inserted after show with hbxh 0. The case expects AssignMergeNumbers to give this order 1
    // and to rebuild tree 1 before returning, so no wait is needed.
    const qint64 added = insertOrder(db(), QStringLiteral("zoe"), today.addDays(-1), 0,
                                     {{"kdmc", QStringLiteral("EMS")}});
    m_fixture->window()->AssignMergeNumbers();
    QCOMPARE(treeEntries(1), (QStringList{"全部快递", "EMS", "圆通速递"}));
    QCOMPARE(
        OrderRows::scalar(db(), QStringLiteral("select hbxh from tb_ddb where iid=%1").arg(added))
            .toLongLong(),
        1);
}

void TestFormmain::refreshWithBadDateClosesList()
{
    makeWindow();
    m_fixture->window()->show();
    m_fixture->orderList()->page()->dateFromBox()->setText(QStringLiteral("2013-13-01"));
    // Month 13 makes the from-date invalid. guarded's false result and the notice quoting the bad
    // text show the refresh stopped, and the list is left closed instead of still showing the
    // earlier rows.
    QVERIFY(!guarded([this] { m_fixture->window()->refreshOrders(); }));
    QCOMPARE(m_fixture->prompter()->texts(ScriptedPrompter::Shown::Notice),
             QStringList{QStringLiteral("'2013-13-01' 不是有效的日期")});
    QCOMPARE(m_fixture->prompter()->shown.first().title, QStringLiteral("提示"));
    QVERIFY(!m_fixture->dataModule()->orderList()->isOpen());
}

void TestFormmain::databaseFailuresSpeakChinese()
{
    makeWindow();
    m_fixture->window()->show();
    m_fixture->window()->refreshOrders();
    ScriptedPrompter *prompter = m_fixture->prompter();
    // Each failure must be the only box, of kind Failure, with the given text and a detail holding
    // the database's message. No SQL keyword may show in either text or detail. forget clears the
    // record so the next check starts from an empty list.
    const auto failureShown = [prompter](const QString &text, const QString &detail) {
        QCOMPARE(prompter->shown.size(), 1);
        const ScriptedPrompter::Shown box = prompter->shown.first();
        QCOMPARE(box.kind, ScriptedPrompter::Shown::Failure);
        QCOMPARE(box.text, text);
        QVERIFY2(box.detail.contains(detail), qPrintable(box.detail));
        for (const char *sql : {"select", "update", "where"}) {
            QVERIFY(!box.text.contains(QLatin1String(sql), Qt::CaseInsensitive));
            QVERIFY(!box.detail.contains(QLatin1String(sql), Qt::CaseInsensitive));
        }
        prompter->forget();
    };

    // "全选/取消" refused by the database.
    OrderRows::exec(db(), QStringLiteral("create trigger refuse before update of sfxz on tb_ddb "
                                         "begin select raise(abort, 'refused'); end"));
    auto *tickAll = m_fixture->window()->findChild<QCheckBox *>(QStringLiteral("cbxz2"));
    tickAll->click();
    failureShown(QStringLiteral("列表中的订单没有选中，选中标记没有改动。"),
                 QStringLiteral("refused"));

    // The list cannot be read.
    OrderRows::exec(db(), QStringLiteral("alter table tb_ddb rename to tb_ddb_gone"));
    QVERIFY(!guarded([this] { m_fixture->window()->refreshOrders(); }));
    failureShown(QStringLiteral("订单列表没有读出。"), QStringLiteral("no such table"));
}

void TestFormmain::gridColumns()
{
    // Field names of a tab's columns, all of them or only the visible ones, read from
    // OrderListPage::columnsOf without making a window.
    auto fields = [](StatusTab tab, bool visibleOnly) {
        QStringList names;
        for (const DataGrid::Column &column : OrderListPage::columnsOf(tab)) {
            if (column.visible || !visibleOnly)
                names << column.field;
        }
        return names;
    };
    // Title of the named field's column, or an empty string when the tab has no such column.
    auto titleOf = [](StatusTab tab, const QString &field) {
        for (const DataGrid::Column &column : OrderListPage::columnsOf(tab)) {
            if (column.field == field)
                return column.title;
        }
        return QString();
    };

    const QStringList all = fields(StatusTab::All, false);
    QCOMPARE(all.size(), 34);
    QCOMPARE(all.first(), QStringLiteral("sfxz"));
    QCOMPARE(all.last(), QStringLiteral("mjxz"));
    QVERIFY(!fields(StatusTab::All, true).contains(QStringLiteral("cpxhgg")));
    QVERIFY(!fields(StatusTab::All, true).contains(QStringLiteral("iid")));
    QCOMPARE(titleOf(StatusTab::All, QStringLiteral("cjrq")), QStringLiteral("订单成交日期"));

    // Deal date hidden on tabs 2 to 8; "成交日期" instead of the capture date on the last two.
    QVERIFY(!fields(StatusTab::NotPrinted, true).contains(QStringLiteral("cjrq")));
    QVERIFY(fields(StatusTab::NotPrinted, true).contains(QStringLiteral("sjcjrq")));
    QVERIFY(fields(StatusTab::Held, true).contains(QStringLiteral("cjrq")));
    QVERIFY(!fields(StatusTab::Held, true).contains(QStringLiteral("sjcjrq")));
    QCOMPARE(titleOf(StatusTab::Closed, QStringLiteral("cjrq")), QStringLiteral("成交日期"));

    QVERIFY(fields(StatusTab::Shipped, false).contains(QStringLiteral("mjxz")));
    QVERIFY(!fields(StatusTab::Refund, false).contains(QStringLiteral("mjxz")));

    const QStringList paid = fields(StatusTab::Paid, false);
    // On the Paid tab, hjje and kdfy come before ddzt; on the Unpaid tab, hjje comes after it.
    QVERIFY(paid.indexOf(QStringLiteral("hjje")) < paid.indexOf(QStringLiteral("ddzt")));
    QVERIFY(paid.indexOf(QStringLiteral("kdfy")) < paid.indexOf(QStringLiteral("ddzt")));
    const QStringList unpaid = fields(StatusTab::Unpaid, false);
    QVERIFY(unpaid.indexOf(QStringLiteral("hjje")) > unpaid.indexOf(QStringLiteral("ddzt")));
}

void TestFormmain::gridsShareCurrentRow()
{
    makeWindow();
    m_fixture->window()->show();
    OrderListPage *page = m_fixture->orderList()->page();
    // The current row is set on the shared data set, not on a grid, so each tab's grid must show
    // row 2 as current once it is active.
    m_fixture->dataModule()->orderList()->setCurrentRow(2);
    for (const StatusTab tab : OrderListQuery::allTabs()) {
        page->setActiveTab(tab);
        QCOMPARE(page->grid(tab)->view()->currentIndex().row(), 2);
    }
    page->setActiveTab(StatusTab::All);
    // Multi-select differs by tab: off on All, on for Closed.
    QVERIFY(!page->grid(StatusTab::All)->multiSelect());
    QVERIFY(page->grid(StatusTab::Closed)->multiSelect());
}

void TestFormmain::statusListComesToFront()
{
    makeWindow();
    // A local, so it is destroyed at the end of the case, before cleanup deletes the fixture's
    // window.
    OrderStatusWindow orderStatusWindow(db(), m_fixture->window());
    m_fixture->window()->setOrderStatusWindow(&orderStatusWindow);
    QVERIFY(!orderStatusWindow.isVisible());
    // MyAdd shows the window given to setOrderStatusWindow, and its query is open after the call;
    // compare statusListReadOnce, where the query opens on the first show.
    m_fixture->window()->MyAdd();
    QVERIFY(orderStatusWindow.isVisible());
    QVERIFY(orderStatusWindow.query()->isOpen());
}

QTEST_MAIN(TestFormmain)
#include "test_formmain.moc"
