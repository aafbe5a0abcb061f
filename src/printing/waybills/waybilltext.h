#pragma once

#include <QList>
#include <QString>

// One goods row of a merge group as the waybill texts use it.
struct WaybillGoodsRow {
    QString cpmc;
    QString ddh;
    double gmsl = 0;
    QString kdfy; // the fee as text
    QString cm;
    QString ys;
    QString hh;
    QString bz; // read only by the jobs that print the remark
};

// The goods text, attribute text and fee of one waybill.
struct WaybillContent {
    QString fhnr; // "n:<cpmc>数量:<gmsl>订单号:<ddh>" CR LF per goods row
    QString cmyshh; // "订单<ddh>->货号:..颜色:..尺码:..备注:.." CR per row with any attribute
    QString kdfy; // the fee of the first goods row; empty without goods
};

namespace WaybillText {

// A waybill holds at most this many goods rows.
inline constexpr int maxGoodsRows = 60;

// Builds the texts from the goods rows in their order, the remark counting as a fourth
// attribute when withRemark is set.
WaybillContent build(const QList<WaybillGoodsRow> &rows, bool withRemark);
// A quantity in its shortest decimal form: 2 -> "2", 1.5 -> "1.5".
QString quantity(double value);

} // namespace WaybillText
