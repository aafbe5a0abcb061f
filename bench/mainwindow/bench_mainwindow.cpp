// Start-up of the real program: starts the built Kestrow again and again on an order database
// of 100,000 realistic rows (every column filled, Chinese names, addresses and goods) and
// prints how long each run took from process start to the order list painted (Kestrow reports
// it itself, see KESTROW_REPORT_LIST_SHOWN), beside the floor: a bare process that reads the
// same rows and paints them in a plain table view (bench_listfloor). Everything the user waits
// for is in it: the style sheet, the windows made at start, the list controller, the product
// window.
//
// Then, in a process of its own, the common order-list query on the same rows, beside the
// floor: the same rows read bare, every cell kept.
//
// Usage: bench_mainwindow [rows] [runs]   (offscreen unless QT_QPA_PLATFORM is set)

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "baresqlite.h"
#include "benchfigures.h"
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
#include "query.h"

namespace {

// The figure a process reports ("list shown after N ms"), or a negative number.
double reportedMs(QProcess &program)
{
    static const QRegularExpression line(QStringLiteral("list shown after (\\d+) ms"));
    const QRegularExpressionMatch match =
        line.match(QString::fromUtf8(program.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

// One start of the bare floor process on the database.
double runFloor(const QString &database)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess floor;
    floor.setProcessEnvironment(environment);
    floor.start(QStringLiteral(LIST_FLOOR_PATH), {database});
    if (!floor.waitForFinished(60000)) {
        floor.kill();
        floor.waitForFinished();
        return -1;
    }
    return reportedMs(floor);
}

// One start of Kestrow on the folder; the figure it reports, or a negative number.
double runProgram(const QString &folder, double *wallMs)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KESTROW_HOME"), folder);
    environment.insert(QStringLiteral("KESTROW_PROGRAM_FILES"), folder + QStringLiteral("/pf"));
    environment.insert(QStringLiteral("KESTROW_REGISTRY_FILE"),
                       folder + QStringLiteral("/registry.ini"));
    environment.insert(QStringLiteral("KESTROW_REPORT_LIST_SHOWN"), QStringLiteral("quit"));
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Run as root, the browser engine would refuse to start without this.
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.setStandardErrorFile(QProcess::nullDevice());
    const double start = BenchFigures::now();
    program.start(QStringLiteral(KESTROW_PROGRAM_PATH), {});
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        return -1;
    }
    *wallMs = BenchFigures::now() - start;
    return reportedMs(program);
}

// The common query and its floor, in a process that opens the window itself.
int measureQueries(int argc, char *argv[], const QString &folder)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KESTROW_HOME", folder.toUtf8());
    qputenv("KESTROW_PROGRAM_FILES", (folder + QStringLiteral("/pf")).toUtf8());
    qputenv("KESTROW_REGISTRY_FILE", (folder + QStringLiteral("/registry.ini")).toUtf8());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nvprint"));
    Intervals::current().startupOneShot = 3600000;
    TGlobal global(TGlobal::Program::Main);
    TGlobal::setInstance(&global);
    Tdbhouse dbhouse;
    TFormmain window(dbhouse, global);
    OrderListController orderList(window, dbhouse);
    if (!window.FormCreate())
        return 1;
    window.show();
    QApplication::processEvents();

    // The common query, detail and merge view, over the two-year range.
    using namespace BenchFigures;
    OrderListPage *page = orderList.page();
    Runs detail;
    for (const bool merge : {false, true}) {
        page->bitbtnms()->setText(merge ? QStringLiteral("详细模式") : QStringLiteral("合并模式"));
        const Runs runs = measure(5, [&] { window.refreshOrders(); });
        if (!merge)
            detail = runs;
        else
            print(QStringLiteral("common query, merge view, tab 全部, %1 rows")
                      .arg(dbhouse.qalldd()->rowCount())
                      .toStdString(),
                  runs);
    }
    page->bitbtnms()->setText(QStringLiteral("合并模式"));
    page->setActiveTab(StatusTab::NotPrinted);
    print("common query, detail view, tab 未打印", measure(5, [&] { window.refreshOrders(); }));

    // Floor: the same rows read bare, every cell kept; and opened into a bare data set.
    size_t floorRows = 0;
    const Runs floorRead = measure(5, [&] {
        BareSqlite::Statement query(dbhouse.database().handle(),
                                    "select * from tb_ddb order by hbxh,iid");
        BareSqlite::Cells cells;
        floorRows = BareSqlite::readAll(query, cells);
    });
    const Runs floorDataSet = measure(5, [&] {
        DataSet plain(QStringLiteral("floor"));
        plain.setDatabase(dbhouse.database());
        plain.setSql(QStringLiteral("select * from tb_ddb order by hbxh,iid"));
        plain.open();
    });
    std::printf("common query, detail view, tab 全部 (floor read %zu rows):\n", floorRows);
    compare("query to list painted", detail, "the same rows read bare, every cell kept", floorRead);
    print("the same rows opened into a bare data set", floorDataSet);

    window.hooks().showBackupWindow = [] {
    };
    dbware().mainWindowShown = false;
    window.close();
    TGlobal::setInstance(nullptr);
    return 0;
}

int buildAndRun(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 15;
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("pf"));
    createOrderDatabase(orderDatabasePath(folder.path()));
    {
        const QString name = QStringLiteral("fill");
        {
            Connection db = openOrderDatabase(folder.path());
            const double start = BenchFigures::now();
            fillOrders(db, rows, Clock::today());
            const double fillMs = BenchFigures::now() - start;
            std::printf("database: %d rows written in %.0f ms\n", rows, fillMs);
            std::fflush(stdout);
        }
    }

    // Process start to the start-up list painted, as the user waits for it, beside the bare
    // process that shows the same rows.
    BenchFigures::Runs shown;
    BenchFigures::Runs walls;
    BenchFigures::Runs floor;
    for (int run = 0; run < runs; ++run) {
        double wallMs = 0;
        const double ms = runProgram(folder.path(), &wallMs);
        const double floorMs = runFloor(orderDatabasePath(folder.path()));
        if (ms < 0 || floorMs < 0) {
            std::printf("run %d: %s did not report the list\n", run + 1,
                        ms < 0 ? "Kestrow" : "the floor");
            return 1;
        }
        shown.add(ms);
        walls.add(wallMs);
        floor.add(floorMs);
        std::printf("run %2d: list shown after %.0f ms (process ended after %.0f ms); floor "
                    "%.0f ms\n",
                    run + 1, ms, wallMs, floorMs);
        std::fflush(stdout);
    }
    std::printf("start-up on %d rows, %d runs:\n", rows, runs);
    BenchFigures::compare("Kestrow, start to list painted", shown,
                          "bare process: read the rows, paint a table view", floor);
    BenchFigures::print("Kestrow, start to process ended", walls);
    std::fflush(stdout);

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--queries"), folder.path()});
    child.waitForFinished(-1);
    return child.exitCode();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 2 && qstrcmp(argv[1], "--queries") == 0)
        return measureQueries(argc, argv, QString::fromLocal8Bit(argv[2]));
    return buildAndRun(argc, argv);
}
