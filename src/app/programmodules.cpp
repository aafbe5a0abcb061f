#include "programmodules.h"

#include "backupservice.h"
#include "capturepage.h"
#include "datagrid.h"
#include "gridfinddialog.h"
#include "gridtoolcommands.h"
#include "groupgrid.h"
#include "jobservice.h"
#include "maintenancecommands.h"
#include "mainwindow.h"
#include "noteprinting.h"
#include "orderdatamodule.h"
#include "orderediting.h"
#include "orderlistcontroller.h"
#include "orderstatuswindow.h"
#include "ordertoolcommands.h"
#include "productwindow.h"
#include "programsettings.h"
#include "recordscommands.h"
#include "shippinglaunchers.h"
#include "shippingwindow.h"
#include "valuepickwindow.h"
#include "waitwindow.h"
#include "waybillprinting.h"

ProgramModules::ProgramModules(MainWindow &frame, ProgramSettings &settings,
                               OrderDataModule &dataModule)
    : m_frame(frame), m_settings(settings), m_dataModule(dataModule),
      m_orderList(std::make_unique<OrderListController>(frame, dataModule))
{
    // Closing the main window waits for the program's long jobs, under the wait window; the
    // jobs show in the windows of the widgets layer.
    JobService::instance().setMainWindow(&frame);
    JobWindows::install();
}

ProgramModules::~ProgramModules() = default;

void ProgramModules::install()
{
    // Copies of the buyers' data that a run killed in a backup or in group statistics left in
    // the program folder go before any of them runs again.
    BackupService::removeLeftovers();
    GroupStatistics::emptyScratch();
    // The windows that live for the whole run belong to the main window.
    m_frame.setOrderStatusWindow(new OrderStatusWindow(m_dataModule.database(), &m_frame));
    CapturePage::install(m_frame, m_settings, m_dataModule);
    RecordsCommands::install(m_frame);
    MaintenanceCommands::install(m_frame);
    NotePrinting::install(m_frame, WaybillPrinting::install(m_frame));
    m_orderEditing = std::make_unique<OrderEditing>(m_frame, *m_orderList, m_dataModule);
    GridToolCommands::install(m_frame, *m_orderList->page());
    // The product records window picks products for the list and the order forms.
    auto *productWindow = new ProductWindow(m_dataModule, &m_frame);
    const ProductPicker pickProduct = [productWindow]() -> std::optional<PickedProduct> {
        const std::optional<Product> product = productWindow->pick();
        if (!product)
            return std::nullopt;
        return PickedProduct{product->name, product->model};
    };
    m_orderList->setProductPicker(pickProduct);
    m_orderEditing->setProductPicker(pickProduct);
    // The sales query's "统计分析" is the grid tools' group statistics.
    OrderToolCommands::install(m_frame, pickProduct, [](DataGrid *grid) { GroupGrid(grid); });
    // The auto-shipping window, made last of the start-up windows, with the status pick list.
    ShippingLaunchers *shipping =
        ShippingLaunchers::install(m_frame, m_settings, m_dataModule, *m_orderList->page());
    shipping->window().hooks().pickValue = [](const QRect &editor, DataSet &query,
                                              const QStringList &fields) {
        return PickValue(editor, query, fields);
    };
    shipping->window().hooks().findInGrid = [](DataGrid *grid) {
        FindInGrid(grid);
    };
}
