#include "waybilltemplates.h"

QStringList WaybillTemplate::extraColumns() const
{
    QStringList columns;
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
    const auto row = [](Command print, Command batch, Command edit, Command batchEdit,
                        const char *file, const char *courier, X extras, bool remark = false) {
        return WaybillTemplate{
            print,  batch, edit, batchEdit, QString::fromLatin1(file), QString::fromUtf8(courier),
            extras, remark};
    };
    static const QList<WaybillTemplate> templates = {
        row(N20, N17, N13, N57, "st.rmf", "申通E物流", X::None, true),
        row(N21, N18, N45, N58, "sf.rmf", "顺丰速运", X::City),
        row(N22, N23, N46, N59, "ytkd.rmf", "一统快递", X::Signature),
        row(N26, N27, N47, N60, "ttkd.rmf", "天天快递", X::Signature),
        row(N28, N29, N48, N61, "yzbgkd.rmf", "邮政包裹快递", X::Postcodes),
        row(N30, N31, N49, N62, "ydkd.rmf", "韵达快运", X::Postcodes),
        row(UPS1, UPS2, UPS3, UPS4, "ups.rmf", "UPS快递", X::Postcodes),
        row(N32, N33, N52, N63, "sttbb.rmf", "申通E物流", X::Postcodes),
        row(N091, N092, N093, N094, "htkd09.rmf", "汇通快运", X::Postcodes),
        row(N10031, N10032, N10033, N10034, "ytkd1003.rmf", "圆通速递", X::Postcodes),
        row(N34, N35, N53, N64, "sfds.rmf", "顺丰速运", X::Postcodes),
        row(N101, N36, N106, N109, "ydkd10.rmf", "韵达快运", X::Postcodes),
        row(N102, N103, N107, N1010, "yt10.rmf", "圆通速递", X::Postcodes),
        row(N38, N39, N54, N65, "zt09.rmf", "中通速递", X::Postcodes),
        row(N40, N42, N55, N66, "zjs10.rmf", "宅急送", X::Postcodes),
        row(N43, N44, N56, N67, "zjsds10.rmf", "宅急送", X::Postcodes),
        row(N104, N105, N108, N1011, "tt10.rmf", "天天快递", X::Postcodes),
        row(EMS1, EMS2, EMS3, EMS4, "ems.rmf", "EMS", X::Postcodes),
        row(CCES1, CCES2, CCES3, CCES4, "cces.rmf", "CCES", X::Postcodes),
    };
    return templates;
}

const WaybillTemplate *forCommand(Command command)
{
    for (const WaybillTemplate &t : all()) {
        if (t.print == command || t.batch == command || t.edit == command || t.batchEdit == command)
            return &t;
    }
    return nullptr;
}

} // namespace WaybillTemplates
