#pragma once

#include <QList>
#include <QWidget>

#include "datagrid.h"
#include "orderlistquery.h"

class DataSet;
class DataSetModel;
class OrderListState;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class UserTabWidget;

// The page "全部订单信息": the operations and query tabs above, and the ten status tabs, each
// with its grid on the one order-list model, so that all grids share the rows and the current
// row. Only the grid of the tab on view holds the model: a grid keeps an entry for each row in
// its row header, which for a list of a million orders in ten grids would cost more memory than
// the list itself. The page only holds controls; the main window and the order-list commands drive
// it. The mode button's caption and the item panel show the view of the list's state.
class OrderListPage : public QWidget {
    Q_OBJECT
public:
    OrderListPage(DataSetModel *orders, OrderListState &state, QWidget *parent = nullptr);

    // The list's filter as the controls hold it now.
    OrderListFilter filter() const;
    StatusTab activeTab() const;
    void setActiveTab(StatusTab tab);
    // The list shows one row per merge group (the state's view).
    bool mergeView() const;

    // The grid of a status tab, and all ten in the order DBGridEh1..9, DBGridEh11.
    DataGrid *grid(StatusTab tab) const;
    QList<DataGrid *> grids() const { return m_grids; }

    // The design columns of each status tab's grid.
    static QList<DataGrid::Column> columnsOf(StatusTab tab);

    UserTabWidget *statusTabs() const { return m_statusTabs; } // Control1
    QTabWidget *panelTabs() const { return m_panelTabs; }      // "订单操作" / "订单查询"
    QLineEdit *dateFromBox() const { return m_dateFromBox; }
    QLineEdit *dateToBox() const { return m_dateToBox; }
    QLineEdit *shopFilterBox() const { return m_shopFilterBox; }
    QLineEdit *productFilterBox() const { return m_productFilterBox; }
    // The query tab's controls.
    QCheckBox *tickAllBox() const { return m_tickAllBox; }              // "全选/取消"
    QRadioButton *todayButton() const { return m_todayButton; }         // "当天"
    QRadioButton *thisWeekButton() const { return m_thisWeekButton; }   // "当周"
    QRadioButton *thisMonthButton() const { return m_thisMonthButton; } // "当月"
    QRadioButton *anyDayButton() const { return m_anyDayButton; }       // "全部"
    QPushButton *dateFromPicker() const { return m_dateFromPicker; }    // picker of editrq1
    QPushButton *dateToPicker() const { return m_dateToPicker; }        // picker of editrq2
    QPushButton *productPicker() const { return m_productPicker; }      // picker of editspmc
    QPushButton *queryButton() const { return m_queryButton; }          // "查询"
    QPushButton *filterButton() const { return m_filterButton; }        // "高级筛选"
    // The list mode button; the frame puts it on its toolbar.
    QPushButton *modeButton() const { return m_modeButton; }
    QComboBox *defaultCourierBox() const { return m_defaultCourierBox; } // default courier
    // The panel of the operations and query tabs, shown in both views.
    QWidget *commandPanel() const { return m_commandPanel; }
    // The item panel under the list, behind a splitter; hidden until the merge view is on.
    // The order-list subsystem fills it with the item grid of the clicked merge group.
    QWidget *mergeDetailPanel() const { return m_mergeDetailPanel; }

private:
    QWidget *buildOperationsTab();
    QWidget *buildQueryTab();
    void showView(bool merge);
    void showRowsInCurrentGrid();

    OrderListState &m_state;
    DataSetModel *m_orders;
    QTabWidget *m_panelTabs;
    UserTabWidget *m_statusTabs;
    QList<DataGrid *> m_grids;
    QLineEdit *m_dateFromBox;
    QLineEdit *m_dateToBox;
    QLineEdit *m_shopFilterBox;
    QLineEdit *m_productFilterBox;
    QCheckBox *m_tickAllBox;
    QRadioButton *m_todayButton;
    QRadioButton *m_thisWeekButton;
    QRadioButton *m_thisMonthButton;
    QRadioButton *m_anyDayButton;
    QPushButton *m_dateFromPicker;
    QPushButton *m_dateToPicker;
    QPushButton *m_productPicker;
    QPushButton *m_queryButton;
    QPushButton *m_filterButton;
    QPushButton *m_modeButton;
    QComboBox *m_defaultCourierBox;
    QWidget *m_commandPanel;
    QWidget *m_mergeDetailPanel;
};
