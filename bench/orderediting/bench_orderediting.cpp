// The order commands on an order database of 100,000 rows: "全部标注为已打印" over about
// 20,000 listed rows (row by row in place, in one transaction), beside the floor: a bare
// UPDATE of the same rows in one transaction; and "同时有已打印,未打印的列表" over the whole
// two-year range, timed from the command's start until the list's grid has painted.
//
// Usage: bench_orderediting [rows]   (the window runs offscreen unless QT_QPA_PLATFORM is set)

#include <algorithm>
#include <cstdio>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStringList>
#include <QTemporaryDir>

#include "benchorders.h"
#include "clock.h"
#include "datagrid.h"
#include "dataset.h"
#include "dbhouse.h"
#include "formmain.h"
#include "global.h"
#include "intervals.h"
#include "orderdatabase.h"
#include "orderediting.h"
#include "orderlistcontroller.h"
#include "orderlistpage.h"
#include "prompter.h"
#include "query.h"
#include "sqlstatement.h"
#include "sqlvalue.h"
#include "transaction.h"

namespace {

// Says yes to every question and shows nothing.
class YesPrompter : public Prompter {
public:
    bool ask(const QString &, const QString &) override { return true; }
    void notice(const QString &, const QString &) override {}
    void failure(const QString &text) override
    {
        std::fprintf(stderr, "failure: %s\n", qPrintable(text));
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &, QString *) override
    {
        return {};
    }
    QString folderName(const QString &, const QString &) override { return {}; }
};

// Best of three runs, in milliseconds; prepare runs untimed before each.
double best(const std::function<void()> &prepare, const std::function<void()> &work)
{
    double fastest = 1e12;
    for (int run = 0; run < 3; ++run) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        QApplication::processEvents();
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
    YesPrompter prompter;
    Prompter::install(&prompter);

    createOrderDatabase(orderDatabasePath(folder.path()));
    Intervals::current().startupOneShot = 3600000;
    TGlobal global(TGlobal::Program::Main);
    TGlobal::setInstance(&global);
    Tdbhouse dbhouse;
    TFormmain window(dbhouse, global);
    OrderListController controller(window, dbhouse);
    OrderEditing editing(window, controller, dbhouse);
    if (!window.FormCreate())
        return 1;
    const QDate lastDay = Clock::today();
    fillOrders(dbhouse.database(), rows, lastDay);
    window.showMaximized();
    QApplication::processEvents();

    OrderListPage *page = controller.page();
    DataSet *orders = dbhouse.qalldd();
    // About a fifth of 400 days of rows.
    page->editrq1()->setText(lastDay.addDays(-79).toString(QStringLiteral("yyyy-MM-dd")));
    page->editrq2()->setText(lastDay.toString(QStringLiteral("yyyy-MM-dd")));
    window.BitBtn12Click();
    QApplication::processEvents();
    const int listed = orders->rowCount();
    QStringList iids;
    for (int row = 0; row < listed; ++row)
        iids << orders->value(row, QStringLiteral("iid")).toString();
    const QString inList = iids.join(QLatin1Char(','));
    const Connection db = dbhouse.database();
    auto unmark = [&] {
        Query q(db);
        q.setSql(QStringLiteral("update tb_ddb set sfdy= 0"));
        q.exec();
        orders->reopen();
        QApplication::processEvents();
    };

    const double marks = best(unmark, [&] { window.command(Command::N79)->trigger(); });
    const double floor = best(unmark, [&] {
        Transaction transaction(db);
        Query q(db);
        q.setSql(QStringLiteral("update tb_ddb set sfdy= 1 where iid in (%1)").arg(inList));
        q.exec();
        transaction.commit();
    });
    // For comparison: the same rows written one by one through one prepared statement.
    const double rowByRow = best(unmark, [&] {
        Transaction transaction(db);
        SqlStatement update(db, QStringLiteral("update tb_ddb set sfdy= :sfdy where iid= :iid"),
                            SqlStatement::Use::Reused);
        for (const QString &iid : iids) {
            update.reset();
            update.bind(QStringLiteral("sfdy"), SqlValue::boolean(true));
            update.bind(QStringLiteral("iid"), SqlValue::integer(iid.toLongLong()));
            update.step();
        }
        transaction.commit();
    });
    std::printf("全部标注为已打印: %d listed rows of %d, %.0f ms; floor (bare UPDATE in one "
                "transaction) %.0f ms; ratio %.1f (goal: within 3); one prepared UPDATE per row "
                "%.0f ms\n",
                listed, rows, marks, floor, marks / std::max(floor, 0.001), rowByRow);

    // Half printed: every third merge group printed, some groups half printed.
    {
        Query half(db);
        half.setSql(QStringLiteral("update tb_ddb set sfdy= 1 where hbxh % 7= 0 and iid % 2= 0"));
        half.exec();
    }
    page->editrq1()->setText(lastDay.addDays(-730).toString(QStringLiteral("yyyy-MM-dd")));
    window.BitBtn12Click();
    const double halfPrinted =
        best([&] { window.BitBtn12Click(); }, [&] { window.command(Command::N80)->trigger(); });
    std::printf("同时有已打印,未打印的列表 over %d rows: %d rows listed, %.0f ms\n", rows,
                orders->rowCount(), halfPrinted);
    Prompter::install(nullptr);
    TGlobal::setInstance(nullptr);
    return 0;
}
