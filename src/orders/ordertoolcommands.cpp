#include "ordertoolcommands.h"

#include "combinedquerydialog.h"
#include "global.h"
#include "mainwindow.h"
#include "orderimportwindow.h"
#include "shippingstatisticswindow.h"

namespace OrderToolCommands {

void install(MainWindow &frame, const ProductPicker &pickProduct,
             const GroupStatisticsHook &groupGrid)
{
    frame.setCommand(Command::OpenTaobaoImport, [&frame] {
        OrderImportWindow::open(Marketplace::Taobao, frame.dbhouse(), frame.settings().shopName(),
                                &frame);
    });
    frame.setCommand(Command::OpenPaipaiImport, [&frame] {
        OrderImportWindow::open(Marketplace::PaiPai, frame.dbhouse(), frame.settings().shopName(),
                                &frame);
    });
    frame.setCommand(Command::OpenShippingStatistics,
                     [&frame] { ShippingStatisticsWindow::open(frame.dbhouse(), &frame); });
    frame.setCommand(Command::OpenSalesStatistics, [&frame, pickProduct, groupGrid] {
        SalesQueryWindow::open(frame.dbhouse(), pickProduct, groupGrid, &frame);
    });
    frame.setCommand(Command::OpenCombinedQuery,
                     [&frame] { CombinedQueryDialog::open(frame.dbhouse(), &frame); });
}

} // namespace OrderToolCommands
