/*
 * Builds a logistics-list page of numbered orders, parses it back into the rows a capture would
 * store, and inserts those rows through SQLite's C API as the floor that capture paths are
 * measured against. pageText writes the text and makePage encodes it. rowsOf cuts and parses the
 * bytes into CapturedRow values. bareInsert binds each row's values by position from rowValues, so
 * rowValues must push exactly one value per name in rowColumns, in the same order.
 */
#pragma once

// The logistics-list page and the bare-insert floor shared by the capture benchmarks.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <sqlite3.h>

#include "capturedrow.h"
#include "connection.h"
#include "gbktext.h"
#include "multiitemparser.h"
#include "sqlstatement.h"
#include "sqlvalue.h"
#include "taobaoparser.h"

namespace CaptureBench {

inline const QString shop = QStringLiteral("基准店铺");

inline QString receiverLine(int i)
{
    // Both %1 markers take i, so order 7's buyer reads buyer7 and its street number is 7.
    return QStringLiteral("收货信息：buyer%1旺旺在线浙江省 杭州市 西湖区 文三路%1号，310000，张三，"
                          "0571-88888888 13900000000买家选择： 快递物流公司： 圆通速递买家留言： "
                          "尽快发货\n")
        .arg(i);
}

// The text of a logistics-list page: every third order has two or three items.
inline QString pageText(int orders, qint64 firstNumber)
{
    QString page =
        QStringLiteral("您好，基准店铺！退出 | 站内信\n订单编号：       买家昵称：\n搜索\n");
    for (int i = 0; i < orders; ++i) {
        // Numbers run on from firstNumber, so a page of 100 orders starting at 30000000000000 ends
        // at 30000000000099; callers step their counter by the order count so the next page's
        // numbers are unused.
        page += QStringLiteral("订单编号：%1 创建时间：2011-05-28 13:45:10\n").arg(firstNumber + i);
        page += QStringLiteral("商品%1\n颜色分类：红色\n尺码：XL\n12.00×2\n商家编码：A%1\n").arg(i);
        page += receiverLine(i);
        // Orders with i % 3 == 1 get one more item and those with i % 3 == 2 get two more, so 100
        // orders split 34, 33 and 33 and carry 34 + 66 + 99 = 199 items.
        if (i % 3 == 1) {
            page += QStringLiteral("商品%1-2\n18.00×1\n").arg(i);
        } else if (i % 3 == 2) {
            page += QStringLiteral("商品%1-2\n20.00×2\n\n商品%1-3\n5.00×3\n\n").arg(i);
        }
        page += QStringLiteral("发货\n");
    }
    page += QStringLiteral("下一页\n");
    return page;
}

inline QByteArray makePage(int orders, qint64 firstNumber)
{
    return Gbk::encode(pageText(orders, firstNumber));
}

// The rows a capture of the page writes, parsed beforehand.
inline QList<CapturedRow> rowsOf(const QByteArray &page)
{
    // Read once, so every row of the page carries the same day.
    const QDate day = QDate::currentDate();
    QList<CapturedRow> rows;
    for (const QByteArray &block : CutOrderBlocks(page)) {
        const OrderBlock parsed = ParseOrderBlock(block, ParseOptions{});
        // A block handed over to the multi-item parser is parsed again as a whole, and each of its
        // rows becomes a row here.
        if (parsed.handOver == MultiItemParser::None) {
            rows << CapturedRow::fromTaobao(parsed.order, shop, day);
        } else {
            for (const ParsedOrder &row : ParseMultiItemOrder(block, parsed.handOver).rows)
                rows << CapturedRow::fromTaobao(row, shop, day);
        }
    }
    return rows;
}

// The columns the floor writes, in the order of rowValues().
inline const char *const rowColumns =
    "ddh,sfxz,qzbz,tbyhm,dysj,kdmc,sfrdz,sfsf,sfrxm,bz,mfbz,ys,cm,cpmc,cpxhgg,sfth,tcmc,sjh,dhhm,"
    "xsdj,ddzt,gmsl,hjje,cjrq,kdps,kdfy,zzk,kddh,sjcjrq,sfdy,mcdp,sffk,sffh,sfthth,sfhf,ssfl,sfck,"
    "cppy,sfsq,sfdq,kdcbfy,ywy,mjfkfs,cpcbj,yzbm,qtsm,dcjrq,mjxz,hh,zrealje,sfgb";

// A row's values for rowColumns: texts, whole numbers and doubles.
inline QVariantList rowValues(const CapturedRow &r)
{
    QVariantList v;
    // Flags go in as int and dates as text from SqlValue::date, and these types decide how
    // bareInsert binds them.
    v << r.ddh << int(r.sfxz);
    for (const QString *text : {&r.qzbz, &r.tbyhm, &r.dysj, &r.kdmc, &r.sfrdz, &r.sfsf, &r.sfrxm,
                                &r.bz, &r.mfbz, &r.ys, &r.cm, &r.cpmc, &r.cpxhgg})
        v << *text;
    v << int(r.sfth) << r.tcmc << r.sjh << r.dhhm << r.xsdj << r.ddzt << r.gmsl << r.hjje << r.cjrq
      << r.kdps << r.kdfy << r.zzk << r.kddh << SqlValue::date(r.sjcjrq).toString() << int(r.sfdy);
    for (const QString *text : {&r.mcdp, &r.sffk, &r.sffh, &r.sfthth, &r.sfhf, &r.ssfl, &r.sfck,
                                &r.cppy, &r.sfsq, &r.sfdq})
        v << *text;
    v << r.kdcbfy << r.ywy << r.mjfkfs << r.cpcbj << r.yzbm << r.qtsm
      << SqlValue::date(r.dcjrq).toString() << r.mjxz << r.hh << r.zrealje << r.sfgb;
    return v;
}

// The floor: one prepared statement, one transaction, no checks.
inline void bareInsert(sqlite3 *handle, const QList<CapturedRow> &rows)
{
    const QByteArray columns(rowColumns);
    QByteArray placeholders = "?";
    // There is one comma fewer than there are columns, so with the leading ? the counts match:
    // three columns have two commas and give ?,?,?.
    for (qsizetype i = 0; i < columns.count(','); ++i)
        placeholders += ",?";
    const QByteArray sql = "insert into tb_ddb(" + columns + ") values(" + placeholders + ")";
    sqlite3_exec(handle, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(handle, sql.constData(), -1, &statement, nullptr);
    for (const CapturedRow &r : rows) {
        const QVariantList values = rowValues(r);
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &value = values.at(i);
            if (value.typeId() == QMetaType::QString) {
                const QByteArray utf8 = value.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed at the
                // end of this branch.
                sqlite3_bind_text(statement, i + 1, utf8.constData(), int(utf8.size()),
                                  SQLITE_TRANSIENT);
            } else if (value.typeId() == QMetaType::Double) {
                sqlite3_bind_double(statement, i + 1, value.toDouble());
            } else {
                sqlite3_bind_int64(statement, i + 1, value.toLongLong());
            }
        }
        if (sqlite3_step(statement) != SQLITE_DONE)
            qFatal("bare insert failed: %s", sqlite3_errmsg(handle));
        // Reset readies the statement for the next row, whose values are all bound again.
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    sqlite3_exec(handle, "commit", nullptr, nullptr, nullptr);
}

inline void bareInsert(const Connection &db, const QList<CapturedRow> &rows)
{
    bareInsert(db.handle(), rows);
}

} // namespace CaptureBench
