// Start-up of the real program: starts the built Kestrow again and again on an order database
// of 100,000 rows and prints how long each run took from process start to the order list
// painted (Kestrow reports it itself, see KESTROW_REPORT_LIST_SHOWN), with the minimum,
// median and maximum. Everything the user waits for is in it: the style sheet, the windows
// made at start, the list controller, the product window.
//
// Then, in a process of its own, the common order-list query on the same rows, beside the
// floor: reading the same rows with a plain statement.
//
// Usage: bench_mainwindow [rows] [runs]   (offscreen unless QT_QPA_PLATFORM is set)

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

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

double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

Spread spreadOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    const double median =
        n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2.0;
    return {values.first(), median, values.last()};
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
    QElapsedTimer wall;
    wall.start();
    program.start(QStringLiteral(KESTROW_PROGRAM_PATH), {});
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        return -1;
    }
    *wallMs = wall.nsecsElapsed() / 1e6;
    static const QRegularExpression line(QStringLiteral("list shown after (\\d+) ms"));
    const QRegularExpressionMatch match =
        line.match(QString::fromUtf8(program.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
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
    OrderListPage *page = orderList.page();
    for (const bool merge : {false, true}) {
        page->bitbtnms()->setText(merge ? QStringLiteral("详细模式") : QStringLiteral("合并模式"));
        QList<double> runs;
        for (int run = 0; run < 5; ++run)
            runs << timed([&] { window.BitBtn12Click(); });
        const Spread spread = spreadOf(runs);
        std::printf("common query (%s view, tab 全部): %d rows, first %.0f ms, median %.0f ms, "
                    "worst %.0f ms\n",
                    merge ? "merge" : "detail", dbhouse.qalldd()->rowCount(), runs.first(),
                    spread.median, spread.max);
    }
    page->bitbtnms()->setText(QStringLiteral("合并模式"));
    page->setActiveTab(StatusTab::NotPrinted);
    std::printf("common query (detail view, tab 未打印): %.0f ms\n",
                timed([&] { window.BitBtn12Click(); }));

    // Floor: the same rows read by a plain statement, and opened into a bare data set.
    QList<double> floorQuery;
    QList<double> floorDataSet;
    for (int run = 0; run < 5; ++run) {
        floorQuery << timed([&] {
            Query query(dbhouse.database());
            query.setSql(QStringLiteral("select * from tb_ddb order by hbxh,iid"));
            query.exec();
            while (query.next()) {
            }
        });
        floorDataSet << timed([&] {
            DataSet plain(QStringLiteral("floor"));
            plain.setDatabase(dbhouse.database());
            plain.setSql(QStringLiteral("select * from tb_ddb order by hbxh,iid"));
            plain.open();
        });
    }
    std::printf("floor: plain statement median %.0f ms, bare data set median %.0f ms\n",
                spreadOf(floorQuery).median, spreadOf(floorDataSet).median);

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
            const double fillMs = timed([&] { fillOrders(db, rows, Clock::today()); });
            std::printf("database: %d rows written in %.0f ms\n", rows, fillMs);
            std::fflush(stdout);
        }
    }

    // Process start to the start-up list painted, as the user waits for it.
    QList<double> shown;
    QList<double> walls;
    for (int run = 0; run < runs; ++run) {
        double wallMs = 0;
        const double ms = runProgram(folder.path(), &wallMs);
        if (ms < 0) {
            std::printf("run %d: Kestrow did not report the list\n", run + 1);
            return 1;
        }
        shown << ms;
        walls << wallMs;
        std::printf("run %2d: list shown after %.0f ms (process ended after %.0f ms)\n", run + 1,
                    ms, wallMs);
        std::fflush(stdout);
    }
    const Spread spread = spreadOf(shown);
    std::printf("Kestrow start to list painted, %lld runs on %d rows: min %.0f ms, median %.0f "
                "ms, max %.0f ms\n",
                static_cast<long long>(shown.size()), rows, spread.min, spread.median, spread.max);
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
