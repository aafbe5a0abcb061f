// Refreshes of the order list on an order database of 100,000 rows over a two-year range:
// each status tab and each kind of navigator-tree node, in the detail and the merge view, timed
// from the handler's start until the list's grid has painted the new rows, beside the floor:
// the same rows read by a plain statement, and opened into a bare data set.
//
// Usage: bench_orderlist [rows]   (the window runs offscreen unless QT_QPA_PLATFORM is set)

#include <algorithm>
#include <cstdio>
#include <functional>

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

// Best of three runs, in milliseconds.
double best(const std::function<void()> &work)
{
    double fastest = 1e12;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        fastest = std::min(fastest, timer.nsecsElapsed() / 1e6);
    }
    return fastest;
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
        return best([&] {
            handler();
            page->grid(page->activeTab())->repaint();
        });
    };
    double worst = 0;
    auto report = [&](const QString &what, double ms) {
        worst = std::max(worst, ms);
        std::printf("  %-44s %7d rows %7.0f ms\n", qPrintable(what), orders->rowCount(), ms);
    };

    for (const bool merge : {false, true}) {
        window.orderListState().setMergeView(merge);
        const char *view = merge ? "merge" : "detail";
        std::printf("status tab switch, %s view:\n", view);
        for (StatusTab tab : OrderListQuery::allTabs()) {
            page->setActiveTab(tab);
            report(OrderListQuery::tabCaption(tab),
                   refresh([&] { controller.queryTab()->Control1Change(); }));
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

    // Floor: all rows of the range read by a plain statement, and into a bare data set.
    const QString floorSql = QStringLiteral(
        "select * from tb_ddb where sjcjrq>= :rq1 and sjcjrq<= :rq2 order by hbxh,iid");
    const QVariant from = SqlValue::date(today.addDays(-730));
    const QVariant to = SqlValue::date(today);
    int floorRows = 0;
    const double floorQuery = best([&] {
        Query query(dbhouse.database());
        query.setSql(floorSql);
        query.bind(QStringLiteral("rq1"), from);
        query.bind(QStringLiteral("rq2"), to);
        query.exec();
        floorRows = query.size();
    });
    const double floorDataSet = best([&] {
        DataSet plain(QStringLiteral("floor"));
        plain.setDatabase(dbhouse.database());
        plain.setSql(floorSql);
        plain.setParam(QStringLiteral("rq1"), from);
        plain.setParam(QStringLiteral("rq2"), to);
        plain.open();
    });
    std::printf("floor (%d rows): plain statement %.0f ms, bare data set %.0f ms\n", floorRows,
                floorQuery, floorDataSet);
    std::printf("slowest refresh %.0f ms (goal: within 1000 ms)\n", worst);

    window.hooks().showBackupWindow = [] {
    };
    dbware().mainWindowShown = false;
    window.close();
    TGlobal::setInstance(nullptr);
    return 0;
}
