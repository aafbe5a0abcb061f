#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include "productpicker.h"
#include "valuepickwindow.h"

class DataGrid;
class MergeView;
class OrderListPage;
class QCheckBox;
class QPushButton;
class SingleOrderPage;
class MainWindow;
class OrderDataModule;

// The buttons of the list's tab "订单操作" and of the item panel, and the pick lists of the
// status grids' courier, status and product columns. Edits made in the grids stay pending
// until the row changes or "保存" posts them; "撤销" restores the stored values.
class RowOperations : public QObject {
    Q_OBJECT
public:
    RowOperations(MainWindow &window, OrderListPage &page, MergeView &mergeView,
                  SingleOrderPage &singleOrder, OrderDataModule &dataModule,
                  QObject *parent = nullptr);

    void setProductPicker(ProductPicker picker) { m_pickProduct = std::move(picker); }
    void setValuePicker(ValuePicker picker) { m_pickValue = std::move(picker); }

    QPushButton *button(const char *name) const;
    QCheckBox *tickAllBox() const { return m_tickAll; }

    // The handlers; the button table in the .cpp names the button of each.
    void copyAsNewRow();
    void previousRow();
    void nextRow();
    void saveListEdits();
    void deleteRow();
    void undoListEdits();
    void tickAllListed();
    // The item panel's "保存" and "删除".
    void saveItemEdits();
    void deleteItem();
    // The edit button of a status grid's current cell.
    void pickCellValue(DataGrid *grid, const QString &field);

private:
    void buildButtons();
    bool listHasRows() const;
    void pickChoiceInto(DataGrid *grid, const QString &field);

    MainWindow &m_window;
    OrderListPage &m_page;
    MergeView &m_mergeView;
    SingleOrderPage &m_singleOrder;
    OrderDataModule &m_dataModule;
    ProductPicker m_pickProduct;
    ValuePicker m_pickValue;
    QCheckBox *m_tickAll = nullptr;
    QHash<QString, QPushButton *> m_buttons;
};
