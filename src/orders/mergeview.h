#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

#include "productpicker.h"

class DataGrid;
class QPushButton;
class OrderListPage;
class MainWindow;
class OrderDataModule;

// The two views of the order list and the item grid of the merge view. The list's state holds
// the view (its button on the list shows it): every row listed, or one row per buyer and capture
// date. In the merge view a mouse press on a list row loads the whole merge group of that row into
// the item grid (keyboard moves do not). A press notes the row as the current order.
class MergeView : public QObject {
    Q_OBJECT
public:
    MergeView(MainWindow &window, OrderListPage &page, OrderDataModule &dataModule,
              QObject *parent = nullptr);

    void setProductPicker(ProductPicker picker) { m_pickProduct = std::move(picker); }

    DataGrid *itemGrid() const { return m_grid; }
    // The item panel's "保存" and "删除", handled by the row operations.
    QPushButton *itemSaveButton() const { return m_itemSave; }
    QPushButton *itemDeleteButton() const { return m_itemDelete; }
    // The list row whose merge group the item grid holds (0 before the first load). The line
    // editor takes the group's shared columns from this row, not from the list's current row,
    // which keyboard moves may have taken to another group.
    qint64 groupRowIid() const { return m_groupIid; }
    qint64 groupMergeNumber() const { return m_groupMergeNumber; }

    // Switches between the two views and lists again.
    void switchView();
    // A press on a list grid, or on the tab strip of the status tabs (wired by the owner).
    void listRowPressed();
    // The item grid's edit button: a product into the current item.
    void pickProductIntoItem(const QString &field);
    void addItem();
    void editItem();
    void openCurrentItem();

private:
    void buildItemPanel();
    void openLineEditor(bool addMode);

    MainWindow &m_window;
    OrderListPage &m_page;
    OrderDataModule &m_dataModule;
    DataGrid *m_grid = nullptr;
    QPushButton *m_itemAdd = nullptr;
    QPushButton *m_itemChange = nullptr;
    QPushButton *m_itemSave = nullptr;
    QPushButton *m_itemDelete = nullptr;
    ProductPicker m_pickProduct;
    qint64 m_groupIid = 0;
    qint64 m_groupMergeNumber = 0;
};
