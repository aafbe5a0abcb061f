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
#include <QTemporaryDir>
#include <sqlite3.h>

#include "benchfigures.h"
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
    BenchFigures::Runs captureTimes;
    BenchFigures::Runs floorTimes;
    BenchFigures::Runs parseTimes;
    int rowsStored = 0;
    qint64 nextNumber = 30000000000000LL;
    for (int run = 0; run < settings.runs; ++run) {
        // Fresh order numbers for every run, so each capture stores every order.
        const QByteArray capturePage = makePage(settings.orders, nextNumber);
        nextNumber += settings.orders;
        const QList<CapturedRow> floorRows = rowsOf(makePage(settings.orders, nextNumber));
        nextNumber += settings.orders;

        double start = BenchFigures::now();
        rowsOf(capturePage);
        parseTimes.add(BenchFigures::now() - start);

        start = BenchFigures::now();
        const CaptureStore::PageResult result =
            store.capturePage(capturePage, ParseOptions{}, QStringLiteral("基准店铺"));
        captureTimes.add(BenchFigures::now() - start);
        rowsStored = result.rowsStored;

        start = BenchFigures::now();
        bareInsert(db, floorRows);
        floorTimes.add(BenchFigures::now() - start);
    }

    std::printf("capture of %d orders (%d rows) into %d rows, %d runs%s\n", settings.orders,
                rowsStored, settings.existing, settings.runs,
                settings.tempStoreInMemory ? ", temp store in memory" : "");
    BenchFigures::compare("parse + store", captureTimes,
                          "bare SQLite insert of the same rows, one transaction", floorTimes, 2);
    BenchFigures::print("of which parse only", parseTimes);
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
