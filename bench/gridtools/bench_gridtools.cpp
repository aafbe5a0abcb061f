// Times the grid tools on a long order list: a bare insert of the rows in one transaction (the
// floor), the batch copy of group statistics, the grouping query, an xlsx export and a
// condition filter.
//   bench_gridtools [rows]   (default 100000)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

#include <sqlite3.h>

#include "batchcopy.h"
#include "conditionfilter.h"
#include "connection.h"
#include "datagrid.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "gridcolumns.h"
#include "gridexport.h"
#include "groupgrid.h"
#include "query.h"
#include "sqlvalue.h"
#include "transaction.h"

namespace {

const char *schema = "(iid INTEGER PRIMARY KEY AUTOINCREMENT, ddh TEXT, tbyhm TEXT, kdmc TEXT, "
                     "shdz TEXT, kdfy CURRENCY REAL, gmsl INTEGER, xdsj DATETIME TEXT)";

void fill(const Connection &db, int rows)
{
    sqlite3_exec(db.handle(), QByteArray(QByteArray("create table tb_dd ") + schema).constData(),
                 nullptr, nullptr, nullptr);
    const QString couriers[] = {QStringLiteral("申通"), QStringLiteral("圆通"),
                                QStringLiteral("韵达"), QStringLiteral("中通")};
    Transaction transaction(db);
    for (int i = 0; i < rows; ++i) {
        Query insert(db);
        insert.setSql(QStringLiteral("insert into tb_dd (ddh, tbyhm, kdmc, shdz, kdfy, gmsl, xdsj) "
                                     "values (:a, :b, :c, :d, :e, :f, :g)"));
        insert.bindText(QStringLiteral("a"),
                        QStringLiteral("2012%1").arg(i, 10, 10, QLatin1Char('0')));
        insert.bindText(QStringLiteral("b"), QStringLiteral("买家%1").arg(i % 5000));
        insert.bindText(QStringLiteral("c"), couriers[i % 4]);
        insert.bindText(QStringLiteral("d"), QStringLiteral("浙江省杭州市西湖区文三路%1号").arg(i));
        insert.bindCurrency(QStringLiteral("e"), 5 + (i % 100) * 0.25);
        insert.bindInteger(QStringLiteral("f"), i % 7);
        insert.bindDateTime(QStringLiteral("g"),
                            QDateTime(QDate(2012, 5, 1).addDays(i % 60), QTime(0, 0)));
        insert.exec();
    }
    transaction.commit();
}

double ms(QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("orders.db"));
    Connection db = Connection::openOrCreate(path);
    fill(db, rows);

    DataSet set;
    set.setDatabase(db);
    set.setSql(QStringLiteral("select ddh, tbyhm, kdmc, shdz, kdfy, gmsl, xdsj from tb_dd"));
    QElapsedTimer timer;
    timer.start();
    set.open();
    std::printf("open %d rows: %.0f ms\n", set.rowCount(), ms(timer));
    DataSetModel model(&set);
    DataGrid grid;
    grid.setModel(&model);

    // The floor: the same rows inserted bare into a fresh table in one transaction.
    const QString scratchPath = QDir(dir.path()).filePath(QStringLiteral("tmpgrp.mdb"));
    Connection scratch = Connection::openOrCreate(scratchPath);
    sqlite3_exec(scratch.handle(),
                 QByteArray(QByteArray("create table floor ") + schema).constData(), nullptr,
                 nullptr, nullptr);
    timer.restart();
    {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(scratch.handle(),
                           "insert into floor (ddh, tbyhm, kdmc, shdz, kdfy, gmsl, xdsj) values "
                           "(?, ?, ?, ?, ?, ?, ?)",
                           -1, &statement, nullptr);
        sqlite3_exec(scratch.handle(), "begin", nullptr, nullptr, nullptr);
        for (int row = 0; row < set.rowCount(); ++row) {
            for (int f = 0; f < 7; ++f) {
                const QVariant stored = SqlValue::forKind(set.fieldKind(f), set.value(row, f));
                const QByteArray text = stored.toString().toUtf8();
                sqlite3_bind_text(statement, f + 1, text.constData(), int(text.size()),
                                  SQLITE_TRANSIENT);
            }
            sqlite3_step(statement);
            sqlite3_reset(statement);
        }
        sqlite3_exec(scratch.handle(), "commit", nullptr, nullptr, nullptr);
        sqlite3_finalize(statement);
    }
    const double floor = ms(timer);
    std::printf("bare insert (floor): %.0f ms\n", floor);

    timer.restart();
    BatchCopy::copy(set, scratch, QStringLiteral("grp"));
    const double copy = ms(timer);
    std::printf("batch copy: %.0f ms (%.2fx the floor)\n", copy, copy / floor);

    timer.restart();
    DataSet grouped;
    grouped.setDatabase(scratch);
    grouped.setSql(
        GroupStatistics::statement({{QStringLiteral("kdmc"), QStringLiteral("快递"), 80}},
                                   {{QStringLiteral("kdfy"), QStringLiteral("快递费"), 80}}));
    grouped.open();
    std::printf("grouping query: %.0f ms, %d groups\n", ms(timer), grouped.rowCount());

    timer.restart();
    GridExport::write(set, GridColumns::of(grid),
                      QDir(dir.path()).filePath(QStringLiteral("out.xlsx")),
                      GridExport::Format::Xlsx);
    std::printf("xlsx export: %.0f ms\n", ms(timer));

    timer.restart();
    set.setFilter(ConditionFilter::parse(set, {QStringLiteral("kdmc like '%申%'"),
                                               QStringLiteral("and kdfy > '20'"),
                                               QStringLiteral("or shdz like '%99%'")}));
    std::printf("filter: %.0f ms, %d rows left\n", ms(timer), set.rowCount());
    return 0;
}
