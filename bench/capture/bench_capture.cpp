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

#include "capture/capturedrow.h"
#include "capture/capturestore.h"
#include "capture/gbktext.h"
#include "capture/multiitemparser.h"
#include "capture/taobaoparser.h"
#include "core/orderdatabase.h"
#include "platform/data/connection.h"
#include "platform/data/sqlstatement.h"
#include "platform/data/sqlvalue.h"
#include "platform/data/transaction.h"

namespace {

QString receiverLine(int i)
{
    return QStringLiteral("收货信息：buyer%1旺旺在线浙江省 杭州市 西湖区 文三路%1号，310000，张三，"
                          "0571-88888888 13900000000买家选择： 快递物流公司： 圆通速递买家留言： "
                          "尽快发货\n")
        .arg(i);
}

// A page of the logistics list: every third order has two or three items.
QByteArray makePage(int orders, qint64 firstNumber)
{
    QString page =
        QStringLiteral("您好，基准店铺！退出 | 站内信\n订单编号：       买家昵称：\n搜索\n");
    for (int i = 0; i < orders; ++i) {
        page += QStringLiteral("订单编号：%1 创建时间：2011-05-28 13:45:10\n").arg(firstNumber + i);
        page += QStringLiteral("商品%1\n颜色分类：红色\n尺码：XL\n12.00×2\n商家编码：A%1\n").arg(i);
        page += receiverLine(i);
        if (i % 3 == 1) {
            page += QStringLiteral("商品%1-2\n18.00×1\n").arg(i);
        } else if (i % 3 == 2) {
            page += QStringLiteral("商品%1-2\n20.00×2\n\n商品%1-3\n5.00×3\n\n").arg(i);
        }
        page += QStringLiteral("发货\n");
    }
    page += QStringLiteral("下一页\n");
    return Gbk::encode(page);
}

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

// The rows a capture of the page writes, parsed beforehand.
QList<CapturedRow> rowsOf(const QByteArray &page)
{
    const QDate day = QDate::currentDate();
    QList<CapturedRow> rows;
    for (const QByteArray &block : CutOrderBlocks(page)) {
        const OrderBlock parsed = ParseOrderBlock(block, ParseOptions{});
        if (parsed.handOver == MultiItemParser::None) {
            rows << CapturedRow::fromTaobao(parsed.order, QStringLiteral("基准店铺"), day);
        } else {
            for (const ParsedOrder &row : ParseMultiItemOrder(block, parsed.handOver).rows)
                rows << CapturedRow::fromTaobao(row, QStringLiteral("基准店铺"), day);
        }
    }
    return rows;
}

void bindText(sqlite3_stmt *statement, int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The floor: one prepared statement, one transaction, no checks.
void bareInsert(const Connection &db, const QList<CapturedRow> &rows)
{
    sqlite3 *handle = db.handle();
    sqlite3_exec(handle, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(
        handle,
        "insert into tb_ddb(ddh,sfxz,qzbz,tbyhm,dysj,kdmc,sfrdz,sfsf,sfrxm,bz,mfbz,ys,"
        "cm,cpmc,cpxhgg,sfth,tcmc,sjh,dhhm,xsdj,ddzt,gmsl,hjje,cjrq,kdps,kdfy,zzk,kddh,"
        "sjcjrq,sfdy,mcdp,sffk,sffh,sfthth,sfhf,ssfl,sfck,cppy,sfsq,sfdq,kdcbfy,ywy,"
        "mjfkfs,cpcbj,yzbm,qtsm,dcjrq,mjxz,hh,zrealje,sfgb) values(?,?,?,?,?,?,?,?,?,?,"
        "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        -1, &statement, nullptr);
    for (const CapturedRow &r : rows) {
        int i = 0;
        bindText(statement, ++i, r.ddh);
        sqlite3_bind_int(statement, ++i, r.sfxz);
        for (const QString *text : {&r.qzbz, &r.tbyhm, &r.dysj, &r.kdmc, &r.sfrdz, &r.sfsf,
                                    &r.sfrxm, &r.bz, &r.mfbz, &r.ys, &r.cm, &r.cpmc, &r.cpxhgg})
            bindText(statement, ++i, *text);
        sqlite3_bind_int(statement, ++i, r.sfth);
        bindText(statement, ++i, r.tcmc);
        bindText(statement, ++i, r.sjh);
        bindText(statement, ++i, r.dhhm);
        sqlite3_bind_double(statement, ++i, r.xsdj);
        bindText(statement, ++i, r.ddzt);
        sqlite3_bind_double(statement, ++i, r.gmsl);
        sqlite3_bind_double(statement, ++i, r.hjje);
        bindText(statement, ++i, r.cjrq);
        bindText(statement, ++i, r.kdps);
        sqlite3_bind_double(statement, ++i, r.kdfy);
        sqlite3_bind_double(statement, ++i, r.zzk);
        bindText(statement, ++i, r.kddh);
        bindText(statement, ++i, SqlValue::date(r.sjcjrq).toString());
        sqlite3_bind_int(statement, ++i, r.sfdy);
        for (const QString *text : {&r.mcdp, &r.sffk, &r.sffh, &r.sfthth, &r.sfhf, &r.ssfl, &r.sfck,
                                    &r.cppy, &r.sfsq, &r.sfdq})
            bindText(statement, ++i, *text);
        sqlite3_bind_double(statement, ++i, r.kdcbfy);
        bindText(statement, ++i, r.ywy);
        bindText(statement, ++i, r.mjfkfs);
        sqlite3_bind_double(statement, ++i, r.cpcbj);
        bindText(statement, ++i, r.yzbm);
        bindText(statement, ++i, r.qtsm);
        bindText(statement, ++i, SqlValue::date(r.dcjrq).toString());
        bindText(statement, ++i, r.mjxz);
        bindText(statement, ++i, r.hh);
        sqlite3_bind_double(statement, ++i, r.zrealje);
        bindText(statement, ++i, r.sfgb);
        if (sqlite3_step(statement) != SQLITE_DONE)
            qFatal("bare insert failed: %s", sqlite3_errmsg(handle));
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    sqlite3_exec(handle, "commit", nullptr, nullptr, nullptr);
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
