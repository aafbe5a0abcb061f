// The statistics and queries of order management on the 100,000-row benchmark shop (a third
// of its rows shipped, with colours and sizes), each beside the floor of its statement: the
// same statement stepped through by a bare SQLite loop. Then a Taobao export file of 5,000
// rows read, staged and copied into the orders, beside a bare insert of 5,000 rows in one
// transaction. Each step runs five times; first, median and worst times are printed.
//
// Usage: bench_ordertools [rows]

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "benchorders.h"
#include "clock.h"
#include "combinedquery.h"
#include "dataset.h"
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

Times timed(const std::function<void()> &before, const std::function<void()> &work)
{
    std::vector<double> ms;
    for (int run = 0; run < Runs; ++run) {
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

QByteArray taobaoFile(int rows)
{
    QString text;
    for (int c = 1; c <= 25; ++c)
        text += QStringLiteral("列%1,").arg(c);
    text += QLatin1Char('\n');
    for (int r = 0; r < rows; ++r) {
        text += QStringLiteral(
                    "=\"%1\",买家%2,,39.80,8,0,39.80,0,39.80,0,买家已付款，等待卖家发货,"
                    "\"请尽快, 谢谢\",收货人%2,浙江省 杭州市 西湖区 某路%3号,快递,'0571-8888%3,"
                    "'1380013%4,2011-05-20 10:00:00,2011-05-20 10:11:12,连衣裙%5,1,No:YT%1,"
                    "圆通,,2\n")
                    .arg(900000000000000000LL + r)
                    .arg(r % 3000)
                    .arg(r % 10000, 4, 10, QLatin1Char('0'))
                    .arg(r % 10000, 4, 10, QLatin1Char('0'))
                    .arg(r % 300);
    }
    return text.toUtf8();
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

    // A 5,000-row export file read, staged and copied.
    {
        const int fileRows = 5000;
        const QString path = folder.filePath(QStringLiteral("orders.csv"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(taobaoFile(fileRows)) < 0)
            return 1;
        file.close();
        ImportStore store(db);
        const auto removeImported = [&] {
            exec(db, QStringLiteral("delete from tb_ddb where ddh like '9000%'"));
            store.clearStaging();
        };
        const Times staging = timed(removeImported, [&] {
            const Spreadsheet sheet = Spreadsheet::read(path);
            const ImportReading reading =
                ImportMapping::read(sheet, Marketplace::Taobao, QStringLiteral("店"), today, path);
            store.stage(reading.rows, Marketplace::Taobao);
        });
        const Times copy = timed(
            [&] {
                removeImported();
                const Spreadsheet sheet = Spreadsheet::read(path);
                store.stage(ImportMapping::read(sheet, Marketplace::Taobao, QStringLiteral("店"),
                                                today, path)
                                .rows,
                            Marketplace::Taobao);
            },
            [&] { store.copyToOrders(); });
        const Times bare = timed(removeImported, [&] {
            sqlite3_exec(handle, "begin immediate", nullptr, nullptr, nullptr);
            sqlite3_stmt *insert = nullptr;
            sqlite3_prepare_v2(handle,
                               "insert into tb_ddexcelb(ddh,tbyhm,cpmc,sjcjrq) values(?,?,?,?)", -1,
                               &insert, nullptr);
            for (int r = 0; r < fileRows; ++r) {
                const QByteArray number = QByteArray::number(900000000000000000LL + r);
                sqlite3_bind_text(insert, 1, number.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 2, "买家", -1, SQLITE_STATIC);
                sqlite3_bind_text(insert, 3, "连衣裙", -1, SQLITE_STATIC);
                sqlite3_bind_text(insert, 4, "2011-05-28 00:00:00", -1, SQLITE_STATIC);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
            sqlite3_finalize(insert);
            sqlite3_exec(handle, "commit", nullptr, nullptr, nullptr);
        });
        print("read and stage a 5,000-row file", staging, bare, fileRows);
        print("copy 5,000 staged rows", copy, bare, fileRows);
    }
    return 0;
}
