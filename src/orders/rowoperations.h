#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include "valuepickwindow.h"
#include "productpicker.h"

class DataGrid;
class MergeView;
class OrderListPage;
class QCheckBox;
class QPushButton;
class SingleOrderPage;
class TFormmain;
class Tdbhouse;

// The buttons of the list's tab "订单操作" and of the item panel, and the pick lists of the
// status grids' courier, status and product columns. Edits made in the grids stay pending
// until the row changes or "保存" posts them; "撤销" restores the stored values.
class RowOperations : public QObject {
    Q_OBJECT
public:
    RowOperations(TFormmain &window, OrderListPage &page, MergeView &mergeView,
                  SingleOrderPage &singleOrder, Tdbhouse &dbhouse, QObject *parent = nullptr);

    void setProductPicker(ProductPicker picker) { m_pickProduct = std::move(picker); }
    void setValuePicker(ValuePicker picker) { m_pickValue = std::move(picker); }

    QPushButton *button(const char *name) const;
    QCheckBox *cbxz() const { return m_cbxz; }

    void spSkinButton10Click(); // "复制新增"
    void spSkinButton11Click(); // "前一条"
    void spSkinButton12Click(); // "后一条"
    void spSkinButton13Click(); // "保存"
    void spSkinButton14Click(); // "删除"
    void spSkinButton15Click(); // "撤销"
    void cbxzClick();           // "全选/取消"
    void spSkinButton21Click(); // item panel "保存"
    void spSkinButton22Click(); // item panel "删除"
    // The edit button of a status grid's current cell.
    void DBGridEh1EditButtonClick(DataGrid *grid, const QString &field);

private:
    void buildButtons();
    bool listHasRows() const;
    void pickInto(DataGrid *grid, const QString &field);

    TFormmain &m_window;
    OrderListPage &m_page;
    MergeView &m_mergeView;
    SingleOrderPage &m_singleOrder;
    Tdbhouse &m_dbhouse;
    ProductPicker m_pickProduct;
    ValuePicker m_pickValue;
    QCheckBox *m_cbxz = nullptr;
    QHash<QString, QPushButton *> m_buttons;
};
