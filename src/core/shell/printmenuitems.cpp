#include "printmenuitems.h"

const QList<WaybillMenuRow> &PrintMenuItems::waybills()
{
    using enum Command;
    static const QList<WaybillMenuRow> rows = {
        {N20, N17, N13, N57},         {N21, N18, N45, N58},
        {N22, N23, N46, N59},         {N26, N27, N47, N60},
        {N28, N29, N48, N61},         {N30, N31, N49, N62},
        {UPS1, UPS2, UPS3, UPS4},     {N32, N33, N52, N63},
        {N091, N092, N093, N094},     {N10031, N10032, N10033, N10034},
        {N34, N35, N53, N64},         {N101, N36, N106, N109},
        {N102, N103, N107, N1010},    {N38, N39, N54, N65},
        {N40, N42, N55, N66},         {N43, N44, N56, N67},
        {N104, N105, N108, N1011},    {EMS1, EMS2, EMS3, EMS4},
        {CCES1, CCES2, CCES3, CCES4},
    };
    return rows;
}

const QList<Command> &PrintMenuItems::notes()
{
    using enum Command;
    static const QList<Command> items = {A41, MenuItem2, MenuItem3, N5, N7, N11, N119, MenuItem1};
    return items;
}

const QList<Command> &PrintMenuItems::batchNotes()
{
    using enum Command;
    static const QList<Command> items = {A42, MenuItem8, MenuItem9, N6, N8, N12, N120, MenuItem7};
    return items;
}

const QList<Command> &PrintMenuItems::shipping()
{
    using enum Command;
    static const QList<Command> items = {N68, N69, N70, N71};
    return items;
}

QStringList PrintMenuItems::batchWaybillCaptions()
{
    QStringList captions;
    for (const WaybillMenuRow &row : waybills())
        captions << commandCaption(row.batch);
    return captions;
}
