/*
 * Builds a waybill's goods text, attribute text and fee from goods rows, and writes quantities in
 * their shortest decimal form.
 */
#include "waybilltext.h"

#include <QLocale>

namespace WaybillText {

QString quantity(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

WaybillContent build(const QList<WaybillGoodsRow> &rows, bool withRemark)
{
    WaybillContent content;
    if (!rows.isEmpty())
        content.kdfy = rows.first().kdfy;
    int n = 0;
    for (const WaybillGoodsRow &row : rows) {
        // Numbering starts at 1: a first row with cpmc A, quantity 2 and order 7 gives
        // "1:A数量:2订单号:7" followed by CR LF.
        ++n;
        content.fhnr += QString::number(n) + QLatin1Char(':') + row.cpmc + QStringLiteral("数量:") +
                        quantity(row.gmsl) + QStringLiteral("订单号:") + row.ddh +
                        QStringLiteral("\r\n");
        const bool remark = withRemark && !row.bz.isEmpty();
        // A row with no hh, ys, cm and no asked-for remark adds nothing to the attribute text.
        if (!row.hh.isEmpty() || !row.ys.isEmpty() || !row.cm.isEmpty() || remark) {
            QString part = QStringLiteral("订单") + row.ddh + QStringLiteral("->");
            if (!row.hh.isEmpty())
                part += QStringLiteral("货号:") + row.hh;
            if (!row.ys.isEmpty())
                part += QStringLiteral("颜色:") + row.ys;
            if (!row.cm.isEmpty())
                part += QStringLiteral("尺码:") + row.cm;
            if (remark)
                part += QStringLiteral("备注:") + row.bz;
            content.cmyshh += part + QLatin1Char('\r');
        }
        // Stops after maxGoodsRows rows even when more are passed in.
        if (n == maxGoodsRows)
            break;
    }
    return content;
}

} // namespace WaybillText
