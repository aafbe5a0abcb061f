// A batch waybill job of 1,000 ticked merge groups of three rows each in an order database of
// 100,000 rows: the job's collect and refill of the staging tables (ticks walked in the list,
// batch numbers, one staging row per group with its goods and attribute texts), timed from
// the command until tb_fhzb holds its rows, beside the floor: the 1,000 staging rows inserted
// bare in one transaction plus one read of their groups' goods rows. The preview that follows
// is the report engine's and is left out.
//
// Usage: bench_waybills [rows] [groups]   (offscreen unless QT_QPA_PLATFORM is set)

#include <algorithm>
#include <cstdio>
#include <functional>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "clock.h"
#include "dataset.h"
#include "dbhouse.h"
#include "formmain.h"
#include "global.h"
#include "intervals.h"
#include "orderdatabase.h"
#include "orderlistcontroller.h"
#include "printbench.h"
#include "query.h"
#include "sqlstatement.h"
#include "sqlvalue.h"
#include "transaction.h"
#include "waybillprinting.h"
#include "waybilltemplates.h"

using namespace PrintBench;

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
    const int groups = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;
    const int groupStep = std::max(1, rows / 3 / groups);

    createOrderDatabase(orderDatabasePath(folder.path()));
    Intervals::current().startupOneShot = 3600000;
    TGlobal global(TGlobal::Program::Main);
    TGlobal::setInstance(&global);
    Tdbhouse dbhouse;
    TFormmain window(dbhouse, global);
    OrderListController controller(window, dbhouse);
    WaybillPrinting *printing = WaybillPrinting::install(window);
    if (!window.FormCreate())
        return 1;
    const Connection db = dbhouse.database();
    fillOrders(db, rows, groupStep, groups);
    exec(db, QStringLiteral("insert into tb_fhrxxb (tbyhm,jjr,jjrdz,dh,sjhm,jbr,dwmc,yzbm,brqm,"
                            "fhrsq) values ('店A','张寄件','杭州市文三路1号','0571-88880000',"
                            "'13900000001','李经办','杭州衣衣','310000','易碎','杭州'),('店B',"
                            "'赵寄件','宁波市中山路2号','0574-1','13900000002','钱经办','宁波',"
                            "'315000','轻放','宁波')"));
    exec(db, QStringLiteral("analyze"));

    // The order list holds every row, as after a query over the whole range.
    DataSet *list = dbhouse.qalldd();
    list->close();
    list->setSql(QStringLiteral("select * from tb_ddb order by hbxh, iid"));
    list->open();

    const WaybillTemplate &ems = *WaybillTemplates::forCommand(Command::EMS2);
    const double job = best([&] { printing->stageBatch(ems); });
    Query count(db);
    count.setSql(QStringLiteral("select count(*) from tb_fhzb"));
    count.exec();
    const int staged = count.next() ? count.value(0).toInt() : 0;

    // The floor: the same rows, every column as the job wrote them, inserted bare in one
    // transaction, and the goods of their groups read once.
    QList<QList<QVariant>> rowsWritten;
    QStringList columns;
    {
        Query written(db);
        written.setSql(QStringLiteral("select * from tb_fhzb order by iid"));
        written.exec();
        columns = written.fieldNames();
        columns.removeAll(QStringLiteral("iid"));
        while (written.next()) {
            QList<QVariant> row;
            for (const QString &column : columns)
                row << written.value(column);
            rowsWritten << row;
        }
    }
    QStringList placeholders;
    for (const QString &column : columns)
        placeholders << QLatin1Char(':') + column;
    const QString insertSql =
        QStringLiteral("insert into tb_fhzb (%1) values (%2)")
            .arg(columns.join(QLatin1Char(',')), placeholders.join(QLatin1Char(',')));
    const QString goods = QStringLiteral(
        "select d.cpmc,d.ddh,d.gmsl,d.kdfy,d.cm,d.ys,d.hh,d.bz from tb_hbxhb h join tb_ddb d on "
        "d.hbxh = h.hbxh order by h.iid, d.iid");
    const double floor = best([&] {
        exec(db, QStringLiteral("delete from tb_fhzb"));
        Transaction transaction(db);
        SqlStatement insert(db, insertSql, SqlStatement::Use::Reused);
        for (const QList<QVariant> &row : rowsWritten) {
            insert.reset();
            for (qsizetype c = 0; c < columns.size(); ++c)
                insert.bind(columns.at(c), row.at(c));
            insert.step();
        }
        transaction.commit();
        SqlStatement read(db, goods);
        int count = 0;
        while (read.step())
            count += read.columnValue(0).toString().size() > 0;
        if (count != staged * 3)
            std::fprintf(stderr, "floor read %d goods rows\n", count);
    });

    std::printf("rows %d, ticked groups %d (of three rows), staging rows %d\n", rows, groups,
                staged);
    std::printf("batch collect + refill   %8.1f ms\n", job);
    std::printf("floor (insert + read)    %8.1f ms\n", floor);
    std::printf("ratio                    %8.2f x\n", job / floor);
    TGlobal::setInstance(nullptr);
    return 0;
}
