#pragma once

#include <QObject>

#include "orderlistpanel.h"
#include "productpicker.h"

class ListPageSwitch;
class OrderListPage;
class MergeView;
class NavigatorFilter;
class OrderQueryTab;
class MainWindow;
class OrderDataModule;

// The order list on the main window: puts the list page on the frame's first page and wires
// the status tabs, the query tab, the navigator-tree filters, the two views with the item
// grid, the page switching and the row colours. One instance beside the main window, for the
// whole run.
class OrderListController : public QObject, public OrderListPanel {
    Q_OBJECT
public:
    OrderListController(MainWindow &window, OrderDataModule &dataModule, QObject *parent = nullptr);
    ~OrderListController() override;

    OrderListPage *page() const { return m_page; }

    QWidget *modeButton() const override;
    void prepareFirstShowing(const QDate &today) override;
    void requery() override;
    void reopen() override;
    const DataSet *currentOrder() const override;
    void whenRowsKnown(QObject *context, std::function<void()> command) override;
    void moveToFirst() override;
    QList<qint64> listedGroups(bool tickedOnly) const override;
    void loadCouriers(const QStringList &couriers, const QString &current) override;

    // The product records window as the product pickers of the query tab and the item grid.
    void setProductPicker(const ProductPicker &picker);

    OrderQueryTab *queryTab() const { return m_queryTab; }
    NavigatorFilter *navigatorFilter() const { return m_navigatorFilter; }
    MergeView *mergeView() const { return m_mergeView; }
    ListPageSwitch *pageSwitch() const { return m_pageSwitch; }

private:
    void storeDefaultCourier(const QString &text);

    MainWindow &m_window;
    OrderDataModule &m_dataModule;
    OrderListPage *m_page;
    ListPageSwitch *m_pageSwitch; // made before the query tab, which reads its flag
    OrderQueryTab *m_queryTab;
    NavigatorFilter *m_navigatorFilter;
    MergeView *m_mergeView;
};
