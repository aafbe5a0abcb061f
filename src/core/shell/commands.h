#pragma once

#include <QString>

// The commands of the main window: every item of its menu bar and pop-up menus, every toolbar
// button, and the windows that a menu item and a toolbar button both open. Each is one QAction
// of the frame; the command table in commands.cpp gives its objectName and caption, and the
// code that owns a command sets what it does with MainWindow::setCommand. A menu-bar or toolbar
// twin of another item is named after it, "FromMenuBar" or "FromToolbar".
enum class Command {
    // 基础数据管理
    ShowSettings,
    EditSenders,
    // 订单数据导入导出
    ImportTaobaoOrdersFromMenuBar,
    ImportPaipaiOrdersFromMenuBar,
    ExportToExcelFromMenuBar,
    // 订单编辑功能
    AddOrder,
    EditReceiverFromMenuBar,
    ShowHalfPrintedGroupsFromMenuBar,
    DeleteTodaysOrdersFromMenuBar,
    DeleteWeekOldOrdersFromMenuBar,
    DeleteAllOrdersFromMenuBar,
    FindInListFromMenuBar,
    FilterOrders,
    // 快递单据模板导入
    ImportWaybillTemplate,
    ImportNoteTemplate,
    // 统计管理
    ShippingStatisticsFromMenuBar,
    SalesStatisticsFromMenuBar,
    // 系统维护
    BackUpDatabase,
    InitialiseSystem,
    BrowserMenuSettingsFromMenuBar,
    // 系统升级
    ShowManual,
    OpenOnlineHelp,
    CheckForUpdate,
    DownloadUpdate,
    Exit,

    // Toolbar Gongjutool, and the button beside the shop box.
    RefreshOrders,
    ShowShopsFromToolbar,
    PopUpWaybillMenu,
    PopUpShippingMenu,
    PopUpNoteMenu,
    PopUpBatchWaybillMenu,
    PopUpBatchNoteMenu,
    TaobaoLogin,
    SalesStatisticsFromToolbar,
    CombinedQueryFromToolbar,
    ShippingStatisticsFromToolbar,
    ShowShops,

    // Waybill templates: single print, batch print, single edit, batch edit.
    PrintShentongWaybill,
    BatchPrintShentongWaybills,
    EditShentongWaybill,
    EditShentongWaybillFromBatchMenu,
    PrintShunfengWaybill,
    BatchPrintShunfengWaybills,
    EditShunfengWaybill,
    EditShunfengWaybillFromBatchMenu,
    PrintYitongWaybill,
    BatchPrintYitongWaybills,
    EditYitongWaybill,
    EditYitongWaybillFromBatchMenu,
    PrintTiantianWaybill,
    BatchPrintTiantianWaybills,
    EditTiantianWaybill,
    EditTiantianWaybillFromBatchMenu,
    PrintPostalParcelWaybill,
    BatchPrintPostalParcelWaybills,
    EditPostalParcelWaybill,
    EditPostalParcelWaybillFromBatchMenu,
    PrintYundaWaybill,
    BatchPrintYundaWaybills,
    EditYundaWaybill,
    EditYundaWaybillFromBatchMenu,
    PrintUpsWaybill,
    BatchPrintUpsWaybills,
    EditUpsWaybill,
    EditUpsWaybillFromBatchMenu,
    PrintShentongTaobaoWaybill,
    BatchPrintShentongTaobaoWaybills,
    EditShentongTaobaoWaybill,
    EditShentongTaobaoWaybillFromBatchMenu,
    PrintHuitong09Waybill,
    BatchPrintHuitong09Waybills,
    EditHuitong09Waybill,
    EditHuitong09WaybillFromBatchMenu,
    PrintYuantong1003Waybill,
    BatchPrintYuantong1003Waybills,
    EditYuantong1003Waybill,
    EditYuantong1003WaybillFromBatchMenu,
    PrintShunfengCodWaybill,
    BatchPrintShunfengCodWaybills,
    EditShunfengCodWaybill,
    EditShunfengCodWaybillFromBatchMenu,
    PrintYunda10Waybill,
    BatchPrintYunda10Waybills,
    EditYunda10Waybill,
    EditYunda10WaybillFromBatchMenu,
    PrintYuantong10Waybill,
    BatchPrintYuantong10Waybills,
    EditYuantong10Waybill,
    EditYuantong10WaybillFromBatchMenu,
    PrintZhongtongWaybill,
    BatchPrintZhongtongWaybills,
    EditZhongtongWaybill,
    EditZhongtongWaybillFromBatchMenu,
    PrintZhaijisongWaybill,
    BatchPrintZhaijisongWaybills,
    EditZhaijisongWaybill,
    EditZhaijisongWaybillFromBatchMenu,
    PrintZhaijisongCodWaybill,
    BatchPrintZhaijisongCodWaybills,
    EditZhaijisongCodWaybill,
    EditZhaijisongCodWaybillFromBatchMenu,
    PrintTiantian10Waybill,
    BatchPrintTiantian10Waybills,
    EditTiantian10Waybill,
    EditTiantian10WaybillFromBatchMenu,
    PrintEmsWaybill,
    BatchPrintEmsWaybills,
    EditEmsWaybill,
    EditEmsWaybillFromBatchMenu,
    PrintCcesWaybill,
    BatchPrintCcesWaybills,
    EditCcesWaybill,
    EditCcesWaybillFromBatchMenu,

    // Delivery notes (spSkinPopupMenu1), single.
    PrintSetMealNote,
    PrintColoursNote,
    PrintConciseNote,
    PrintTotalRemarkNote,
    PrintDetailRemarkNote,
    PrintThirdHeightNote,
    PrintColourSizeNote,
    PrintStandardNote,
    // Delivery notes (spSkinPopupMenu3), batch.
    BatchPrintSetMealNotes,
    BatchPrintColoursNotes,
    BatchPrintConciseNotes,
    BatchPrintTotalRemarkNotes,
    BatchPrintDetailRemarkNotes,
    BatchPrintThirdHeightNotes,
    BatchPrintColourSizeNotes,
    BatchPrintStandardNotes,
    // Automatic shipping (spSkinPopupMenu4).
    ShipCurrentOrder,
    ShipTickedOrders,
    ShipTickedShippedOrders,
    ShipAllOrders,
    // Hidden buttons a waybill job presses when it has ended: the delivery note after it.
    NoteAfterWaybill,
    NotesAfterBatchWaybills,

    // The order list's pop-up menu PopupMenu1.
    MergeBuyerOrders,
    EditReceiver,
    ShowHalfPrintedGroups,
    RepairAddresses,
    MarkTickedUnprinted,
    MarkTickedPrinted,
    MarkAllUnprinted,
    MarkAllPrinted,
    MarkTickedShipped,
    MarkTickedUnshipped,
    MarkRefunding,
    MarkExchanging,
    MarkClosed,
    MarkTickedHeld,
    UnmarkTickedHeld,
    MarkCurrentUnshipped,
    DeleteCurrentOrder,
    DeleteTodaysOrders,
    DeleteTickedOrders,
    DeleteWeekOldOrders,
    DeleteAllOrders,
    DeleteTodaysClosedOrders,
    DeleteClosedOrders,
    FindInList,
    GroupStatistics,
    ExportToExcel,

    // Windows opened from a menu item and a toolbar button alike.
    OpenTaobaoImport,        // 淘宝订单导入
    OpenPaipaiImport,        // 拍拍订单导入
    OpenShippingStatistics,  // 发货统计
    OpenSalesStatistics,     // 销售统计
    OpenCombinedQuery,       // 综合查询, after the list page is made active
    OpenBrowserMenuSettings, // IE右键菜单设置/删除
};

inline constexpr int commandCount = int(Command::OpenBrowserMenuSettings) + 1;

// The component name: the objectName of the command's action.
QString commandName(Command command);
// The caption of its menu item or button.
QString commandCaption(Command command);
// Built into its menu but never shown.
bool commandHidden(Command command);
