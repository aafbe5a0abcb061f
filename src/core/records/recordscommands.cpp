/*
 * Registers the three commands that open the sender list through SenderListWindow::open, each
 * starting from the shop shown in the main window's shop box; only the two shop commands refill
 * that box afterwards.
 */
#include "recordscommands.h"

#include "mainwindow.h"
#include "senderlistwindow.h"

namespace RecordsCommands {

void install(MainWindow &frame)
{
    // "发货人信息设置"
    frame.setCommand(Command::EditSenders, [&frame] {
        SenderListWindow::open(frame.dataModule(), frame.sellingShopBox(), false, &frame);
    });
    // "卖家店铺", and "卖家店铺信息" beside the shop box
    const auto shopRecord = [&frame] {
        SenderListWindow::open(frame.dataModule(), frame.sellingShopBox(), true, &frame);
    };
    frame.setCommand(Command::ShowShopsFromToolbar, shopRecord);
    frame.setCommand(Command::ShowShops, shopRecord);
}

} // namespace RecordsCommands
