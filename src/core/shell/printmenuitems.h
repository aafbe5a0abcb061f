#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The items of the print and shipping pop-up menus of the main window's toolbar: object names
// and captions, in menu order. The jobs behind them belong to the printing and shipping code.
struct PrintMenuItem {
    QString name;
    QString caption;
    bool hidden = false; // built into the menu, never shown
};

// One courier template: its item in each of the four waybill submenus.
struct WaybillMenuRow {
    PrintMenuItem print;     // ViewMenu1 / "报表预览"
    PrintMenuItem batch;     // spSkinPopupMenu2 / "报表预览"
    PrintMenuItem edit;      // ViewMenu1 / "报表自定义"
    PrintMenuItem batchEdit; // spSkinPopupMenu2 / "报表自定义"; presses edit
};

class PrintMenuItems {
public:
    // The nineteen courier templates.
    static const QList<WaybillMenuRow> &waybills();
    // spSkinPopupMenu1: single delivery notes.
    static const QList<PrintMenuItem> &notes();
    // spSkinPopupMenu3: batch delivery notes.
    static const QList<PrintMenuItem> &batchNotes();
    // spSkinPopupMenu4: automatic shipping.
    static const QList<PrintMenuItem> &shipping();
    // The captions of the batch waybill items: the default batch waybill styles.
    static QStringList batchWaybillCaptions();
};
