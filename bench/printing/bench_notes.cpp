// A batch delivery-note job of 1,000 ticked merge groups of three lines each in an order
// database of 100,000 rows: the job's collect and refill of the note staging tables (ticks
// walked in the list, batch numbers, each group's lines read and written to tb_mxb, its header
// to tb_khb), beside the floor: the same headers and lines inserted bare in one transaction
// plus one read of the lines. The preview that follows is the report engine's and is left out.
//
// Usage: bench_notes [rows] [groups] [style]   (offscreen unless QT_QPA_PLATFORM is set;
// style by template name, jdjtfbz by default)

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
#include "noteprinting.h"
#include "notestyles.h"
#include "orderdatabase.h"
#include "orderlistcontroller.h"
#include "printbench.h"
#include "query.h"
#include "sqlstatement.h"
#include "sqlvalue.h"
#include "transaction.h"
#include "waybillprinting.h"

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
    const QString styleName =
        argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("jdjtfbz");
    const NoteStyle *style = NoteStyle::byName(styleName);
    if (!style) {
        std::fprintf(stderr, "no note style %s\n", qPrintable(styleName));
        return 1;
    }
    const int groupStep = std::max(1, rows / 3 / groups);

    createOrderDatabase(orderDatabasePath(folder.path()));
    Intervals::current().startupOneShot = 3600000;
    TGlobal global(TGlobal::Program::Main);
    TGlobal::setInstance(&global);
    Tdbhouse dbhouse;
    TFormmain window(dbhouse, global);
    OrderListController controller(window, dbhouse);
    NotePrinting *printing = NotePrinting::install(window, WaybillPrinting::install(window));
    if (!window.FormCreate())
        return 1;
    const Connection db = dbhouse.database();
    fillOrders(db, rows, groupStep, groups);
    exec(db, QStringLiteral("insert into tb_fhrxxb (tbyhm,jjr,dh,sjhm,jbr,dwmc,bzsm,strwz) values "
                            "('店A','张寄件','0571-88880000','13900000001','李经办','杭州衣衣',"
                            "'七天无理由','a.example'),('店B','赵寄件','0574-1','13900000002',"
                            "'钱经办','宁波','轻放','b.example')"));
    exec(db, QStringLiteral("analyze"));

    // The order list holds every row, as after a query over the whole range.
    DataSet *list = dbhouse.qalldd();
    list->close();
    list->setSql(QStringLiteral("select * from tb_ddb order by hbxh, iid"));
    list->open();

    const double job = best([&] { printing->stageBatch(*style); });
    const auto rowsOf = [&db](const QString &table, QStringList *columns) {
        Query written(db);
        written.setSql(QStringLiteral("select * from %1 order by rowid").arg(table));
        written.exec();
        *columns = written.fieldNames();
        QList<QList<QVariant>> all;
        while (written.next()) {
            QList<QVariant> row;
            for (const QString &column : std::as_const(*columns))
                row << written.value(column);
            all << row;
        }
        return all;
    };
    QStringList headerColumns;
    QStringList lineColumns;
    const QList<QList<QVariant>> headers = rowsOf(QStringLiteral("tb_khb"), &headerColumns);
    const QList<QList<QVariant>> lines = rowsOf(QStringLiteral("tb_mxb"), &lineColumns);

    // The floor: the same headers and lines, every column as the job wrote them, inserted bare
    // in one transaction, and the lines of the batch's groups read once.
    const auto insertSql = [](const QString &table, const QStringList &columns) {
        QStringList placeholders;
        for (const QString &column : columns)
            placeholders << QLatin1Char(':') + column;
        return QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(table, columns.join(QLatin1Char(',')), placeholders.join(QLatin1Char(',')));
    };
    const QString headerSql = insertSql(QStringLiteral("tb_khb"), headerColumns);
    const QString lineSql = insertSql(QStringLiteral("tb_mxb"), lineColumns);
    const QString read = QStringLiteral(
        "select d.* from tb_hbxhb h join tb_ddb d on d.hbxh = h.hbxh where d.sfth = 0 and "
        "d.sffh = '否' and d.cpmc <> '' order by h.iid, d.ddh");
    const auto insertAll = [&db](const QString &sql, const QStringList &columns,
                                 const QList<QList<QVariant>> &all) {
        SqlStatement insert(db, sql, SqlStatement::Use::Reused);
        for (const QList<QVariant> &row : all) {
            insert.reset();
            for (qsizetype c = 0; c < columns.size(); ++c)
                insert.bind(columns.at(c), row.at(c));
            insert.step();
        }
    };
    const double floor = best([&] {
        exec(db, QStringLiteral("delete from tb_khb"));
        exec(db, QStringLiteral("delete from tb_mxb"));
        Transaction transaction(db);
        SqlStatement lineRead(db, read);
        int count = 0;
        while (lineRead.step())
            count += lineRead.columnValue(0).toLongLong() > 0;
        insertAll(lineSql, lineColumns, lines);
        insertAll(headerSql, headerColumns, headers);
        transaction.commit();
        if (count != int(lines.size()))
            std::fprintf(stderr, "floor read %d lines\n", count);
    });

    std::printf("rows %d, ticked groups %d (of three rows), style %s: notes %d, lines %d\n", rows,
                groups, qPrintable(styleName), int(headers.size()), int(lines.size()));
    std::printf("batch collect + refill   %8.1f ms\n", job);
    std::printf("floor (insert + read)    %8.1f ms\n", floor);
    std::printf("ratio                    %8.2f x\n", job / floor);
    TGlobal::setInstance(nullptr);
    return 0;
}
