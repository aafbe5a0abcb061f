#include "printmenuitems.h"

#include <QStringList>

namespace {

PrintMenuItem item(const char *name, const char *caption, bool hidden = false)
{
    return {QString::fromLatin1(name), QString::fromUtf8(caption), hidden};
}

} // namespace

const QList<WaybillMenuRow> &PrintMenuItems::waybills()
{
    static const QList<WaybillMenuRow> rows = {
        {item("N20", "申通快递单打印"), item("N17", "申通批量打印"), item("N13", "申通快递单编辑"),
         item("N57", "申通编辑")},
        {item("N21", "顺丰快递单打印"), item("N18", "顺丰批量打印"), item("N45", "顺丰快递单编辑"),
         item("N58", "顺丰编辑")},
        {item("N22", "一统快递单打印"), item("N23", "一统快递单批量打印"),
         item("N46", "一统快递单编辑"), item("N59", "一统快递单编辑")},
        {item("N26", "天天快递打印"), item("N27", "天天快递批量打印"), item("N47", "天天快递编辑"),
         item("N60", "天天快递编辑")},
        {item("N28", "邮政包裹快递打印"), item("N29", "邮政包裹快递批量打印"),
         item("N48", "邮政包裹快递编辑"), item("N61", "邮政包裹快递编辑")},
        {item("N30", "韵达快递打印"), item("N31", "韵达快递批量打印"), item("N49", "韵达快递编辑"),
         item("N62", "韵达快递编辑")},
        {item("UPS1", "UPS快递打印"), item("UPS2", "UPS快递批量打印"), item("UPS3", "UPS快递编辑"),
         item("UPS4", "UPS快递编辑")},
        {item("N32", "申通淘宝版快递打印"), item("N33", "申通淘宝版快递批量打印"),
         item("N52", "申通淘宝版快递编辑"), item("N63", "申通淘宝版快递编辑")},
        {item("N091", "汇通09快递打印"), item("N092", "汇通09快递批量打印"),
         item("N093", "汇通09快递编辑"), item("N094", "汇通09快递编辑")},
        {item("N10031", "圆通快递1003打印"), item("N10032", "圆通快递1003批量打印"),
         item("N10033", "圆通快递1003编辑"), item("N10034", "圆通快递1003编辑")},
        {item("N34", "顺丰代收货款打印"), item("N35", "顺丰代收货款批量打印"),
         item("N53", "顺丰代收货款编辑"), item("N64", "顺丰代收货款编辑")},
        {item("N101", "韵达10快递打印"), item("N36", "韵达10快递批量打印"),
         item("N106", "韵达10快递编辑"), item("N109", "韵达10快递编辑")},
        {item("N102", "圆通物流10快递打印"), item("N103", "圆通物流10快递批量打印"),
         item("N107", "圆通物流10快递编辑"), item("N1010", "圆通物流10快递编辑")},
        {item("N38", "中通快递打印"), item("N39", "中通快递批量打印"), item("N54", "中通快递编辑"),
         item("N65", "中通快递编辑")},
        {item("N40", "宅急送快递打印"), item("N42", "宅急送快递批量打印"),
         item("N55", "宅急送快递编辑"), item("N66", "宅急送快递编辑")},
        {item("N43", "宅急送代收货款快递打印"), item("N44", "宅急送代收货款快递批量打印"),
         item("N56", "宅急送代收货款快递编辑"), item("N67", "宅急送代收货款快递编辑")},
        {item("N104", "天天10快递打印"), item("N105", "天天10快递批量打印"),
         item("N108", "天天10快递编辑"), item("N1011", "天天10快递编辑")},
        {item("EMS1", "EMS快递打印"), item("EMS2", "EMS快递批量打印"), item("EMS3", "EMS快递编辑"),
         item("EMS4", "EMS快递编辑")},
        {item("CCES1", "CCES快递打印"), item("CCES2", "CCES快递批量打印"),
         item("CCES3", "CCES快递编辑"), item("CCES4", "CCES快递编辑")},
    };
    return rows;
}

const QList<PrintMenuItem> &PrintMenuItems::notes()
{
    static const QList<PrintMenuItem> items = {
        item("A41", "套餐A4多订单打印"),        item("MenuItem2", "A4多单据有颜色尺码打印"),
        item("MenuItem3", "A4简明多单据打印"),  item("N5", "即打即停总备注单据打印"),
        item("N7", "即打即停明细备注单据打印"), item("N11", "三等分高发货单打印"),
        item("N119", "颜色尺码打印"),           item("MenuItem1", "标准单据打印", true),
    };
    return items;
}

const QList<PrintMenuItem> &PrintMenuItems::batchNotes()
{
    static const QList<PrintMenuItem> items = {
        item("A42", "套餐A4多订单批量打印"),        item("MenuItem8", "A4多单据有颜色尺码批量打印"),
        item("MenuItem9", "A4简明多单据批量打印"),  item("N6", "即打即停总备注单据批量打印"),
        item("N8", "即打即停明细备注单据批量打印"), item("N12", "三等分高发货单批量打印"),
        item("N120", "颜色尺码批量打印"),           item("MenuItem7", "标准单据批量打印", true),
    };
    return items;
}

const QList<PrintMenuItem> &PrintMenuItems::shipping()
{
    static const QList<PrintMenuItem> items = {
        item("N68", "当前订单发货"),
        item("N69", "当前选中订单发货"),
        item("N70", "已发货状态,钩选中的发货", true),
        item("N71", "全部订单发货"),
    };
    return items;
}

QStringList PrintMenuItems::batchWaybillCaptions()
{
    QStringList captions;
    for (const WaybillMenuRow &row : waybills())
        captions << row.batch.caption;
    return captions;
}
