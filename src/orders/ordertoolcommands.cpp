/*
 * Registers five commands on the main window. Each one opens an import, statistics or query window
 * on the frame's data module, with the frame as parent.
 */
#include "ordertoolcommands.h"

#include "combinedquerydialog.h"
#include "mainwindow.h"
#include "orderimportwindow.h"
#include "programsettings.h"
#include "shippingstatisticswindow.h"

namespace OrderToolCommands {

void install(MainWindow &frame, const ProductPicker &pickProduct,
             const GroupStatisticsHook &groupGrid)
{
    // The lambdas hold frame by reference, so the frame must outlive its commands. The shop name
    // is read each time the command runs, not at install.
    frame.setCommand(Command::OpenTaobaoImport, [&frame] {
        OrderImportWindow::open(Marketplace::Taobao, frame.dataModule(),
                                frame.settings().shopName(), &frame);
    });
    frame.setCommand(Command::OpenPaipaiImport, [&frame] {
        OrderImportWindow::open(Marketplace::PaiPai, frame.dataModule(),
                                frame.settings().shopName(), &frame);
    });
    frame.setCommand(Command::OpenShippingStatistics,
                     [&frame] { ShippingStatisticsWindow::open(frame.dataModule(), &frame); });
    // pickProduct and groupGrid are copied into this lambda, so the caller's objects need not
    // outlive install.
    frame.setCommand(Command::OpenSalesStatistics, [&frame, pickProduct, groupGrid] {
        SalesQueryWindow::open(frame.dataModule(), pickProduct, groupGrid, &frame);
    });
    frame.setCommand(Command::OpenCombinedQuery,
                     [&frame] { CombinedQueryDialog::open(frame.dataModule(), &frame); });
}

} // namespace OrderToolCommands
