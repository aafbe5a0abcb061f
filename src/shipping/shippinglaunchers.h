#pragma once

#include <functional>

#include "shippingstore.h"

class OrderListPage;
class MainWindow;
class ShippingWindow;
class ProgramSettings;
class ShippingData;
class OrderDataModule;

// The entries into automatic shipping from the main window ("自动发货" menu): each loads the
// shipping list from what the order list shows and then shows the auto-shipping window
// modally. The module also makes that window, once, for the whole run.
class ShippingLaunchers {
public:
    ShippingLaunchers(MainWindow &frame, const OrderListPage &orderList, ShippingWindow &window);

    // Makes the shipping data sets and the auto-shipping window, and sets the four shipping
    // commands.
    static ShippingLaunchers *install(MainWindow &frame, ProgramSettings &settings,
                                      OrderDataModule &dataModule, const OrderListPage &orderList);

    void shipCurrentOrder();    // "当前订单发货"
    void shipTickedOrders();    // "当前选中订单发货"
    void shipTickedShipped();   // "已发货状态,钩选中的发货"
    void shipAllListedOrders(); // "全部订单发货"

    ShippingWindow &window() const { return m_window; }
    // Shows the window modally; tests replace it.
    std::function<void()> showWindow;

private:
    void launch(ShippingStore::Launcher launcher);

    MainWindow &m_frame;
    ShippingData &m_data;
    const OrderListPage &m_orderList;
    ShippingWindow &m_window;
};
