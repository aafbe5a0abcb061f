/*
 * Holds the fixed item lists of the toolbar's print and shipping pop-up menus. Each list is built
 * once, in a function-local static on its first call, and is returned by reference, so every
 * caller shares one list for the rest of the run. Each waybill row ties together the four commands
 * of one courier template. notes and batchNotes list the same eight note styles in the same order,
 * single and then batch. batchWaybillCaptions takes its captions from the batch column of the
 * waybill rows.
 */
#include "printmenuitems.h"

// The rows are in menu order, and C++ initialises the function-local static once even when two
// threads make the first call together.
const QList<WaybillMenuRow> &PrintMenuItems::waybills()
{
    using enum Command;
    // There are nineteen rows, and each gives print, batch print, edit and batch-menu edit in the
    // field order of WaybillMenuRow.
    static const QList<WaybillMenuRow> rows = {
        {PrintShentongWaybill, BatchPrintShentongWaybills, EditShentongWaybill,
         EditShentongWaybillFromBatchMenu},
        {PrintShunfengWaybill, BatchPrintShunfengWaybills, EditShunfengWaybill,
         EditShunfengWaybillFromBatchMenu},
        {PrintYitongWaybill, BatchPrintYitongWaybills, EditYitongWaybill,
         EditYitongWaybillFromBatchMenu},
        {PrintTiantianWaybill, BatchPrintTiantianWaybills, EditTiantianWaybill,
         EditTiantianWaybillFromBatchMenu},
        {PrintPostalParcelWaybill, BatchPrintPostalParcelWaybills, EditPostalParcelWaybill,
         EditPostalParcelWaybillFromBatchMenu},
        {PrintYundaWaybill, BatchPrintYundaWaybills, EditYundaWaybill,
         EditYundaWaybillFromBatchMenu},
        {PrintUpsWaybill, BatchPrintUpsWaybills, EditUpsWaybill, EditUpsWaybillFromBatchMenu},
        {PrintShentongTaobaoWaybill, BatchPrintShentongTaobaoWaybills, EditShentongTaobaoWaybill,
         EditShentongTaobaoWaybillFromBatchMenu},
        {PrintHuitong09Waybill, BatchPrintHuitong09Waybills, EditHuitong09Waybill,
         EditHuitong09WaybillFromBatchMenu},
        {PrintYuantong1003Waybill, BatchPrintYuantong1003Waybills, EditYuantong1003Waybill,
         EditYuantong1003WaybillFromBatchMenu},
        {PrintShunfengCodWaybill, BatchPrintShunfengCodWaybills, EditShunfengCodWaybill,
         EditShunfengCodWaybillFromBatchMenu},
        {PrintYunda10Waybill, BatchPrintYunda10Waybills, EditYunda10Waybill,
         EditYunda10WaybillFromBatchMenu},
        {PrintYuantong10Waybill, BatchPrintYuantong10Waybills, EditYuantong10Waybill,
         EditYuantong10WaybillFromBatchMenu},
        {PrintZhongtongWaybill, BatchPrintZhongtongWaybills, EditZhongtongWaybill,
         EditZhongtongWaybillFromBatchMenu},
        {PrintZhaijisongWaybill, BatchPrintZhaijisongWaybills, EditZhaijisongWaybill,
         EditZhaijisongWaybillFromBatchMenu},
        {PrintZhaijisongCodWaybill, BatchPrintZhaijisongCodWaybills, EditZhaijisongCodWaybill,
         EditZhaijisongCodWaybillFromBatchMenu},
        {PrintTiantian10Waybill, BatchPrintTiantian10Waybills, EditTiantian10Waybill,
         EditTiantian10WaybillFromBatchMenu},
        {PrintEmsWaybill, BatchPrintEmsWaybills, EditEmsWaybill, EditEmsWaybillFromBatchMenu},
        {PrintCcesWaybill, BatchPrintCcesWaybills, EditCcesWaybill, EditCcesWaybillFromBatchMenu},
    };
    return rows;
}

const QList<Command> &PrintMenuItems::notes()
{
    using enum Command;
    static const QList<Command> items = {
        PrintSetMealNote,      PrintColoursNote,     PrintConciseNote,    PrintTotalRemarkNote,
        PrintDetailRemarkNote, PrintThirdHeightNote, PrintColourSizeNote, PrintStandardNote};
    return items;
}

const QList<Command> &PrintMenuItems::batchNotes()
{
    using enum Command;
    static const QList<Command> items = {BatchPrintSetMealNotes,      BatchPrintColoursNotes,
                                         BatchPrintConciseNotes,      BatchPrintTotalRemarkNotes,
                                         BatchPrintDetailRemarkNotes, BatchPrintThirdHeightNotes,
                                         BatchPrintColourSizeNotes,   BatchPrintStandardNotes};
    return items;
}

const QList<Command> &PrintMenuItems::shipping()
{
    using enum Command;
    // These are the four shipping items, in menu order.
    static const QList<Command> items = {ShipCurrentOrder, ShipTickedOrders,
                                         ShipTickedShippedOrders, ShipAllOrders};
    return items;
}

// Builds a new list on each call, with one caption per waybill row in row order, taken from
// commandCaption of the row's batch command. SettingsPage fills its default-waybill box with these
// nineteen entries.
QStringList PrintMenuItems::batchWaybillCaptions()
{
    QStringList captions;
    for (const WaybillMenuRow &row : waybills())
        captions << commandCaption(row.batch);
    return captions;
}
