#pragma once

#include <functional>

#include "shippingstore.h"

class OrderListPage;
class TFormmain;
class TFormzzfh;
class TGlobal;
class Tdbhouse;

// The entries into automatic shipping from the main window ("自动发货" menu): each loads the
// shipping list from what the order list shows and then shows the auto-shipping window
// modally. The module also makes that window, once, for the whole run.
class ShippingLaunchers {
public:
    ShippingLaunchers(TFormmain &frame, Tdbhouse &dbhouse, const OrderListPage &orderList,
                      TFormzzfh &window);

    // Makes the auto-shipping window and sets the commands N68 to N71.
    static ShippingLaunchers *install(TFormmain &frame, TGlobal &settings, Tdbhouse &dbhouse,
                                      const OrderListPage &orderList);

    void N68Click(); // "当前订单发货"
    void N69Click(); // "当前选中订单发货"
    void N70Click(); // "已发货状态,钩选中的发货"
    void N71Click(); // "全部订单发货"

    TFormzzfh &window() const { return m_window; }
    // Shows the window modally; tests replace it.
    std::function<void()> showWindow;

private:
    void launch(ShippingStore::Launcher launcher);

    Tdbhouse &m_dbhouse;
    const OrderListPage &m_orderList;
    TFormzzfh &m_window;
};
