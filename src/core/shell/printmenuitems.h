#pragma once

#include <QList>
#include <QStringList>

#include "commands.h"

// One courier template: its item in each of the four waybill submenus.
struct WaybillMenuRow {
    Command print;     // ViewMenu1 / "报表预览"
    Command batch;     // spSkinPopupMenu2 / "报表预览"
    Command edit;      // ViewMenu1 / "报表自定义"
    Command batchEdit; // spSkinPopupMenu2 / "报表自定义"; presses edit
};

// The items of the print and shipping pop-up menus of the main window's toolbar, in menu
// order. The jobs behind them belong to the printing and shipping code.
class PrintMenuItems {
public:
    // The nineteen courier templates.
    static const QList<WaybillMenuRow> &waybills();
    // spSkinPopupMenu1: single delivery notes.
    static const QList<Command> &notes();
    // spSkinPopupMenu3: batch delivery notes.
    static const QList<Command> &batchNotes();
    // spSkinPopupMenu4: automatic shipping.
    static const QList<Command> &shipping();
    // The captions of the batch waybill items: the default batch waybill styles.
    static QStringList batchWaybillCaptions();
};
