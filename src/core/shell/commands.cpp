/*
 * Keeps one table row per Command with its object name, caption and a hidden flag, and answers
 * each look-up by indexing the table with the enumerator's value. Two compile-time checks keep the
 * table and the enumeration in step: the row count must equal commandCount, and row i must
 * describe enumerator i. Adding, removing or reordering a command without the matching row change
 * therefore fails to build. Names are converted as Latin-1 and captions as UTF-8 when they become
 * QString.
 */
#include "commands.h"

#include <iterator>

namespace {

// The hidden flag defaults to false, so COMMAND rows leave it out and only HIDDEN rows set it.
struct CommandRow {
    Command command;
    const char *name;    // Latin-1
    const char *caption; // UTF-8
    bool hidden = false;
};

// The command table: enumerator, object name (the action's objectName, which tests find it
// by), caption. The handler is set by the module that owns the command.
#define COMMAND(command, name, caption)                                                            \
    {                                                                                              \
        Command::command, name, caption                                                            \
    }
// Marks a command that is built into its menu but never shown. Five rows use it:
// PrintStandardNote, BatchPrintStandardNotes, ShipTickedShippedOrders, NoteAfterWaybill and
// NotesAfterBatchWaybills.
#define HIDDEN(command, name, caption)                                                             \
    {                                                                                              \
        Command::command, name, caption, true                                                      \
    }

// The table is constexpr so inEnumOrder can walk it at compile time. Rows must follow the
// enumeration exactly, including its sections: menu bar, toolbar, four rows per carrier for
// waybills, notes, shipping, the two after-waybill buttons, the list's pop-up menu and the shared
// windows. Captions repeat between twins, for example 订单导出到Excel for ExportToExcelFromMenuBar and
// ExportToExcel, and 一统快递单编辑 for both Yitong edit commands. A caption therefore does not identify
// a command; look-ups go by enumerator.
constexpr CommandRow commands[] = {
    COMMAND(ShowSettings, "s_ctsz", "参数设置"),
    COMMAND(EditSenders, "s_sfxmsz", "发货人信息设置"),
    COMMAND(ImportTaobaoOrdersFromMenuBar, "s_ftyd", "淘宝订单导入"),
    COMMAND(ImportPaipaiOrdersFromMenuBar, "s_ydcx", "拍拍订单导入"),
    COMMAND(ExportToExcelFromMenuBar, "Excel2", "订单导出到Excel"),
    COMMAND(AddOrder, "s_ktgl", "新增订单"),
    COMMAND(EditReceiverFromMenuBar, "s_qtcy", "修改收件人地址电话信息"),
    COMMAND(ShowHalfPrintedGroupsFromMenuBar, "s_hbct", "同时有已打印,未打印的列表"),
    COMMAND(DeleteTodaysOrdersFromMenuBar, "s_hct", "删除今天采集的所有订单"),
    COMMAND(DeleteWeekOldOrdersFromMenuBar, "N37", "删除一周前订单(按采集日期)"),
    COMMAND(DeleteAllOrdersFromMenuBar, "N50", "清空所有订单"),
    COMMAND(FindInListFromMenuBar, "s_qkbj", "输入任意内容查找"),
    COMMAND(FilterOrders, "N2", "订单高级筛选"),
    COMMAND(ImportWaybillTemplate, "s_fylx", "导入快递模板"),
    COMMAND(ImportNoteTemplate, "s_blxk", "导入单据模板"),
    COMMAND(ShippingStatisticsFromMenuBar, "s_cprk", "发货统计"),
    COMMAND(SalesStatisticsFromMenuBar, "s_cpck", "销售统计"),
    COMMAND(BackUpDatabase, "s_czygl", "数据备份压缩"),
    COMMAND(InitialiseSystem, "s_csh", "系统初始化"),
    COMMAND(BrowserMenuSettingsFromMenuBar, "IE1", "IE右键菜单设置/删除"),
    COMMAND(ShowManual, "N9", "软件操作帮助"),
    COMMAND(OpenOnlineHelp, "N4", "淘宝店铺/在线帮助"),
    COMMAND(CheckForUpdate, "N19", "智能升级"),
    COMMAND(DownloadUpdate, "N41", "下载升级包"),
    COMMAND(Exit, "ifmessageboxhandlembiconquestionormbyesnoidyesthen1", "退出"),

    COMMAND(RefreshOrders, "ToolButton2", "刷新数据"),
    COMMAND(ShowShopsFromToolbar, "ToolButton1", "卖家店铺"),
    COMMAND(PopUpWaybillMenu, "FileToolButton10", "打印快递"),
    COMMAND(PopUpShippingMenu, "spSkinMenuButton1", "自动发货"),
    COMMAND(PopUpNoteMenu, "spSkinMenuButton2", "打印单据"),
    COMMAND(PopUpBatchWaybillMenu, "spSkinMenuButton3", "批量打印快递"),
    COMMAND(PopUpBatchNoteMenu, "spSkinMenuButton4", "批量打印单据"),
    COMMAND(TaobaoLogin, "spSkinButton17", "淘宝登录"),
    COMMAND(SalesStatisticsFromToolbar, "spSkinButton18", "销售统计"),
    COMMAND(CombinedQueryFromToolbar, "spSkinButton27", "综合查询"),
    COMMAND(ShippingStatisticsFromToolbar, "spSkinButton30", "发货统计"),
    COMMAND(ShowShops, "spSkinButton23", "卖家店铺信息"),

    COMMAND(PrintShentongWaybill, "N20", "申通快递单打印"),
    COMMAND(BatchPrintShentongWaybills, "N17", "申通批量打印"),
    COMMAND(EditShentongWaybill, "N13", "申通快递单编辑"),
    COMMAND(EditShentongWaybillFromBatchMenu, "N57", "申通编辑"),
    COMMAND(PrintShunfengWaybill, "N21", "顺丰快递单打印"),
    COMMAND(BatchPrintShunfengWaybills, "N18", "顺丰批量打印"),
    COMMAND(EditShunfengWaybill, "N45", "顺丰快递单编辑"),
    COMMAND(EditShunfengWaybillFromBatchMenu, "N58", "顺丰编辑"),
    COMMAND(PrintYitongWaybill, "N22", "一统快递单打印"),
    COMMAND(BatchPrintYitongWaybills, "N23", "一统快递单批量打印"),
    COMMAND(EditYitongWaybill, "N46", "一统快递单编辑"),
    COMMAND(EditYitongWaybillFromBatchMenu, "N59", "一统快递单编辑"),
    COMMAND(PrintTiantianWaybill, "N26", "天天快递打印"),
    COMMAND(BatchPrintTiantianWaybills, "N27", "天天快递批量打印"),
    COMMAND(EditTiantianWaybill, "N47", "天天快递编辑"),
    COMMAND(EditTiantianWaybillFromBatchMenu, "N60", "天天快递编辑"),
    COMMAND(PrintPostalParcelWaybill, "N28", "邮政包裹快递打印"),
    COMMAND(BatchPrintPostalParcelWaybills, "N29", "邮政包裹快递批量打印"),
    COMMAND(EditPostalParcelWaybill, "N48", "邮政包裹快递编辑"),
    COMMAND(EditPostalParcelWaybillFromBatchMenu, "N61", "邮政包裹快递编辑"),
    COMMAND(PrintYundaWaybill, "N30", "韵达快递打印"),
    COMMAND(BatchPrintYundaWaybills, "N31", "韵达快递批量打印"),
    COMMAND(EditYundaWaybill, "N49", "韵达快递编辑"),
    COMMAND(EditYundaWaybillFromBatchMenu, "N62", "韵达快递编辑"),
    COMMAND(PrintUpsWaybill, "UPS1", "UPS快递打印"),
    COMMAND(BatchPrintUpsWaybills, "UPS2", "UPS快递批量打印"),
    COMMAND(EditUpsWaybill, "UPS3", "UPS快递编辑"),
    COMMAND(EditUpsWaybillFromBatchMenu, "UPS4", "UPS快递编辑"),
    COMMAND(PrintShentongTaobaoWaybill, "N32", "申通淘宝版快递打印"),
    COMMAND(BatchPrintShentongTaobaoWaybills, "N33", "申通淘宝版快递批量打印"),
    COMMAND(EditShentongTaobaoWaybill, "N52", "申通淘宝版快递编辑"),
    COMMAND(EditShentongTaobaoWaybillFromBatchMenu, "N63", "申通淘宝版快递编辑"),
    COMMAND(PrintHuitong09Waybill, "N091", "汇通09快递打印"),
    COMMAND(BatchPrintHuitong09Waybills, "N092", "汇通09快递批量打印"),
    COMMAND(EditHuitong09Waybill, "N093", "汇通09快递编辑"),
    COMMAND(EditHuitong09WaybillFromBatchMenu, "N094", "汇通09快递编辑"),
    COMMAND(PrintYuantong1003Waybill, "N10031", "圆通快递1003打印"),
    COMMAND(BatchPrintYuantong1003Waybills, "N10032", "圆通快递1003批量打印"),
    COMMAND(EditYuantong1003Waybill, "N10033", "圆通快递1003编辑"),
    COMMAND(EditYuantong1003WaybillFromBatchMenu, "N10034", "圆通快递1003编辑"),
    COMMAND(PrintShunfengCodWaybill, "N34", "顺丰代收货款打印"),
    COMMAND(BatchPrintShunfengCodWaybills, "N35", "顺丰代收货款批量打印"),
    COMMAND(EditShunfengCodWaybill, "N53", "顺丰代收货款编辑"),
    COMMAND(EditShunfengCodWaybillFromBatchMenu, "N64", "顺丰代收货款编辑"),
    COMMAND(PrintYunda10Waybill, "N101", "韵达10快递打印"),
    COMMAND(BatchPrintYunda10Waybills, "N36", "韵达10快递批量打印"),
    COMMAND(EditYunda10Waybill, "N106", "韵达10快递编辑"),
    COMMAND(EditYunda10WaybillFromBatchMenu, "N109", "韵达10快递编辑"),
    COMMAND(PrintYuantong10Waybill, "N102", "圆通物流10快递打印"),
    COMMAND(BatchPrintYuantong10Waybills, "N103", "圆通物流10快递批量打印"),
    COMMAND(EditYuantong10Waybill, "N107", "圆通物流10快递编辑"),
    COMMAND(EditYuantong10WaybillFromBatchMenu, "N1010", "圆通物流10快递编辑"),
    COMMAND(PrintZhongtongWaybill, "N38", "中通快递打印"),
    COMMAND(BatchPrintZhongtongWaybills, "N39", "中通快递批量打印"),
    COMMAND(EditZhongtongWaybill, "N54", "中通快递编辑"),
    COMMAND(EditZhongtongWaybillFromBatchMenu, "N65", "中通快递编辑"),
    COMMAND(PrintZhaijisongWaybill, "N40", "宅急送快递打印"),
    COMMAND(BatchPrintZhaijisongWaybills, "N42", "宅急送快递批量打印"),
    COMMAND(EditZhaijisongWaybill, "N55", "宅急送快递编辑"),
    COMMAND(EditZhaijisongWaybillFromBatchMenu, "N66", "宅急送快递编辑"),
    COMMAND(PrintZhaijisongCodWaybill, "N43", "宅急送代收货款快递打印"),
    COMMAND(BatchPrintZhaijisongCodWaybills, "N44", "宅急送代收货款快递批量打印"),
    COMMAND(EditZhaijisongCodWaybill, "N56", "宅急送代收货款快递编辑"),
    COMMAND(EditZhaijisongCodWaybillFromBatchMenu, "N67", "宅急送代收货款快递编辑"),
    COMMAND(PrintTiantian10Waybill, "N104", "天天10快递打印"),
    COMMAND(BatchPrintTiantian10Waybills, "N105", "天天10快递批量打印"),
    COMMAND(EditTiantian10Waybill, "N108", "天天10快递编辑"),
    COMMAND(EditTiantian10WaybillFromBatchMenu, "N1011", "天天10快递编辑"),
    COMMAND(PrintEmsWaybill, "EMS1", "EMS快递打印"),
    COMMAND(BatchPrintEmsWaybills, "EMS2", "EMS快递批量打印"),
    COMMAND(EditEmsWaybill, "EMS3", "EMS快递编辑"),
    COMMAND(EditEmsWaybillFromBatchMenu, "EMS4", "EMS快递编辑"),
    COMMAND(PrintCcesWaybill, "CCES1", "CCES快递打印"),
    COMMAND(BatchPrintCcesWaybills, "CCES2", "CCES快递批量打印"),
    COMMAND(EditCcesWaybill, "CCES3", "CCES快递编辑"),
    COMMAND(EditCcesWaybillFromBatchMenu, "CCES4", "CCES快递编辑"),

    COMMAND(PrintSetMealNote, "A41", "套餐A4多订单打印"),
    COMMAND(PrintColoursNote, "MenuItem2", "A4多单据有颜色尺码打印"),
    COMMAND(PrintConciseNote, "MenuItem3", "A4简明多单据打印"),
    COMMAND(PrintTotalRemarkNote, "N5", "即打即停总备注单据打印"),
    COMMAND(PrintDetailRemarkNote, "N7", "即打即停明细备注单据打印"),
    COMMAND(PrintThirdHeightNote, "N11", "三等分高发货单打印"),
    COMMAND(PrintColourSizeNote, "N119", "颜色尺码打印"),
    HIDDEN(PrintStandardNote, "MenuItem1", "标准单据打印"),
    COMMAND(BatchPrintSetMealNotes, "A42", "套餐A4多订单批量打印"),
    COMMAND(BatchPrintColoursNotes, "MenuItem8", "A4多单据有颜色尺码批量打印"),
    COMMAND(BatchPrintConciseNotes, "MenuItem9", "A4简明多单据批量打印"),
    COMMAND(BatchPrintTotalRemarkNotes, "N6", "即打即停总备注单据批量打印"),
    COMMAND(BatchPrintDetailRemarkNotes, "N8", "即打即停明细备注单据批量打印"),
    COMMAND(BatchPrintThirdHeightNotes, "N12", "三等分高发货单批量打印"),
    COMMAND(BatchPrintColourSizeNotes, "N120", "颜色尺码批量打印"),
    HIDDEN(BatchPrintStandardNotes, "MenuItem7", "标准单据批量打印"),
    COMMAND(ShipCurrentOrder, "N68", "当前订单发货"),
    COMMAND(ShipTickedOrders, "N69", "当前选中订单发货"),
    HIDDEN(ShipTickedShippedOrders, "N70", "已发货状态,钩选中的发货"),
    COMMAND(ShipAllOrders, "N71", "全部订单发货"),
    HIDDEN(NoteAfterWaybill, "BitBtn16", "打印快递单后打印发货单"),
    HIDDEN(NotesAfterBatchWaybills, "BitBtn17", "批量打印快递单后打印发货单"),

    COMMAND(MergeBuyerOrders, "N72", "合并当前买家店铺的合部订单"),
    COMMAND(EditReceiver, "N73", "修改收件人地址电话信息"),
    COMMAND(ShowHalfPrintedGroups, "N80", "同时有已打印,未打印的列表"),
    COMMAND(RepairAddresses, "N98", "店名相同地址不同的记录修正"),
    COMMAND(MarkTickedUnprinted, "N75", "被选的标注为未打印"),
    COMMAND(MarkTickedPrinted, "N76", "被选的标注为已打印"),
    COMMAND(MarkAllUnprinted, "N78", "全部标注为未打印"),
    COMMAND(MarkAllPrinted, "N79", "全部标注为已打印"),
    COMMAND(MarkTickedShipped, "N82", "标记选中的为已发货"),
    COMMAND(MarkTickedUnshipped, "N83", "标记选中的为未发货"),
    COMMAND(MarkRefunding, "N85", "当前标记为退款中"),
    COMMAND(MarkExchanging, "N86", "当前标记为换货中"),
    COMMAND(MarkClosed, "N87", "当前标记为交易关闭"),
    COMMAND(MarkTickedHeld, "N111", "选中的记录标注为屯货"),
    COMMAND(UnmarkTickedHeld, "N112", "选中的记录取消屯货"),
    COMMAND(MarkCurrentUnshipped, "N117", "当前已发货订单标注为未发货"),
    COMMAND(DeleteCurrentOrder, "N89", "删除当前记录"),
    COMMAND(DeleteTodaysOrders, "N99", "删除今天采集的所有订单"),
    COMMAND(DeleteTickedOrders, "N91", "删除选择了的记录"),
    COMMAND(DeleteWeekOldOrders, "N92", "删除一周前订单(按采集日期)"),
    COMMAND(DeleteAllOrders, "N93", "清空所有订单"),
    COMMAND(DeleteTodaysClosedOrders, "N113", "删除今天采集到的交易关闭订单"),
    COMMAND(DeleteClosedOrders, "N114", "删除所有交易关闭订单"),
    COMMAND(FindInList, "N95", "输入任意内容查找"),
    COMMAND(GroupStatistics, "N96", "综合分析功能"),
    COMMAND(ExportToExcel, "Excel1", "订单导出到Excel"),

    COMMAND(OpenTaobaoImport, "TFormdddy", "淘宝订单导入"),
    COMMAND(OpenPaipaiImport, "TFormtbdy", "拍拍订单导入"),
    COMMAND(OpenShippingStatistics, "TFormfhtj", "发货统计"),
    COMMAND(OpenSalesStatistics, "TFormxstjcx", "销售统计"),
    COMMAND(OpenCombinedQuery, "TFormzhcx", "综合查询"),
    COMMAND(OpenBrowserMenuSettings, "TFormIESZ", "IE右键菜单设置/删除"),
};

#undef COMMAND
#undef HIDDEN

// Row i describes command i, so a look-up is an index.
constexpr bool inEnumOrder()
{
    // Returns false at the first row whose enumerator differs from its position. For example, if
    // the EditSenders row were moved to the top, commands[0].command would be 1 and the check
    // would fail.
    for (int i = 0; i < int(std::size(commands)); ++i) {
        if (int(commands[i].command) != i)
            return false;
    }
    return true;
}
// This assertion catches a missing or extra row, and the next one catches rows out of order.
// Together they make int(command) the index of its own row for every enumerator.
static_assert(std::size(commands) == commandCount, "every command has one row");
static_assert(inEnumOrder(), "the rows follow the enumeration");

// No bounds check is done here; a valid index rests on the two static assertions above.
const CommandRow &row(Command command)
{
    return commands[int(command)];
}

} // namespace

// Names are plain ASCII identifiers, which Latin-1 decodes unchanged.
QString commandName(Command command)
{
    return QString::fromLatin1(row(command).name);
}

// The caption bytes are decoded as UTF-8, so the Chinese captions come out intact only if the
// literals were stored as UTF-8.
QString commandCaption(Command command)
{
    return QString::fromUtf8(row(command).caption);
}

// This is true only for the five rows made with HIDDEN.
bool commandHidden(Command command)
{
    return row(command).hidden;
}
