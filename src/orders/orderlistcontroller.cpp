#include "orders/orderlistcontroller.h"

#include <QTabBar>
#include <QTabWidget>

#include "core/dbhouse.h"
#include "core/formmain.h"
#include "core/orderlistpage.h"
#include "orders/listpageswitch.h"
#include "orders/mergeview.h"
#include "orders/navigatorfilter.h"
#include "orders/orderquerytab.h"
#include "orders/orderrowcolours.h"
#include "orders/usertabswitch.h"
#include "platform/data/datasetmodel.h"
#include "platform/handlerguard.h"

OrderListController::OrderListController(TFormmain &window, Tdbhouse &dbhouse, QObject *parent)
    : QObject(parent), m_queryTab(new OrderQueryTab(window, dbhouse, this)),
      m_navigatorFilter(new NavigatorFilter(window, dbhouse, this)),
      m_mergeView(new MergeView(window, dbhouse, this)),
      m_pageSwitch(new ListPageSwitch(window, dbhouse, this))
{
    dbhouse.qalldd_s()->setRowColour(&OrderRowColours::listRow);

    // A click on a tab takes the focus, as it enters the page control before the change.
    QTabWidget *statusTabs = window.orderListPage()->statusTabs();
    QTabWidget *pages = m_pageSwitch->PageControl1();
    statusTabs->tabBar()->setFocusPolicy(Qt::StrongFocus);
    pages->tabBar()->setFocusPolicy(Qt::StrongFocus);

    // Only changes the user makes run the handlers; code that makes a tab active does its
    // own work.
    auto *statusSwitch = new UserTabSwitch(statusTabs);
    connect(statusSwitch, &UserTabSwitch::pressed, m_mergeView,
            [this] { guarded([this] { m_mergeView->DBGridEh1MouseDown(); }); });
    connect(statusSwitch, &UserTabSwitch::changed, m_queryTab,
            [this] { guarded([this] { m_queryTab->Control1Change(); }); });
    auto *pageSwitch = new UserTabSwitch(pages);
    connect(pageSwitch, &UserTabSwitch::changed, m_pageSwitch,
            [this] { guarded([this] { m_pageSwitch->PageControl1Change(); }); });
}

void OrderListController::setProductPicker(const ProductPicker &picker)
{
    m_queryTab->setProductPicker(picker);
    m_mergeView->setProductPicker(picker);
}
