#pragma once

#include <QList>
#include <QWidget>

#include "datagrid.h"
#include "orderlistquery.h"

class DataSet;
class DataSetModel;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The page "全部订单信息": the operations and query tabs above, and the ten status tabs, each
// with its grid on the one order-list model, so that all grids share the rows and the current
// row. The page only holds controls; the main window and the order-list commands drive it.
class OrderListPage : public QWidget {
    Q_OBJECT
public:
    explicit OrderListPage(DataSetModel *orders, QWidget *parent = nullptr);

    // The list's filter as the controls hold it now.
    OrderListFilter filter() const;
    StatusTab activeTab() const;
    void setActiveTab(StatusTab tab);
    // The list shows one row per merge group while the mode button does not read "合并模式".
    bool mergeView() const;

    // The grid of a status tab, and all ten in the order DBGridEh1..9, DBGridEh11.
    DataGrid *grid(StatusTab tab) const;
    QList<DataGrid *> grids() const { return m_grids; }

    // The design columns of each status tab's grid.
    static QList<DataGrid::Column> columnsOf(StatusTab tab);

    QTabWidget *statusTabs() const { return m_statusTabs; } // Control1
    QTabWidget *panelTabs() const { return m_panelTabs; }   // "订单操作" / "订单查询"
    QLineEdit *editrq1() const { return m_editrq1; }
    QLineEdit *editrq2() const { return m_editrq2; }
    QLineEdit *editdp() const { return m_editdp; }
    QLineEdit *editspmc() const { return m_editspmc; }
    QPushButton *bitbtnms() const
    {
        return m_bitbtnms;
    } // list mode; the frame puts it on its toolbar
    QComboBox *ComboBox8() const { return m_comboBox8; } // default courier
    // The panel of the operations and query tabs, shown in both views.
    QWidget *Panel14() const { return m_panel14; }
    // The item panel under the list, behind a splitter; hidden until the merge view is on.
    // The order-list subsystem fills it with the item grid of the clicked merge group.
    QWidget *panel5() const { return m_panel5; }

private:
    QWidget *buildOperationsTab();
    QWidget *buildQueryTab();

    QTabWidget *m_panelTabs;
    QTabWidget *m_statusTabs;
    QList<DataGrid *> m_grids;
    QLineEdit *m_editrq1;
    QLineEdit *m_editrq2;
    QLineEdit *m_editdp;
    QLineEdit *m_editspmc;
    QPushButton *m_bitbtnms;
    QComboBox *m_comboBox8;
    QWidget *m_panel14;
    QWidget *m_panel5;
};
