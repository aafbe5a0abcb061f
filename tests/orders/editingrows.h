#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariantMap>

#include "connection.h"
#include "orderrows.h"
#include "query.h"
#include "sqlvalue.h"

// Fifteen order rows for the editing commands, the clock at 2011-05-28 14:30:05 and the list's
// range from T-7 (05-21) to T (05-28). Row n gets iid n:
//
//  iid buyer      day   hbxh printed ticked address  notes
//   1  amy        T     1    no      yes    A1       two buyers on one day (with 3)
//   2  amy        T     1    yes     no     A1       half-printed group 1; phone differs
//   3  bob        T     2    no      yes    B1
//   4  cat        T-1   3    no      no     C1       one buyer over two days (with 5)
//   5  cat        T     4    no      no     C1       closed trade
//   6  dan        T-10  5    no      no     D1       outside the range; shipped
//   7  dan        T-2   5    yes     no     D1       group 5 partly outside; shipped
//   8  eve        T-6   6    yes     no     E1       05-22: kept by the week-old delete
//   9  fay        T-1   7    no      no     F1       a group with two addresses
//  10  fay        T-1   7    no      no     F2
//  11  fay        T-1   7    no      no     F2
//  12  gus        T     0    no      no     G1       not yet numbered; shipped
//  13  王小明     T     8    no      no     北京市海淀区
//  14  O'Brien_%  T     9    no      yes    O1
//  15  hal        T-7   10   no      no     H1       05-21: deleted by the week-old delete; closed
namespace EditingRows {

inline const QDate T(2011, 5, 28);
inline const QDateTime now(T, QTime(14, 30, 5));

inline QString day(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

inline QList<qint64> write(const Connection &db)
{
    struct Row {
        const char *buyer;
        int daysBack;
        int hbxh;
        bool printed;
        bool ticked;
        const char *address;
        QVariantMap more;
    };
    const QString yes = QStringLiteral("是");
    const QString closed = QStringLiteral("交易关闭");
    const QList<Row> rows = {
        {"amy", 0, 1, false, true, "A1", {}},
        {"amy", 0, 1, true, false, "A1", {{"dhhm", QStringLiteral("0571-2")}}},
        {"bob", 0, 2, false, true, "B1", {}},
        {"cat", 1, 3, false, false, "C1", {}},
        {"cat", 0, 4, false, false, "C1", {{"ddzt", closed}}},
        {"dan", 10, 5, false, false, "D1", {{"sffh", yes}}},
        {"dan", 2, 5, true, false, "D1", {{"sffh", yes}}},
        {"eve", 6, 6, true, false, "E1", {}},
        {"fay", 1, 7, false, false, "F1", {{"sfsf", QStringLiteral("浙江省")}}},
        {"fay", 1, 7, false, false, "F2", {{"sfsf", QStringLiteral("江苏省")}}},
        {"fay", 1, 7, false, false, "F2", {{"sfsf", QStringLiteral("江苏省")}}},
        {"gus", 0, 0, false, false, "G1", {{"sffh", yes}}},
        {"王小明", 0, 8, false, false, "北京市海淀区", {}},
        {"O'Brien_%", 0, 9, false, true, "O1", {}},
        {"hal", 7, 10, false, false, "H1", {{"ddzt", closed}}},
    };
    QList<qint64> iids;
    int n = 0;
    for (const Row &row : rows) {
        ++n;
        QVariantMap fields = row.more;
        fields.insert(QStringLiteral("ddh"), QStringLiteral("D%1").arg(n, 2, 10, QLatin1Char('0')));
        fields.insert(QStringLiteral("sfrdz"), QString::fromUtf8(row.address));
        fields.insert(QStringLiteral("sfdy"), row.printed ? 1 : 0);
        fields.insert(QStringLiteral("sfxz"), row.ticked ? 1 : 0);
        fields.insert(QStringLiteral("sffk"), QStringLiteral("是"));
        fields.insert(QStringLiteral("cpmc"), QStringLiteral("毛衣"));
        fields.insert(QStringLiteral("kdmc"), QStringLiteral("圆通速递"));
        fields.insert(QStringLiteral("mcdp"), QStringLiteral("店A"));
        if (!fields.contains(QStringLiteral("ddzt")))
            fields.insert(QStringLiteral("ddzt"), QStringLiteral("买家已付款，等待卖家发货"));
        iids << OrderRows::insertOrder(db, QString::fromUtf8(row.buyer), T.addDays(-row.daysBack),
                                       row.hbxh, fields);
    }
    OrderRows::exec(db, QStringLiteral("update tb_qsxhb set qsxh= 10"));
    return iids;
}

} // namespace EditingRows
