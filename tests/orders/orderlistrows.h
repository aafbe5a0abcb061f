#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

#include "connection.h"
#include "dataset.h"
#include "orderrows.h"

// Fourteen order rows over three capture days, written in this order so that row n gets iid n:
//
//  iid buyer       day  hbxh courier province shop printed paid shipped state
//   1  amy         D1   1    圆通    浙江省   店A  no      是
//   2  amy         D1   1    中通    浙江省   店A  yes     是
//   3  amy         D2   2    圆通    广东省   店B  yes     是   是      refund
//   4  bob         D1   3    中通    广东省   店B  yes     是
//   5  bob         D1   3    圆通    广东省   店B  no      是           refund
//   6  O'Brien_%   D2   4    圆通    浙江省   店A  no      否
//   7  O'Brien_%   D2   4    圆通    浙江省   店A  no      否           held
//   8  OXBrienX%   D2   5    中通    浙江省   店A  no      是           (matches the name as a LIKE
//   pattern) 9  O'Brien_%x  D2   6    中通    浙江省   店B  no      是           (matches the name
//   as a LIKE pattern)
//  10  cat         D2   7    中通    广东省   店B  yes     是           closed trade
//  11  cat         D2   7    中通    广东省   店B  no      是           exchange
//  12  dan         D0   8    圆通    浙江省   店A  no      是           (a day before D1)
//  13  eve         D2   0    圆通    广东省   店A  no      是           (not yet numbered)
//  14  fay         D2   0    中通    广东省   店B  no      是           (not yet numbered)
//
// Products: 毛衣 on rows 1, 3, 4, 6, 8, 12; 围巾 on 2, 7, 10; 帽子 on 5; 手套 on 9, 11, 13, 14.
namespace OrderListRows {

inline const QDate today(2013, 5, 28);
inline const QDate D0 = today.addDays(-2);
inline const QDate D1 = today.addDays(-1);
inline const QDate D2 = today;

inline QString day(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// Writes the rows; returns their iids (1 to 14 in a new database).
inline QList<qint64> write(const Connection &db)
{
    struct Row {
        const char *buyer;
        QDate day;
        int hbxh;
        const char *courier;
        const char *province;
        const char *shop;
        bool printed;
        const char *paid;
        const char *product;
        QVariantMap more;
    };
    const QString yes = QStringLiteral("是");
    const QList<Row> rows = {
        {"amy", D1, 1, "圆通", "浙江省", "店A", false, "是", "毛衣", {}},
        {"amy", D1, 1, "中通", "浙江省", "店A", true, "是", "围巾", {}},
        {"amy",
         D2,
         2,
         "圆通",
         "广东省",
         "店B",
         true,
         "是",
         "毛衣",
         {{"sffh", yes}, {"sfthth", yes}}},
        {"bob", D1, 3, "中通", "广东省", "店B", true, "是", "毛衣", {}},
        {"bob", D1, 3, "圆通", "广东省", "店B", false, "是", "帽子", {{"sfthth", yes}}},
        {"O'Brien_%", D2, 4, "圆通", "浙江省", "店A", false, "否", "毛衣", {}},
        {"O'Brien_%", D2, 4, "圆通", "浙江省", "店A", false, "否", "围巾", {{"sfth", 1}}},
        {"OXBrienX%", D2, 5, "中通", "浙江省", "店A", false, "是", "毛衣", {}},
        {"O'Brien_%x", D2, 6, "中通", "浙江省", "店B", false, "是", "手套", {}},
        {"cat",
         D2,
         7,
         "中通",
         "广东省",
         "店B",
         true,
         "是",
         "围巾",
         {{"ddzt", QStringLiteral("交易关闭")}}},
        {"cat", D2, 7, "中通", "广东省", "店B", false, "是", "手套", {{"sfhf", yes}}},
        {"dan", D0, 8, "圆通", "浙江省", "店A", false, "是", "毛衣", {}},
        {"eve", D2, 0, "圆通", "广东省", "店A", false, "是", "手套", {}},
        {"fay", D2, 0, "中通", "广东省", "店B", false, "是", "手套", {}},
    };
    QList<qint64> iids;
    for (const Row &row : rows) {
        QVariantMap fields = row.more;
        fields.insert(QStringLiteral("kdmc"), QString::fromUtf8(row.courier));
        fields.insert(QStringLiteral("sfsf"), QString::fromUtf8(row.province));
        fields.insert(QStringLiteral("mcdp"), QString::fromUtf8(row.shop));
        fields.insert(QStringLiteral("sfdy"), row.printed ? 1 : 0);
        fields.insert(QStringLiteral("sffk"), QString::fromUtf8(row.paid));
        fields.insert(QStringLiteral("cpmc"), QString::fromUtf8(row.product));
        iids << OrderRows::insertOrder(db, QString::fromUtf8(row.buyer), row.day, row.hbxh, fields);
    }
    // The merge-number counter stands at the highest number given.
    OrderRows::exec(db, QStringLiteral("update tb_qsxhb set qsxh= 8"));
    return iids;
}

inline QList<qint64> iidsOf(const DataSet &list)
{
    QList<qint64> iids;
    for (int row = 0; list.isOpen() && row < list.rowCount(); ++row)
        iids << list.value(row, QStringLiteral("iid")).toLongLong();
    return iids;
}

} // namespace OrderListRows
