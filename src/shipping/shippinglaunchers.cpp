/*
 * Wires the main window's four shipping commands to launch, each run inside the frame's
 * runOnListRows. launch reloads the shared shipping list from the order list and then shows the
 * auto-shipping window. install builds the data and the window once, and the launchers live until
 * that window is destroyed.
 */
#include "shippinglaunchers.h"

#include <QObject>

#include "commands.h"
#include "dataset.h"
#include "mainwindow.h"
#include "orderlistpage.h"
#include "orderlistpanel.h"
#include "orderlistquery.h"
#include "shippingdata.h"
#include "shippingwindow.h"

ShippingLaunchers::ShippingLaunchers(MainWindow &frame, const OrderListPage &orderList,
                                     ShippingWindow &window)
    : m_frame(frame), m_data(window.data()), m_orderList(orderList), m_window(window)
{
    // By default this runs a modal exec. launch calls it only after loading, so a replacement sees
    // the shipping list already loaded.
    showWindow = [this] {
        m_window.exec();
    };
    frame.setCommand(Command::ShipCurrentOrder,
                     [this] { m_frame.runOnListRows([this] { shipCurrentOrder(); }); });
    frame.setCommand(Command::ShipTickedOrders,
                     [this] { m_frame.runOnListRows([this] { shipTickedOrders(); }); });
    frame.setCommand(Command::ShipTickedShippedOrders,
                     [this] { m_frame.runOnListRows([this] { shipTickedShipped(); }); });
    frame.setCommand(Command::ShipAllOrders,
                     [this] { m_frame.runOnListRows([this] { shipAllListedOrders(); }); });
}

ShippingLaunchers *ShippingLaunchers::install(MainWindow &frame, ProgramSettings &settings,
                                              OrderDataModule &dataModule,
                                              const OrderListPage &orderList)
{
    auto *data = new ShippingData(dataModule);
    auto *window = new ShippingWindow(*data, settings, &frame);
    // The data sets go with the window, after the panels that show them.
    data->setParent(window);
    window->hooks().showStatusList = [&frame] {
        frame.MyAdd();
    };
    auto *launchers = new ShippingLaunchers(frame, orderList, *window);
    // The window's parent is the frame, so Qt deletes it along with the frame, and this connection
    // then deletes the launchers too.
    QObject::connect(window, &QObject::destroyed, window, [launchers] { delete launchers; });
    return launchers;
}

void ShippingLaunchers::shipCurrentOrder()
{
    launch(ShippingStore::Launcher::CurrentOrder);
}

void ShippingLaunchers::shipTickedOrders()
{
    launch(ShippingStore::Launcher::Ticked);
}

void ShippingLaunchers::shipTickedShipped()
{
    launch(ShippingStore::Launcher::TickedShipped);
}

void ShippingLaunchers::shipAllListedOrders()
{
    launch(ShippingStore::Launcher::All);
}

void ShippingLaunchers::launch(ShippingStore::Launcher launcher)
{
    OrderListPanel *list = m_frame.orderListPanel();
    const DataSet *current = list ? list->currentOrder() : nullptr;
    // With no order list panel or no current order, the command does nothing: the shipping list is
    // not reloaded and the window is not shown.
    if (!current)
        return;
    DataSet &shippingList = *m_data.shippingList();
    shippingList.close();
    ShippingStore::LauncherFilter filter;
    if (launcher == ShippingStore::Launcher::CurrentOrder) {
        // The current order is picked by its merge group and its own iid. The other launchers
        // instead take the dates, buyer and product shown above the order list.
        filter.hbxh = current->integer(QStringLiteral("hbxh"));
        filter.iid = current->integer(QStringLiteral("iid"));
    } else {
        // A box without a date ends here with the failure box; the window is not shown.
        const OrderListFilter shown = m_orderList.filter();
        filter.from = OrderListQuery::parseDateText(shown.dateFrom);
        filter.to = OrderListQuery::parseDateText(shown.dateTo);
        filter.buyer = shown.buyer;
        filter.product = shown.product;
    }
    ShippingStore::loadLauncher(shippingList, launcher, filter);
    showWindow();
}
