/*
 * Holds the fixed table of courier templates and the lookup from a menu command to its entry.
 * all() builds the table once, on first use, as a function-local static, so the references and
 * pointers it hands out stay valid for the rest of the program. forCommand() scans that same
 * table. extraColumns() turns a template's Extras level into the staging columns its insert names.
 */
#include "waybilltemplates.h"

QStringList WaybillTemplate::extraColumns() const
{
    QStringList columns;
    // The tests rely on the enumerators' declared order, so each level includes those below it.
    // Signature gives fhrsq and brqm; Postcodes gives all four.
    if (extras >= Extras::City)
        columns << QStringLiteral("fhrsq");
    if (extras >= Extras::Signature)
        columns << QStringLiteral("brqm");
    if (extras >= Extras::Postcodes)
        columns << QStringLiteral("yzbm") << QStringLiteral("fhryzbm");
    return columns;
}

namespace WaybillTemplates {

const QList<WaybillTemplate> &all()
{
    using enum Command;
    using X = WaybillTemplate::Extras;
    // Builds one entry. The file name is read as Latin-1 and the courier text as UTF-8, and the
    // remark flag is off unless it is given.
    const auto row = [](Command print, Command batch, Command edit, Command batchEdit,
                        const char *file, const char *courier, X extras, bool remark = false) {
        return WaybillTemplate{
            print,  batch, edit, batchEdit, QString::fromLatin1(file), QString::fromUtf8(courier),
            extras, remark};
    };
    // Only the first entry reads the remark in single jobs. Several courier texts appear on more
    // than one entry, each with its own file, so the courier text alone does not identify a
    // template.
    static const QList<WaybillTemplate> templates = {
        row(PrintShentongWaybill, BatchPrintShentongWaybills, EditShentongWaybill,
            EditShentongWaybillFromBatchMenu, "st.rmf", "申通E物流", X::None, true),
        row(PrintShunfengWaybill, BatchPrintShunfengWaybills, EditShunfengWaybill,
            EditShunfengWaybillFromBatchMenu, "sf.rmf", "顺丰速运", X::City),
        row(PrintYitongWaybill, BatchPrintYitongWaybills, EditYitongWaybill,
            EditYitongWaybillFromBatchMenu, "ytkd.rmf", "一统快递", X::Signature),
        row(PrintTiantianWaybill, BatchPrintTiantianWaybills, EditTiantianWaybill,
            EditTiantianWaybillFromBatchMenu, "ttkd.rmf", "天天快递", X::Signature),
        row(PrintPostalParcelWaybill, BatchPrintPostalParcelWaybills, EditPostalParcelWaybill,
            EditPostalParcelWaybillFromBatchMenu, "yzbgkd.rmf", "邮政包裹快递", X::Postcodes),
        row(PrintYundaWaybill, BatchPrintYundaWaybills, EditYundaWaybill,
            EditYundaWaybillFromBatchMenu, "ydkd.rmf", "韵达快运", X::Postcodes),
        row(PrintUpsWaybill, BatchPrintUpsWaybills, EditUpsWaybill, EditUpsWaybillFromBatchMenu,
            "ups.rmf", "UPS快递", X::Postcodes),
        row(PrintShentongTaobaoWaybill, BatchPrintShentongTaobaoWaybills, EditShentongTaobaoWaybill,
            EditShentongTaobaoWaybillFromBatchMenu, "sttbb.rmf", "申通E物流", X::Postcodes),
        row(PrintHuitong09Waybill, BatchPrintHuitong09Waybills, EditHuitong09Waybill,
            EditHuitong09WaybillFromBatchMenu, "htkd09.rmf", "汇通快运", X::Postcodes),
        row(PrintYuantong1003Waybill, BatchPrintYuantong1003Waybills, EditYuantong1003Waybill,
            EditYuantong1003WaybillFromBatchMenu, "ytkd1003.rmf", "圆通速递", X::Postcodes),
        row(PrintShunfengCodWaybill, BatchPrintShunfengCodWaybills, EditShunfengCodWaybill,
            EditShunfengCodWaybillFromBatchMenu, "sfds.rmf", "顺丰速运", X::Postcodes),
        row(PrintYunda10Waybill, BatchPrintYunda10Waybills, EditYunda10Waybill,
            EditYunda10WaybillFromBatchMenu, "ydkd10.rmf", "韵达快运", X::Postcodes),
        row(PrintYuantong10Waybill, BatchPrintYuantong10Waybills, EditYuantong10Waybill,
            EditYuantong10WaybillFromBatchMenu, "yt10.rmf", "圆通速递", X::Postcodes),
        row(PrintZhongtongWaybill, BatchPrintZhongtongWaybills, EditZhongtongWaybill,
            EditZhongtongWaybillFromBatchMenu, "zt09.rmf", "中通速递", X::Postcodes),
        row(PrintZhaijisongWaybill, BatchPrintZhaijisongWaybills, EditZhaijisongWaybill,
            EditZhaijisongWaybillFromBatchMenu, "zjs10.rmf", "宅急送", X::Postcodes),
        row(PrintZhaijisongCodWaybill, BatchPrintZhaijisongCodWaybills, EditZhaijisongCodWaybill,
            EditZhaijisongCodWaybillFromBatchMenu, "zjsds10.rmf", "宅急送", X::Postcodes),
        row(PrintTiantian10Waybill, BatchPrintTiantian10Waybills, EditTiantian10Waybill,
            EditTiantian10WaybillFromBatchMenu, "tt10.rmf", "天天快递", X::Postcodes),
        row(PrintEmsWaybill, BatchPrintEmsWaybills, EditEmsWaybill, EditEmsWaybillFromBatchMenu,
            "ems.rmf", "EMS", X::Postcodes),
        row(PrintCcesWaybill, BatchPrintCcesWaybills, EditCcesWaybill, EditCcesWaybillFromBatchMenu,
            "cces.rmf", "CCES", X::Postcodes),
    };
    return templates;
}

const WaybillTemplate *forCommand(Command command)
{
    // A linear scan of the table in menu order. The first entry that holds the command among its
    // four wins, and the returned pointer points into the static table.
    for (const WaybillTemplate &t : all()) {
        if (t.print == command || t.batch == command || t.edit == command || t.batchEdit == command)
            return &t;
    }
    return nullptr;
}

} // namespace WaybillTemplates
