#pragma once

#include <QObject>

#include "productpicker.h"
#include "valuepickwindow.h"

class OrderCommands;
class OrderListController;
class RowOperations;
class SingleOrderPage;
class MainWindow;
class OrderDataModule;

// Order editing on the main window: puts the single-order page on the frame's page "tabs2",
// the order commands on the list's pop-up menu and the main menu, the row operations on the
// list's tab "订单操作", and the merge-group line editor behind the item grid's buttons.
// One instance beside the order list, for the whole run.
class OrderEditing : public QObject {
    Q_OBJECT
public:
    OrderEditing(MainWindow &window, OrderListController &orderList, OrderDataModule &dataModule,
                 QObject *parent = nullptr);
    ~OrderEditing() override;

    // The product records window as the product pickers of the page, the grids and the line
    // editor; the pick list of the grids' status and courier columns.
    void setProductPicker(const ProductPicker &picker);
    void setValuePicker(const ValuePicker &picker);

    SingleOrderPage *singleOrderPage() const { return m_page; }
    OrderCommands *commands() const { return m_commands; }
    RowOperations *rowOperations() const { return m_rowOperations; }

    // Shows the line editor modally for a new item of the item grid's group, or its current
    // item.
    void openLineEditor(bool addMode);

private:
    MainWindow &m_window;
    OrderListController &m_orderList;
    OrderDataModule &m_dataModule;
    SingleOrderPage *m_page;
    OrderCommands *m_commands;
    RowOperations *m_rowOperations;
    ProductPicker m_pickProduct;
};
