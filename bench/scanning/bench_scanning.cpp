// Scans and numbering on the auto-shipping window, beside the bare database work:
// 1. 1,000 waybill numbers scanned into editkddh (keys and Enter as a scanner sends them)
//    onto a list of 10,000, against a bare count and insert per number through SQLite's own
//    API, each with a prepared statement reused;
// 2. the increment over 2,000 merge groups of a 100,000-row database, against one prepared
//    UPDATE per group in one transaction, through SQLite's own API.
// The window runs without its browser pages' load (the logistics list is not served).
//
// Usage: bench_scanning [runs]

#include <algorithm>
#include <cstdio>
#include <string>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "barcodecheckcontroller.h"
#include "barcodecheckpanel.h"
#include "baresqlite.h"
#include "benchfigures.h"
#include "clock.h"
#include "dataset.h"
#include "groupnumberingjob.h"
#include "orderdatabase.h"
#include "orderdatamodule.h"
#include "programsettings.h"
#include "query.h"
#include "scanlistcontroller.h"
#include "scanlistpanel.h"
#include "scriptedprompter.h"
#include "shippingdata.h"
#include "shippinglistpanel.h"
#include "shippingwindow.h"
#include "testfolders.h"
#include "transaction.h"

namespace {

constexpr int listed = 10000;
constexpr int scans = 1000;
constexpr int groups = 2000;
constexpr int rows = 100000;

void fillList(const Connection &db, const QString &prefix, int count)
{
    Transaction transaction(db);
    Query q(db);
    q.setSql(QStringLiteral("insert into tb_kddhb(kddh) values(:kddh)"));
    for (int i = 0; i < count; ++i) {
        q.bindText(QStringLiteral("kddh"), prefix + QString::number(i));
        q.exec();
    }
    transaction.commit();
}

void fillOrders(const Connection &db)
{
    Transaction transaction(db);
    Query q(db);
    q.setSql(
        QStringLiteral("insert into tb_ddb(ddh,hbxh,sffh,sjcjrq) values(:ddh,:hbxh,'否',:sjcjrq)"));
    for (int i = 0; i < rows; ++i) {
        q.bindText(QStringLiteral("ddh"), QString::number(30000000000000LL + i));
        q.bindInteger(QStringLiteral("hbxh"), i % groups + 1);
        q.bindDate(QStringLiteral("sjcjrq"), Clock::today());
        q.exec();
    }
    transaction.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestFolders folders;
    createOrderDatabase(orderDatabasePath(folders.home()));
    ProgramSettings settings(ProgramSettings::Program::Main,
                             folders.homeFile(QStringLiteral("kestrow.ini")));
    OrderDataModule dataModule;
    dataModule.open(folders.home());
    const Connection db = dataModule.database();
    fillList(db, QStringLiteral("L"), listed);
    fillOrders(db);
    ScriptedPrompter prompter;
    prompter.defaultAnswer = true;

    ShippingData data(dataModule);
    ShippingWindow window(data, settings);
    window.resize(1200, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    if (!QTest::qWaitFor([&] { return !window.busy(); }, 20000))
        return 1;

    using namespace BenchFigures;
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    sqlite3 *bare = db.handle();

    // 1. Scans; each run scans numbers of its own, so every one is new to the list.
    QLineEdit *edit = window.scanPanel().scanEdit();
    edit->setFocus();
    int run = 0;
    const Runs scanned = measure(runs, [&] {
        ++run;
        for (int i = 0; i < scans; ++i) {
            QTest::keyClicks(edit,
                             QStringLiteral("S%1-%2").arg(run).arg(i, 12, 10, QLatin1Char('0')));
            QTest::keyClick(edit, Qt::Key_Return);
        }
    });
    run = 0;
    const Runs bareScans = measure(runs, [&] {
        ++run;
        BareSqlite::Statement count(bare, "select count(*) from tb_kddhb where kddh= ?1");
        BareSqlite::Statement insert(bare, "insert into tb_kddhb(kddh) values(?1)");
        for (int i = 0; i < scans; ++i) {
            char number[32];
            std::snprintf(number, sizeof number, "B%d-%012d", run, i);
            count.reset();
            count.bind(1, std::string(number));
            count.step();
            insert.reset();
            insert.bind(1, std::string(number));
            insert.step();
        }
    });
    std::printf("%d scans into a list of %d and more\n", scans, listed);
    compare("scans, keys to number listed", scanned, "count and insert per number", bareScans);

    // 2. The increment over every group, the list loaded in merge order.
    DataSet &shippingList = *data.shippingList();
    shippingList.close();
    shippingList.setSql(QStringLiteral("select * from tb_ddb order by hbxh,iid"));
    shippingList.setUpdateTable(QStringLiteral("tb_ddb"));
    shippingList.open();
    run = 0;
    const Runs increments = measure(
        runs,
        [&] {
            // The numbers are written off the window's thread; the list is read again at the end.
            window.button(ShippingControl::IncrementNumbers)->click();
            while (GroupNumberingJob::running())
                QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            5);
        },
        [&] {
            ++run;
            shippingList.first();
            window.scanPanel().incrementStart()->setText(QStringLiteral("A%1000001").arg(run));
        });
    const Runs bareIncrements = measure(runs, [&] {
        BareSqlite::exec(bare, "begin immediate");
        BareSqlite::Statement update(bare, "update tb_ddb set kddh= ?1 where hbxh= ?2");
        for (int g = 1; g <= groups; ++g) {
            char number[32];
            std::snprintf(number, sizeof number, "CD%06d", g);
            update.reset();
            update.bind(1, std::string(number));
            update.bind(2, static_cast<long long>(g));
            update.step();
        }
        BareSqlite::exec(bare, "commit");
    });
    std::printf("increment over %d groups of %d rows\n", groups, rows);
    compare("increment, click to numbers written", increments,
            "one prepared UPDATE per group, one transaction", bareIncrements);
    return 0;
}
