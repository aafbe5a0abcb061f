#pragma once

#include <QString>

// The commands of the main window: every item of its menu bar and pop-up menus, every toolbar
// button, and the windows that a menu item and a toolbar button both open (named after their
// window classes). Each is one QAction of the frame whose objectName is the enumerator's name;
// the code that owns a command sets what it does with TFormmain::setCommand.
enum class Command {
    // 基础数据管理
    s_ctsz,
    s_sfxmsz,
    // 订单数据导入导出
    s_ftyd,
    s_ydcx,
    Excel2,
    // 订单编辑功能
    s_ktgl,
    s_qtcy,
    s_hbct,
    s_hct,
    N37,
    N50,
    s_qkbj,
    N2,
    // 快递单据模板导入
    s_fylx,
    s_blxk,
    // 统计管理
    s_cprk,
    s_cpck,
    // 系统维护
    s_czygl,
    s_csh,
    IE1,
    // 系统升级
    N9,
    N4,
    N19,
    N41,
    ifmessageboxhandlembiconquestionormbyesnoidyesthen1,

    // Toolbar Gongjutool, and the button beside the shop box.
    ToolButton2,
    ToolButton1,
    FileToolButton10,
    spSkinMenuButton1,
    spSkinMenuButton2,
    spSkinMenuButton3,
    spSkinMenuButton4,
    spSkinButton17,
    spSkinButton18,
    spSkinButton27,
    spSkinButton30,
    spSkinButton23,

    // Waybill templates: single print, batch print, single edit, batch edit.
    N20,
    N17,
    N13,
    N57,
    N21,
    N18,
    N45,
    N58,
    N22,
    N23,
    N46,
    N59,
    N26,
    N27,
    N47,
    N60,
    N28,
    N29,
    N48,
    N61,
    N30,
    N31,
    N49,
    N62,
    UPS1,
    UPS2,
    UPS3,
    UPS4,
    N32,
    N33,
    N52,
    N63,
    N091,
    N092,
    N093,
    N094,
    N10031,
    N10032,
    N10033,
    N10034,
    N34,
    N35,
    N53,
    N64,
    N101,
    N36,
    N106,
    N109,
    N102,
    N103,
    N107,
    N1010,
    N38,
    N39,
    N54,
    N65,
    N40,
    N42,
    N55,
    N66,
    N43,
    N44,
    N56,
    N67,
    N104,
    N105,
    N108,
    N1011,
    EMS1,
    EMS2,
    EMS3,
    EMS4,
    CCES1,
    CCES2,
    CCES3,
    CCES4,

    // Delivery notes (spSkinPopupMenu1), single.
    A41,
    MenuItem2,
    MenuItem3,
    N5,
    N7,
    N11,
    N119,
    MenuItem1,
    // Delivery notes (spSkinPopupMenu3), batch.
    A42,
    MenuItem8,
    MenuItem9,
    N6,
    N8,
    N12,
    N120,
    MenuItem7,
    // Automatic shipping (spSkinPopupMenu4).
    N68,
    N69,
    N70,
    N71,
    // Hidden buttons a waybill job presses when it has ended: the delivery note after it.
    BitBtn16,
    BitBtn17,

    // The order list's pop-up menu PopupMenu1.
    N72,
    N73,
    N80,
    N98,
    N75,
    N76,
    N78,
    N79,
    N82,
    N83,
    N85,
    N86,
    N87,
    N111,
    N112,
    N117,
    N89,
    N99,
    N91,
    N92,
    N93,
    N113,
    N114,
    N95,
    N96,
    Excel1,

    // Windows opened from a menu item and a toolbar button alike.
    TFormdddy,   // 淘宝订单导入
    TFormtbdy,   // 拍拍订单导入
    TFormfhtj,   // 发货统计
    TFormxstjcx, // 销售统计
    TFormzhcx,   // 综合查询, after the list page is made active
    TFormIESZ,   // IE右键菜单设置/删除
};

inline constexpr int commandCount = int(Command::TFormIESZ) + 1;

// The component name: the objectName of the command's action.
QString commandName(Command command);
// The caption of its menu item or button.
QString commandCaption(Command command);
// Built into its menu but never shown.
bool commandHidden(Command command);
