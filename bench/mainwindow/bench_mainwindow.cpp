// Opens the main window on an order database of 100,000 rows and prints how long the list
// took to show, counted from process start, and how long the common order-list query takes,
// beside the floor: reading the same rows with a plain statement.
//
// Usage: bench_mainwindow [rows]   (the window runs offscreen unless QT_QPA_PLATFORM is set)

#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <unistd.h>

#include "benchorders.h"
#include "clock.h"
#include "dataset.h"
#include "dbhouse.h"
#include "dbware.h"
#include "formmain.h"
#include "global.h"
#include "intervals.h"
#include "orderdatabase.h"
#include "orderlistcontroller.h"
#include "orderlistpage.h"
#include "orderlistquery.h"
#include "orderliststate.h"
#include "query.h"
#include "sqlvalue.h"
#include "transaction.h"

namespace {

// Milliseconds since this process started, from the kernel's process table.
double msecsSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray statText = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = statText.mid(statText.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the whole line
    const double upSeconds = uptime.readAll().split(' ').value(0).toDouble();
    return (upSeconds - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

// Builds the database, then starts itself on it, so that the start-up is timed from the
// start of a process of its own, as the program's would be.
int buildAndRun(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    QTemporaryDir folder;
    qputenv("KESTROW_HOME", folder.path().toUtf8());
    createOrderDatabase(orderDatabasePath(folder.path()));
    {
        const QString name = QStringLiteral("fill");
        {
            Connection db = openOrderDatabase(folder.path());
            const double fillMs = timed([&] { fillOrders(db, rows, Clock::today()); });
            std::printf("database: %d rows written in %.0f ms\n", rows, fillMs);
            std::fflush(stdout);
        }
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--open"), folder.path()});
    child.waitForFinished(-1);
    return child.exitCode();
}

int openAndMeasure(int argc, char *argv[], const QString &folder)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KESTROW_HOME", folder.toUtf8());
    qputenv("KESTROW_PROGRAM_FILES", folder.toUtf8());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nvprint"));

    // Start-up as the program does it, from the settings object to the list on screen.
    const double appMs = msecsSinceProcessStart();
    QElapsedTimer startUp;
    startUp.start();
    Intervals::current().startupOneShot = 3600000; // the first list is the start-up list
    TGlobal global(TGlobal::Program::Main);
    TGlobal::setInstance(&global);
    Tdbhouse dbhouse;
    TFormmain window(dbhouse, global);
    OrderListController orderList(window, dbhouse);
    const double builtMs = startUp.nsecsElapsed() / 1e6;
    if (!window.FormCreate())
        return 1;
    const double openedMs = startUp.nsecsElapsed() / 1e6;
    window.showMaximized();
    const double firstShowingMs = startUp.nsecsElapsed() / 1e6;
    QApplication::processEvents();
    orderList.page()->grid(StatusTab::All)->repaint();
    const double shownMs = startUp.nsecsElapsed() / 1e6;
    std::printf("start-up list of %d rows shown %.0f ms after process start\n",
                dbhouse.qalldd()->rowCount(), msecsSinceProcessStart());
    std::printf("  process and application %.0f ms, window built %.0f ms, database and start-up "
                "list opened %.0f ms, first showing %.0f ms, painted %.0f ms\n",
                appMs, builtMs, openedMs - builtMs, firstShowingMs - openedMs,
                shownMs - firstShowingMs);
    // The common query, detail and merge view, over the two-year range.
    OrderListPage *page = orderList.page();
    for (const bool merge : {false, true}) {
        window.orderListState().setMergeView(merge);
        double best = 1e9;
        for (int run = 0; run < 3; ++run)
            best = std::min(best, timed([&] { window.BitBtn12Click(); }));
        std::printf("common query (%s view, tab 全部): %d rows in %.0f ms\n",
                    merge ? "merge" : "detail", dbhouse.qalldd()->rowCount(), best);
    }
    window.orderListState().setMergeView(false);
    page->setActiveTab(StatusTab::NotPrinted);
    std::printf("common query (detail view, tab 未打印): %.0f ms\n",
                timed([&] { window.BitBtn12Click(); }));

    // Floor: the same rows read by a plain statement, and opened into a bare data set.
    double floorQuery = 1e9;
    double floorDataSet = 1e9;
    for (int run = 0; run < 3; ++run) {
        floorQuery = std::min(floorQuery, timed([&] {
                                  Query query(dbhouse.database());
                                  query.setSql(QStringLiteral("select * from tb_ddb order by "
                                                              "hbxh,iid"));
                                  query.exec();
                              }));
        floorDataSet = std::min(floorDataSet, timed([&] {
                                    DataSet plain(QStringLiteral("floor"));
                                    plain.setDatabase(dbhouse.database());
                                    plain.setSql(QStringLiteral("select * from tb_ddb order by "
                                                                "hbxh,iid"));
                                    plain.open();
                                }));
    }
    std::printf("floor: plain statement %.0f ms, bare data set %.0f ms\n", floorQuery,
                floorDataSet);

    window.hooks().showBackupWindow = [] {
    };
    dbware().mainWindowShown = false;
    window.close();
    TGlobal::setInstance(nullptr);
    return 0;
}

int main(int argc, char *argv[])
{
    if (argc > 2 && qstrcmp(argv[1], "--open") == 0)
        return openAndMeasure(argc, argv, QString::fromLocal8Bit(argv[2]));
    return buildAndRun(argc, argv);
}
