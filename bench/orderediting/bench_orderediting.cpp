// The order commands on an order database of 100,000 realistic rows: "全部标注为已打印" over
// about 20,000 listed rows (row by row in place, in one transaction), beside the floor: one
// prepared UPDATE reused for each of the same rows in one transaction, through SQLite's own
// API; and "同时有已打印,未打印的列表" over the whole two-year range, timed from the command's
// start until the list's grid has painted, beside the floor: its groups found and their rows
// read bare.
//
// Usage: bench_orderediting [rows] [runs]   (offscreen unless QT_QPA_PLATFORM is set)

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <sqlite3.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QStringList>
#include <QTemporaryDir>

#include "baresqlite.h"
#include "benchfigures.h"
#include "benchorders.h"
#include "clock.h"
#include "datagrid.h"
#include "dataset.h"
#include "intervals.h"
#include "mainwindow.h"
#include "orderdatabase.h"
#include "orderdatamodule.h"
#include "orderediting.h"
#include "orderlistcontroller.h"
#include "orderlistpage.h"
#include "programsettings.h"
#include "prompter.h"
#include "query.h"
#include "sqlstatement.h"
#include "sqlvalue.h"
#include "transaction.h"

namespace {

// Says yes to every question and shows nothing.
class YesPrompter : public Prompter {
public:
    // Each confirmation a command asks for is answered yes, so MarkAllPrinted runs through without
    // a user.
    bool ask(const QString &, const QString &) override { return true; }
    void notice(const QString &, const QString &) override {}
    void failure(const QString &text) override
    {
        // Failures still reach stderr, so a command that fails shows in the output while the
        // benchmark goes on.
        std::fprintf(stderr, "failure: %s\n", qPrintable(text));
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &, QString *) override
    {
        return {};
    }
    QString folderName(const QString &, const QString &) override { return {}; }
};

} // namespace

int main(int argc, char *argv[])
{
    // The platform must be chosen before QApplication is built; a QT_QPA_PLATFORM already set is
    // kept as it is.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    // Both variables point into the temporary folder before QApplication and the program's objects
    // are built; the folder is removed when main returns.
    qputenv("KESTROW_HOME", folder.path().toUtf8());
    qputenv("KESTROW_PROGRAM_FILES", folder.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nvprint"));
    // toInt gives 0 for text that is not a number, so "abc" asks for 0 rows; runs is held at least
    // 1, so "0" gives one run.
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;
    YesPrompter prompter;
    // The prompter is installed before any command can ask, and it is removed again before it goes
    // out of scope at the end of main.
    Prompter::install(&prompter);

    createOrderDatabase(orderDatabasePath(folder.path()));
    Intervals::current().startupOneShot = 3600000;
    ProgramSettings global(ProgramSettings::Program::Main);
    OrderDataModule dataModule;
    MainWindow window(dataModule, global);
    OrderListController controller(window, dataModule);
    OrderEditing editing(window, controller, dataModule);
    if (!window.openDatabaseAndList())
        return 1;
    const QDate lastDay = Clock::today();
    // The rows go in after the list has opened, with lastDay as their last day, so the date ranges
    // set below are counted back from that same day.
    fillOrders(dataModule.database(), rows, lastDay);
    window.showMaximized();
    QApplication::processEvents();

    OrderListPage *page = controller.page();
    DataSet *orders = dataModule.orderList();
    // About a fifth of 400 days of rows.
    page->dateFromBox()->setText(lastDay.addDays(-79).toString(QStringLiteral("yyyy-MM-dd")));
    page->dateToBox()->setText(lastDay.toString(QStringLiteral("yyyy-MM-dd")));
    window.refreshOrders();
    QApplication::processEvents();
    // fetchAll is needed because rowCount only counts the rows fetched so far; the iids gathered
    // here are the very rows the floor updates.
    orders->fetchAll();
    const int listed = orders->rowCount();
    std::vector<qint64> iids;
    for (int row = 0; row < listed; ++row)
        iids.push_back(orders->value(row, QStringLiteral("iid")).toLongLong());
    const Connection db = dataModule.database();
    // Clears sfdy on every row, not only the listed ones, and reopens the list, so each timed step
    // that sets sfdy can start from unprinted rows.
    auto unmark = [&] {
        Query q(db);
        q.setSql(QStringLiteral("update tb_ddb set sfdy= 0"));
        q.exec();
        orders->reopen();
        QApplication::processEvents();
    };

    using namespace BenchFigures;
    const Runs marks = measure(
        runs, [&] { window.command(Command::MarkAllPrinted)->trigger(); }, unmark);
    const Runs floor = measure(
        runs,
        [&] {
            // The floor uses the raw handle of the command's own connection, so both write the
            // same database.
            sqlite3 *bare = db.handle();
            // begin immediate takes the write lock at once, and all the updates share one commit.
            BareSqlite::exec(bare, "begin immediate");
            // Prepared once for each run; reset before each new bind lets the same statement be
            // stepped again for the next iid.
            BareSqlite::Statement update(bare, "update tb_ddb set sfdy= ?1 where iid= ?2");
            for (const qint64 iid : iids) {
                update.reset();
                update.bind(1, 1LL);
                update.bind(2, static_cast<long long>(iid));
                update.step();
            }
            BareSqlite::exec(bare, "commit");
        },
        unmark);
    std::printf("全部标注为已打印: %d listed rows of %d\n", listed, rows);
    compare("command, question to list shown again", marks,
            "one prepared UPDATE reused per row, one transaction", floor, 1.5);

    // Half printed: every third merge group printed, some groups half printed.
    {
        Query half(db);
        // For example, hbxh 14 holding iids 5 and 6 marks only iid 6, which leaves that group half
        // printed.
        half.setSql(QStringLiteral("update tb_ddb set sfdy= 1 where hbxh % 7= 0 and iid % 2= 0"));
        half.exec();
    }
    // Widens the list to 730 days, the range that both the command and its floor cover.
    page->dateFromBox()->setText(lastDay.addDays(-730).toString(QStringLiteral("yyyy-MM-dd")));
    window.refreshOrders();
    const Runs halfPrinted = measure(
        runs, [&] { window.command(Command::ShowHalfPrintedGroups)->trigger(); },
        [&] { window.refreshOrders(); });
    // from starts at 00:00:00 and to ends at 23:59:59, so every row of both end days falls between
    // them.
    const std::string from =
        lastDay.addDays(-730).toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toStdString();
    const std::string to = lastDay.toString(QStringLiteral("yyyy-MM-dd 23:59:59")).toStdString();
    size_t floorRows = 0;
    const Runs halfFloor = measure(runs, [&] {
        sqlite3 *bare = db.handle();
        // A group is kept when min(sfdy) differs from max(sfdy); sfdy values 0 and 1 give 0 and 1,
        // so both kinds are present. The dates bound both the groups and the rows.
        BareSqlite::Statement query(
            bare, "select * from tb_ddb where hbxh in (select hbxh from tb_ddb where sjcjrq "
                  "between ?1 and ?2 group by hbxh having min(sfdy) <> max(sfdy)) and sjcjrq "
                  "between ?1 and ?2 order by hbxh, iid");
        query.bind(1, from);
        query.bind(2, to);
        BareSqlite::Cells cells;
        // The row count is kept so it can be printed beside the command's own rowCount.
        floorRows = BareSqlite::readAll(query, cells);
    });
    std::printf("同时有已打印,未打印的列表 over %d rows: %d rows listed (floor read %zu)\n", rows,
                orders->rowCount(), floorRows);
    compare("command to list painted", halfPrinted,
            "bare query of the half-printed groups, every cell read", halfFloor);
    Prompter::install(nullptr);
    return 0;
}
