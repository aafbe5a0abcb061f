// Refreshes of the order list on an order database of 100,000 rows over a two-year range:
// each status tab and each kind of navigator-tree node, in the detail and the merge view, timed
// from the handler's start until the list's grid has painted the new rows, beside the floor:
// the same rows stepped through by a bare SQLite loop, and opened into a bare data set. Each
// refresh runs five times; the first, median and worst times are printed, since a slow first
// click is what a user meets.
//
// Usage: bench_orderlist [rows]   (the window runs offscreen unless QT_QPA_PLATFORM is set)

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "benchorders.h"
#include "clock.h"
#include "datagrid.h"
#include "dataset.h"
#include "dbhouse.h"
#include "dbware.h"
#include "formmain.h"
#include "global.h"
#include "intervals.h"
#include "navigatorfilter.h"
#include "orderdatabase.h"
#include "orderlistcontroller.h"
#include "orderlistpage.h"
#include "orderliststate.h"
#include "orderquerytab.h"
#include "query.h"
#include "sqlvalue.h"

namespace {

struct Times {
    double first = 0;
    double median = 0;
    double worst = 0;
};

constexpr int Runs = 5;

// Times of Runs runs, in milliseconds.
Times timed(const std::function<void()> &work)
{
    std::vector<double> ms;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    Times times;
    times.first = ms.front();
    std::sort(ms.begin(), ms.end());
    times.median = ms[ms.size() / 2];
    times.worst = ms.back();
    return times;
}

// The floor of a refresh: its statement stepped through on the list's connection, touching
// every value, with nothing kept.
qint64 stepThrough(sqlite3 *db, const char *sql, const QByteArray &from, const QByteArray &to)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    sqlite3_bind_text(statement, sqlite3_bind_parameter_index(statement, ":rq1"), from.constData(),
                      int(from.size()), SQLITE_STATIC);
    sqlite3_bind_text(statement, sqlite3_bind_parameter_index(statement, ":rq2"), to.constData(),
                      int(to.size()), SQLITE_STATIC);
    const int columns = sqlite3_column_count(statement);
    qint64 rows = 0, checksum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                checksum += sqlite3_column_int64(statement, c);
                break;
            case SQLITE_FLOAT:
                checksum += qint64(sqlite3_column_double(statement, c));
                break;
            case SQLITE_TEXT:
                checksum +=
                    sqlite3_column_text(statement, c)[0] + sqlite3_column_bytes(statement, c);
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(statement);
    if (checksum == 42)
        std::puts("");
    return rows;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    qputenv("KESTROW_HOME", folder.path().toUtf8());
    qputenv("KESTROW_PROGRAM_FILES", folder.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nvprint"));
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;

    createOrderDatabase(orderDatabasePath(folder.path()));
    Intervals::current().startupOneShot = 3600000;
    TGlobal global(TGlobal::Program::Main);
    TGlobal::setInstance(&global);
    Tdbhouse dbhouse;
    TFormmain window(dbhouse, global);
    OrderListController controller(window, dbhouse);
    if (!window.FormCreate())
        return 1;
    {
        QElapsedTimer timer;
        timer.start();
        fillOrders(dbhouse.database(), rows, Clock::today());
        // Three selling shops with sender records, for the shop tree.
        Query shops(dbhouse.database());
        shops.setSql(QStringLiteral("update tb_ddb set mcdp= case iid % 3 when 0 then '店A' "
                                    "when 1 then '店B' else '店C' end"));
        shops.exec();
        shops.setSql(QStringLiteral("insert into tb_fhrxxb (tbyhm) values ('店A')"));
        shops.exec();
        std::printf("database: %d rows written in %.0f ms\n", rows, timer.nsecsElapsed() / 1e6);
    }
    window.showMaximized();
    QApplication::processEvents();
    window.AssignMergeNumbers(); // the trees list the new couriers, provinces and shops
    dbware().listTabsEntered = true;

    OrderListPage *page = controller.page();
    const QDate today = Clock::today();
    page->editrq1()->setText(today.addDays(-730).toString(QStringLiteral("yyyy-MM-dd")));
    page->editrq2()->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
    DataSet *orders = dbhouse.qalldd();

    // A refresh ends when the active grid has painted its rows.
    auto refresh = [&](const std::function<void()> &handler) {
        return timed([&] {
            handler();
            page->grid(page->activeTab())->repaint();
        });
    };
    double worst = 0;
    Times allDetail; // the refresh that reads the rows the floors read
    std::printf("%-46s %12s %8s %8s %8s\n", "", "", "first", "median", "worst");
    auto report = [&](const QString &what, const Times &ms) {
        worst = std::max(worst, ms.worst);
        std::printf("  %-44s %7d rows %5.0f ms %5.0f ms %5.0f ms\n", qPrintable(what),
                    orders->rowCount(), ms.first, ms.median, ms.worst);
    };

    for (const bool merge : {false, true}) {
        window.orderListState().setMergeView(merge);
        const char *view = merge ? "merge" : "detail";
        std::printf("status tab switch, %s view:\n", view);
        for (StatusTab tab : OrderListQuery::allTabs()) {
            page->setActiveTab(tab);
            const Times times = refresh([&] { controller.queryTab()->Control1Change(); });
            if (!merge && tab == StatusTab::All)
                allDetail = times;
            report(OrderListQuery::tabCaption(tab), times);
        }
        std::printf("navigator tree node, %s view, tab 全部:\n", view);
        page->setActiveTab(StatusTab::All);
        NavigatorFilter *trees = controller.navigatorFilter();
        const struct {
            NavigatorTree tree;
            int node;
        } nodes[] = {{NavigatorTree::Courier, 0},    {NavigatorTree::Courier, 2},
                     {NavigatorTree::Province, 1},   {NavigatorTree::PrintState, 0},
                     {NavigatorTree::PrintState, 1}, {NavigatorTree::Shop, 1}};
        for (const auto &node : nodes) {
            QTreeWidget *tree = trees->tree(node.tree);
            QTreeWidgetItem *item = tree->topLevelItem(node.node);
            tree->setCurrentItem(item);
            report(item->text(0), refresh([&] { trees->TreeViewClick(node.tree); }));
        }
    }

    // Floors of the refresh of tab 全部 in the detail view: its statement stepped through,
    // and opened into a bare data set that, like the list's, was open before.
    const char *const floorSql =
        "select * from tb_ddb where sjcjrq>= :rq1 and sjcjrq<= :rq2  order by hbxh,iid";
    const QByteArray from = SqlValue::dateTime(today.addDays(-730).startOfDay()).toByteArray();
    const QByteArray to = SqlValue::dateTime(today.startOfDay()).toByteArray();
    qint64 floorRows = 0;
    const Times floorStep =
        timed([&] { floorRows = stepThrough(dbhouse.database().handle(), floorSql, from, to); });
    DataSet plain(QStringLiteral("floor"));
    plain.setDatabase(dbhouse.database());
    plain.setSql(QString::fromLatin1(floorSql));
    plain.setParam(QStringLiteral("rq1"), QString::fromLatin1(from));
    plain.setParam(QStringLiteral("rq2"), QString::fromLatin1(to));
    plain.open();
    const Times floorDataSet = timed([&] { plain.open(); });
    std::printf("floor of 全部, detail view (%lld rows):\n", floorRows);
    std::printf("  %-44s %12s %5.0f ms %5.0f ms %5.0f ms\n", "bare SQLite loop", "",
                floorStep.first, floorStep.median, floorStep.worst);
    std::printf("  %-44s %12s %5.0f ms %5.0f ms %5.0f ms\n", "bare data set", "",
                floorDataSet.first, floorDataSet.median, floorDataSet.worst);
    if (floorStep.median > floorDataSet.median || floorDataSet.median > allDetail.median)
        std::printf("WARNING: a floor is slower than the path it bounds; the figures are not to "
                    "be trusted\n");
    std::printf("slowest refresh %.0f ms (goal: within 1000 ms)\n", worst);

    window.hooks().showBackupWindow = [] {
    };
    dbware().mainWindowShown = false;
    window.close();
    TGlobal::setInstance(nullptr);
    return 0;
}
