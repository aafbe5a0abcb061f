// Captures a saved logistics-list page of 100 orders (a third of them with two or three items)
// into an order database of 100,000 rows and prints the time of parse + store, beside the
// floor: a bare SQLite insert of the same rows in one transaction, and their ratio.
//
// Usage: bench_capture [orders] [existing rows] [runs] [--temp-store-memory]
// The last option keeps SQLite's temporary files in memory: each order is written inside a
// savepoint, whose journal otherwise goes to a temporary file.

#include <algorithm>
#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <sqlite3.h>

#include "capturebench.h"
#include "capturestore.h"
#include "orderdatabase.h"
#include "sqlstatement.h"
#include "transaction.h"

using namespace CaptureBench;

namespace {

void fillOrders(const Connection &db, int rows)
{
    Transaction transaction(db);
    SqlStatement insert(db,
                        QStringLiteral("insert into tb_ddb(ddh, tbyhm, sfrdz, cpmc, xsdj, gmsl, "
                                       "hjje, sjcjrq, hbxh) values(:ddh, :tbyhm, :sfrdz, :cpmc, "
                                       ":xsdj, :gmsl, :hjje, :sjcjrq, :hbxh)"),
                        SqlStatement::Use::Reused);
    for (int i = 0; i < rows; ++i) {
        insert.reset();
        insert.bind(QStringLiteral("ddh"), QString::number(10000000000000LL + i));
        insert.bind(QStringLiteral("tbyhm"), QStringLiteral("buyer%1").arg(i % 20000));
        insert.bind(QStringLiteral("sfrdz"),
                    QStringLiteral("浙江省 杭州市 西湖区 文三路%1号").arg(i));
        insert.bind(QStringLiteral("cpmc"), QStringLiteral("商品%1").arg(i % 500));
        insert.bind(QStringLiteral("xsdj"), 12.0);
        insert.bind(QStringLiteral("gmsl"), 2.0);
        insert.bind(QStringLiteral("hjje"), 24.0);
        insert.bind(QStringLiteral("sjcjrq"),
                    QStringLiteral("2019-%1-01 00:00:00").arg(1 + i % 12, 2, 10, QLatin1Char('0')));
        insert.bind(QStringLiteral("hbxh"), 1 + i / 3);
        insert.step();
    }
    transaction.commit();
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

struct Settings {
    int orders = 100;
    int existing = 100000;
    int runs = 7;
    bool tempStoreInMemory = false;
};

void measure(const QString &folder, const Settings &settings)
{
    createOrderDatabase(orderDatabasePath(folder));
    Connection db = openOrderDatabase(folder);
    fillOrders(db, settings.existing);
    if (settings.tempStoreInMemory) {
        execSql(db.handle(), QStringLiteral("pragma temp_store=memory"));
    }

    CaptureStore store(db);
    QList<double> captureTimes;
    QList<double> floorTimes;
    QList<double> parseTimes;
    int rowsStored = 0;
    qint64 nextNumber = 30000000000000LL;
    for (int run = 0; run < settings.runs; ++run) {
        // Fresh order numbers for every run, so each capture stores every order.
        const QByteArray capturePage = makePage(settings.orders, nextNumber);
        nextNumber += settings.orders;
        const QList<CapturedRow> floorRows = rowsOf(makePage(settings.orders, nextNumber));
        nextNumber += settings.orders;

        QElapsedTimer timer;
        timer.start();
        rowsOf(capturePage);
        parseTimes << timer.nsecsElapsed() / 1e6;

        timer.restart();
        const CaptureStore::PageResult result =
            store.capturePage(capturePage, ParseOptions{}, QStringLiteral("基准店铺"));
        captureTimes << timer.nsecsElapsed() / 1e6;
        rowsStored = result.rowsStored;

        timer.restart();
        bareInsert(db, floorRows);
        floorTimes << timer.nsecsElapsed() / 1e6;
    }

    const double capture = median(captureTimes);
    const double floor = median(floorTimes);
    std::printf("capture of %d orders (%d rows) into %d rows, median of %d runs%s\n",
                settings.orders, rowsStored, settings.existing, settings.runs,
                settings.tempStoreInMemory ? ", temp store in memory" : "");
    std::printf("  parse + store:        %8.2f ms\n", capture);
    std::printf("  of which parse only:  %8.2f ms\n", median(parseTimes));
    std::printf("  bare SQLite insert:   %8.2f ms\n", floor);
    std::printf("  ratio:                %8.2f (target: at most 2)\n", capture / floor);
    db.close();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    Settings settings;
    settings.tempStoreInMemory = args.removeAll(QStringLiteral("--temp-store-memory")) > 0;
    settings.orders = args.value(1, QStringLiteral("100")).toInt();
    settings.existing = args.value(2, QStringLiteral("100000")).toInt();
    settings.runs = std::max(1, args.value(3, QStringLiteral("7")).toInt());

    QTemporaryDir folder;
    measure(folder.path(), settings);
    return 0;
}
