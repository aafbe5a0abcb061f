/*
 * Fills tb_ddb with reproducible synthetic orders for the benchmarks, inside one transaction.
 * fillOrders draws a buyer, a day and a group size for each merge group from a fixed-seed
 * generator and binds each row on one prepared insert. It then stores the last merge number in
 * tb_qsxhb before committing.
 */
#pragma once

// The synthetic order table of the main-window and order-list benchmarks.

#include <QDate>
#include <QRandomGenerator>
#include <QString>

#include "connection.h"
#include "query.h"
#include "transaction.h"

// Orders of 20,000 buyers over 400 capture days, two to three rows per merge group.
inline void fillOrders(const Connection &db, int rows, const QDate &lastDay)
{
    static const char *const couriers[] = {"申通E物流", "圆通速递", "中通速递", "韵达快运", "EMS"};
    static const char *const provinces[] = {"浙江省", "广东省", "江苏省", "上海", "北京"};
    static const char *const statuses[] = {"买家已付款，等待卖家发货", "卖家已发货，等待买家确认",
                                           "交易成功", "交易关闭", "退款中的订单"};
    // A fixed seed makes every run produce the same table.
    QRandomGenerator random(20110528);
    Transaction transaction(db);
    Query insert(db);
    insert.setSql(QStringLiteral(
        "insert into tb_ddb (ddh,tbyhm,sjcjrq,hbxh,kdmc,sfsf,sfrxm,sfrdz,cpmc,gmsl,xsdj,hjje,"
        "kdfy,ddzt,sffk,sfdy) values (:ddh,:tbyhm,:sjcjrq,:hbxh,:kdmc,:sfsf,:sfrxm,:sfrdz,:cpmc,"
        ":gmsl,:xsdj,:hjje,:kdfy,:ddzt,:sffk,:sfdy)"));
    int merge = 0;
    // row advances only in the inner loop, which also stops at rows, so the last group can be cut
    // short: with rows = 5 and two groups of three, the second group gets two rows.
    for (int row = 0; row < rows;) {
        ++merge;
        const QString buyer = QStringLiteral("买家%1").arg(random.bounded(20000));
        const QDate day = lastDay.addDays(-random.bounded(400));
        const int items = 2 + random.bounded(2);
        for (int item = 0; item < items && row < rows; ++item, ++row) {
            // Order numbers are unique per row; for example, row 7 gives 10000000000007.
            insert.bindText(QStringLiteral("ddh"), QString::number(10000000000000LL + row));
            insert.bindText(QStringLiteral("tbyhm"), buyer);
            insert.bindDate(QStringLiteral("sjcjrq"), day);
            insert.bindInteger(QStringLiteral("hbxh"), merge);
            insert.bindText(QStringLiteral("kdmc"), QString::fromUtf8(couriers[row % 5]));
            // Province, receiver and status depend on merge, so all rows of a group share them,
            // while courier and product vary by row.
            insert.bindText(QStringLiteral("sfsf"), QString::fromUtf8(provinces[merge % 5]));
            insert.bindText(QStringLiteral("sfrxm"), QStringLiteral("收货人%1").arg(merge));
            insert.bindText(QStringLiteral("sfrdz"),
                            QStringLiteral("某某区某某路%1号 某某小区%2幢").arg(row, merge % 97));
            insert.bindText(QStringLiteral("cpmc"), QStringLiteral("商品%1").arg(row % 300));
            insert.bindNumber(QStringLiteral("gmsl"), 1 + row % 3);
            insert.bindCurrency(QStringLiteral("xsdj"), 19.9 + row % 50);
            // hjje is unit price times quantity: row 4 gives 23.9 × 2 = 47.8.
            insert.bindCurrency(QStringLiteral("hjje"), (19.9 + row % 50) * (1 + row % 3));
            insert.bindCurrency(QStringLiteral("kdfy"), 8 + row % 5);
            insert.bindText(QStringLiteral("ddzt"), QString::fromUtf8(statuses[merge % 5]));
            insert.bindText(QStringLiteral("sffk"), QStringLiteral("是"));
            insert.bindBool(QStringLiteral("sfdy"), merge % 3 == 0);
            insert.exec();
        }
    }
    Query counter(db);
    counter.setSql(QStringLiteral("update tb_qsxhb set qsxh= :qsxh"));
    // Stores the last group number used; when rows is zero it stays 0.
    counter.bindInteger(QStringLiteral("qsxh"), merge);
    counter.exec();
    transaction.commit();
}
