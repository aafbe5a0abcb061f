// Refreshes of the order list on an order database of 100,000 rows over a two-year range:
// each status tab and each kind of navigator-tree node, in the detail and the merge view, timed
// from the handler's start until the list's grid has painted the new rows, beside the floor:
// the rows of tab 全部 read bare into memory, cell by cell. The database holds realistic rows:
// every column filled, Chinese names, addresses and goods. Each refresh runs five times; the
// first, median and worst times are printed, since a slow first click is what a user meets.
//
// Usage: bench_orderlist [rows] [runs]   (offscreen unless QT_QPA_PLATFORM is set)

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "baresqlite.h"
#include "benchfigures.h"
#include "benchorders.h"
#include "clock.h"
#include "datagrid.h"
#include "dataset.h"
#include "intervals.h"
#include "listpageswitch.h"
#include "mainwindow.h"
#include "navigatorfilter.h"
#include "orderdatabase.h"
#include "orderdatamodule.h"
#include "orderlistcontroller.h"
#include "orderlistpage.h"
#include "orderliststate.h"
#include "orderquerytab.h"
#include "programsettings.h"
#include "query.h"
#include "sqlvalue.h"

namespace {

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
    const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;
    using namespace BenchFigures;

    createOrderDatabase(orderDatabasePath(folder.path()));
    Intervals::current().startupOneShot = 3600000;
    ProgramSettings global(ProgramSettings::Program::Main);
    OrderDataModule dataModule;
    MainWindow window(dataModule, global);
    OrderListController controller(window, dataModule);
    if (!window.openDatabaseAndList())
        return 1;
    {
        const double start = now();
        fillOrders(dataModule.database(), rows, Clock::today());
        // Three selling shops with sender records, for the shop tree.
        Query shops(dataModule.database());
        shops.setSql(QStringLiteral("update tb_ddb set mcdp= case iid % 3 when 0 then '店A' "
                                    "when 1 then '店B' else '店C' end"));
        shops.exec();
        shops.setSql(QStringLiteral("insert into tb_fhrxxb (tbyhm) values ('店A')"));
        shops.exec();
        std::printf("database: %d rows written in %.0f ms\n", rows, now() - start);
    }
    window.showMaximized();
    QApplication::processEvents();
    window.AssignMergeNumbers(); // the trees list the new couriers, provinces and shops
    controller.pageSwitch()->setListTabsEntered(true);

    OrderListPage *page = controller.page();
    const QDate today = Clock::today();
    page->dateFromBox()->setText(today.addDays(-730).toString(QStringLiteral("yyyy-MM-dd")));
    page->dateToBox()->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
    DataSet *orders = dataModule.orderList();

    // A refresh ends when the active grid has painted its rows.
    auto refresh = [&](const std::function<void()> &handler) {
        return measure(runs, [&] {
            handler();
            page->grid(page->activeTab())->repaint();
        });
    };
    double worst = 0;
    Runs allDetail; // the refresh that reads the rows the floor reads
    auto report = [&](const QString &what, const Runs &ms) {
        worst = std::max(worst, ms.worst());
        orders->fetchAll();
        print(QStringLiteral("%1 (%2 rows)").arg(what).arg(orders->rowCount()).toStdString(), ms);
    };

    for (const bool merge : {false, true}) {
        window.orderListState().setMergeView(merge);
        const char *view = merge ? "merge" : "detail";
        std::printf("status tab switch, %s view:\n", view);
        for (StatusTab tab : OrderListQuery::allTabs()) {
            page->setActiveTab(tab);
            const Runs times = refresh([&] { controller.queryTab()->statusTabChanged(); });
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
            report(item->text(0), refresh([&] { trees->filterByTreeNode(node.tree); }));
        }
    }

    // The floor of the refresh of tab 全部 in the detail view: its rows read bare, every cell
    // kept; and, for the record, opened into a bare data set that was open before.
    const std::string floorSql =
        "select * from tb_ddb where sjcjrq>= ?1 and sjcjrq<= ?2 order by hbxh,iid";
    const std::string from =
        SqlValue::dateTime(today.addDays(-730).startOfDay()).toString().toStdString();
    const std::string to = SqlValue::dateTime(today.startOfDay()).toString().toStdString();
    size_t floorRows = 0;
    const Runs floorRead = measure(runs, [&] {
        BareSqlite::Statement query(dataModule.database().handle(), floorSql);
        query.bind(1, from);
        query.bind(2, to);
        BareSqlite::Cells cells;
        floorRows = BareSqlite::readAll(query, cells);
    });
    DataSet plain(QStringLiteral("floor"));
    plain.setDatabase(dataModule.database());
    plain.setSql(QStringLiteral("select * from tb_ddb where sjcjrq>= :rq1 and sjcjrq<= :rq2 "
                                "order by hbxh,iid"));
    plain.setParam(QStringLiteral("rq1"), QString::fromStdString(from));
    plain.setParam(QStringLiteral("rq2"), QString::fromStdString(to));
    plain.open();
    const Runs floorDataSet = measure(runs, [&] { plain.open(); });
    std::printf("tab 全部, detail view, against its floor (%zu rows):\n", floorRows);
    compare("refresh to grid painted", allDetail, "the same rows read bare, every cell kept",
            floorRead);
    print("the same rows opened into a bare data set", floorDataSet);
    std::printf("slowest refresh %.0f ms (goal: within 1000 ms)\n", worst);

    window.hooks().showBackupWindow = [] {
    };
    window.close();
    return 0;
}
