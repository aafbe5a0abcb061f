// The statistics and queries of order management on the 100,000-row benchmark shop (a third
// of its rows shipped, with colours and sizes), each beside the floor of its statement: the
// same statement stepped through by a bare SQLite loop. Then a GBK Taobao export file of
// 100,000 rows read, staged and copied into the orders (merge numbers included), each stage
// beside a floor doing the same work through ICU and bare SQLite (decode, parse, insert; the
// copy's own statements), with the peak memory of the staging (bench_gridtools --paged times the
// import as the window runs it); and a 50 MB file of one line, which is refused. Each step prints
// its first, median and worst time; a floor slower than its path is flagged.
//
// Usage: bench_ordertools [rows] [file rows]

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <malloc.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "benchimport.h"
#include "benchorders.h"
#include "clock.h"
#include "combinedquery.h"
#include "dataset.h"
#include "importfile.h"
#include "importmapping.h"
#include "importstore.h"
#include "orderdatabase.h"
#include "orderstatisticsstore.h"
#include "query.h"
#include "spreadsheet.h"
#include "sqlvalue.h"

namespace {

struct Times {
    double first = 0;
    double median = 0;
    double worst = 0;
};

constexpr int Runs = 5;

Times timed(const std::function<void()> &before, const std::function<void()> &work, int runs = Runs)
{
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        if (before)
            before();
        QElapsedTimer timer;
        timer.start();
        work();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    Times times;
    times.first = ms.front();
    std::sort(ms.begin(), ms.end());
    times.median = ms[ms.size() / 2];
    times.worst = ms.back();
    return times;
}

void print(const char *what, const Times &path, const Times &floor, qint64 rows)
{
    std::printf("%-34s %8lld rows  first %8.1f  median %8.1f  worst %8.1f ms   floor median "
                "%8.1f ms%s\n",
                what, static_cast<long long>(rows), path.first, path.median, path.worst,
                floor.median, path.median > 1000 ? "   OVER 1 s" : "");
}

// A stage beside its floor, both in full, with the ratio of the medians.
void printStage(const char *what, const Times &path, const Times &floor, qint64 rows)
{
    std::printf("%-30s %7lld rows  path first %8.1f median %8.1f worst %8.1f ms | floor first "
                "%8.1f median %8.1f worst %8.1f ms | ratio %5.2f%s\n",
                what, static_cast<long long>(rows), path.first, path.median, path.worst,
                floor.first, floor.median, floor.worst,
                floor.median > 0 ? path.median / floor.median : 0.0,
                floor.median > path.median ? "   WARNING: floor slower than its path" : "");
}

// Peak resident memory since the last reset, and the present one, in kB (/proc/self/status).
qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field)))
                .trimmed()
                .split(' ')
                .first()
                .toLongLong();
    return -1;
}

// Starts a new peak: writing 5 to clear_refs resets VmHWM to the present resident size.
bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// The floor: a statement stepped through, every value touched, nothing kept.
qint64 stepThrough(sqlite3 *db, const QString &sql, const QList<QPair<QString, QVariant>> &params)
{
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    sqlite3_prepare_v2(db, text.constData(), -1, &statement, nullptr);
    std::vector<QByteArray> keep;
    for (const auto &param : params) {
        const int index =
            sqlite3_bind_parameter_index(statement, (QLatin1Char(':') + param.first).toUtf8());
        keep.push_back(param.second.toString().toUtf8());
        sqlite3_bind_text(statement, index, keep.back().constData(), int(keep.back().size()),
                          SQLITE_STATIC);
    }
    const int columns = sqlite3_column_count(statement);
    qint64 rows = 0;
    volatile qint64 touched = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c)
            touched = touched + sqlite3_column_bytes(statement, c);
    }
    sqlite3_finalize(statement);
    return rows;
}

void exec(const Connection &db, const QString &sql)
{
    Query query(db);
    query.setSql(sql);
    query.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const QDate today(2011, 5, 28);
    Clock::setFixed(QDateTime(today, QTime(10, 0)));

    QTemporaryDir folder;
    createOrderDatabase(orderDatabasePath(folder.path()));
    const Connection db = openOrderDatabase(folder.path());
    fillOrders(db, rows, today);
    // Shipped rows with colours and sizes.
    exec(db, QStringLiteral("update tb_ddb set sffh='是', ys=case iid % 4 when 0 then '红' "
                            "when 1 then '蓝' when 2 then '黑' else '白' end, "
                            "cm=case iid % 3 when 0 then 'S' when 1 then 'M' else 'L' end, "
                            "cpxhgg='型号' || (iid % 7), zzk=(iid % 5) where iid % 3 = 0"));
    std::printf("bench_ordertools: %d order rows\n", rows);

    const QDateTime from(today.addDays(-30), QTime(0, 0)), to(today, QTime(0, 0));
    const QString fromText = SqlValue::dateTime(from).toString();
    const QString toText = SqlValue::dateTime(to).toString();
    sqlite3 *handle = db.handle();

    // Shipping statistics, 30 days.
    {
        OrderStatisticsStore store(db);
        int written = 0;
        const Times path = timed({}, [&] {
            written = store.refillShippingStatistics(from, to, QStringLiteral("heading"));
        });
        const Times floor = timed({}, [&] {
            stepThrough(handle,
                        QStringLiteral("select cpmc,cpxhgg,ys,cm,sum(gmsl),sum(hjje),sum(zzk),"
                                       "sum(kdfy) from tb_ddb where sjcjrq>= :rq1 and sjcjrq<= "
                                       ":rq2 and sffh= :sffh group by cpmc,cpxhgg,ys,cm order by "
                                       "cpmc "),
                        {{QStringLiteral("rq1"), fromText},
                         {QStringLiteral("rq2"), toText},
                         {QStringLiteral("sffh"), QStringLiteral("是")}});
        });
        print("shipping statistics, 30 days", path, floor, written);
    }

    // Sales query, 30 days, into its data set.
    {
        DataSet sales(QStringLiteral("qxscx"));
        sales.setDatabase(db);
        const Times path = timed(
            {}, [&] { OrderStatisticsStore::openSales(sales, from, to, QString(), QString()); });
        qint64 found = 0;
        const Times floor = timed({}, [&] {
            found =
                stepThrough(handle,
                            QStringLiteral("select * from tb_ddb where sjcjrq>= :rq1 and "
                                           "sjcjrq<= :rq2 order by hbxh,iid "),
                            {{QStringLiteral("rq1"), fromText}, {QStringLiteral("rq2"), toText}});
        });
        print("sales query, 30 days", path, floor, found);
    }

    // Combined query with its default boxes (90 days).
    {
        DataSet orders(QStringLiteral("qalldd"));
        orders.setDatabase(db);
        CombinedQueryConditions conditions;
        conditions.dateFrom = today.addDays(-90).toString(QStringLiteral("yyyy-MM-dd"));
        conditions.dateTo = today.toString(QStringLiteral("yyyy-MM-dd"));
        const Times path = timed({}, [&] { CombinedQuery::run(conditions, orders); });
        const CombinedQuery::Statement statement = CombinedQuery::build(conditions);
        qint64 found = 0;
        const Times floor = timed({}, [&] {
            found = stepThrough(handle, statement.lines.join(QString()), statement.params);
        });
        print("combined query, defaults", path, floor, found);
    }

    // A GBK Taobao export read, staged and copied, each stage beside its floor.
    {
        const int fileRows = argc > 2 ? QByteArray(argv[2]).toInt() : 100000;
        const int importRuns = 3;
        const QString path = folder.filePath(QStringLiteral("orders.csv"));
        {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(BenchImport::taobaoFile(fileRows)) < 0)
                return 1;
        }
        std::printf("\nimport of a GBK Taobao export: %d rows, %lld bytes, %d runs\n", fileRows,
                    static_cast<long long>(QFileInfo(path).size()), importRuns);
        ImportStore store(db);
        const auto removeImported = [&] {
            exec(db, QStringLiteral("delete from tb_ddb where ddh like '9000%'"));
            store.clearStaging();
        };
        const QString shop = QStringLiteral("店");
        const auto stage = [&] {
            ImportFile::read(db, path, Marketplace::Taobao, shop, today);
        };
        qint64 counter = 0;
        const auto readCounter = [&] {
            Query q(db);
            q.setSql(QStringLiteral("select qsxh from tb_qsxhb"));
            q.exec();
            counter = q.next() ? q.value(0).toLongLong() : 0;
        };

        // Reading alone: rows out of the file and mapped, nothing stored.
        int mapped = 0;
        const Times read = timed(
            {},
            [&] {
                const std::unique_ptr<SheetReader> reader = SheetReader::open(path);
                ImportMapping::RowMapper mapper(Marketplace::Taobao, shop, today);
                SheetRow row;
                ImportRow imported;
                mapped = 0;
                while (reader->next(row))
                    if (row.number > 1 && mapper.map(row.number, row.cells, imported) ==
                                              ImportMapping::RowMapper::Outcome::Staged)
                        ++mapped;
            },
            importRuns);
        const Times readFloor = timed(
            {}, [&] { BenchImport::bareRead(path); }, importRuns);
        printStage("read and map", read, readFloor, mapped);

        const Times staging = timed(removeImported, stage, importRuns);
        const Times stagingFloor = timed(
            removeImported, [&] { BenchImport::bareStage(handle, path); }, importRuns);
        printStage("read and stage", staging, stagingFloor, fileRows);

        const Times copy = timed(
            [&] {
                removeImported();
                stage();
            },
            [&] { store.copyToOrders(); }, importRuns);
        const Times copyFloor = timed(
            [&] {
                removeImported();
                stage();
                readCounter();
            },
            [&] { BenchImport::bareCopy(handle, counter); }, importRuns);
        printStage("copy with merge numbers", copy, copyFloor, fileRows);

        // The same steps as the window runs them, with the window's stall, are timed by
        // bench_gridtools --paged.
        const Times total{staging.first + copy.first, staging.median + copy.median,
                          staging.worst + copy.worst};
        const Times totalFloor{stagingFloor.first + copyFloor.first,
                               stagingFloor.median + copyFloor.median,
                               stagingFloor.worst + copyFloor.worst};
        printStage("read, stage and copy", total, totalFloor, fileRows);
        if (totalFloor.median > 0 && total.median > 3 * totalFloor.median)
            std::printf("    OVER 3x the floor\n");

        // Peak memory of one staging, and of its floor, above the memory before it.
        const auto peak = [&](const char *what, const std::function<void()> &work) {
            removeImported();
            // Memory freed by the runs before goes back to the system first, so that it
            // cannot hide what this run takes.
            malloc_trim(0);
            const qint64 before = statusKb("VmRSS:");
            if (!resetPeak()) {
                std::printf("%-30s peak memory not measured: /proc/self/clear_refs\n", what);
                return;
            }
            work();
            const qint64 high = statusKb("VmHWM:");
            std::printf("%-30s peak %7.1f MB, %7.1f MB above the %7.1f MB before it\n", what,
                        double(high) / 1024, double(high - before) / 1024, double(before) / 1024);
        };
        peak("peak memory, staging", stage);
        peak("peak memory, staging floor", [&] { BenchImport::bareStage(handle, path); });
        removeImported();

        // One line of 50 MB: refused at the line bound, without reading it whole.
        {
            const QString line = folder.filePath(QStringLiteral("line.csv"));
            {
                QFile file(line);
                if (!file.open(QIODevice::WriteOnly))
                    return 1;
                const QByteArray block(1024 * 1024, 'x');
                for (int i = 0; i < 50; ++i)
                    file.write(block);
            }
            QString refusal;
            const Times refused = timed(
                {},
                [&] {
                    try {
                        ImportFile::read(db, line, Marketplace::Taobao, shop, today);
                    } catch (const SpreadsheetLimitError &error) {
                        refusal = error.userText();
                    }
                },
                importRuns);
            std::printf("%-30s first %8.1f median %8.1f worst %8.1f ms  %s\n",
                        "50 MB one-line file refused", refused.first, refused.median, refused.worst,
                        refusal.isEmpty() ? "NOT REFUSED" : "refused");
            peak("peak memory, 50 MB line", [&] {
                try {
                    ImportFile::read(db, line, Marketplace::Taobao, shop, today);
                } catch (const SpreadsheetLimitError &) {
                }
            });
        }
    }
    return 0;
}
