#pragma once

#include <QObject>

#include "orders/productpicker.h"

class ListPageSwitch;
class MergeView;
class NavigatorFilter;
class OrderQueryTab;
class TFormmain;
class Tdbhouse;

// The order list on the main window: wires the status tabs, the query tab, the navigator-tree
// filters, the two views with the item grid, the page switching and the row colours to the
// frame's controls. One instance beside the main window, for the whole run.
class OrderListController : public QObject {
    Q_OBJECT
public:
    OrderListController(TFormmain &window, Tdbhouse &dbhouse, QObject *parent = nullptr);

    // The product records window as the product pickers of the query tab and the item grid.
    void setProductPicker(const ProductPicker &picker);

    OrderQueryTab *queryTab() const { return m_queryTab; }
    NavigatorFilter *navigatorFilter() const { return m_navigatorFilter; }
    MergeView *mergeView() const { return m_mergeView; }
    ListPageSwitch *pageSwitch() const { return m_pageSwitch; }

private:
    OrderQueryTab *m_queryTab;
    NavigatorFilter *m_navigatorFilter;
    MergeView *m_mergeView;
    ListPageSwitch *m_pageSwitch;
};
