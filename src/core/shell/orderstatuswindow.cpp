/*
 * A separate top-level window that lists the order status texts of tb_ddztb in a read-only grid
 * with row numbers and title buttons that sort locally. The constructor builds the query, its
 * model, the grid and a label without reading anything. showEvent opens the query on the first
 * showing only.
 */
#include "orderstatuswindow.h"

#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include "datagrid.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "handlerguard.h"

OrderStatusWindow::OrderStatusWindow(const Connection &db, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("供应商档案维护"));
    resize(468, 325);

    // The query names its only column 订单状态, which is the field the grid's single column binds to.
    m_query = new DataSet(QStringLiteral("ADOQuery1"), QStringLiteral("订单状态列表"), this);
    m_query->setDatabase(db);
    m_query->setSql(QStringLiteral("select ddzt as 订单状态 from tb_ddztb"));
    m_model = new DataSetModel(m_query, this);
    m_model->setObjectName(QStringLiteral("DataSource1"));

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_model);
    // There is one column, 366 wide, inside the 468-wide window, and its title is the field name.
    DataGrid::Column status;
    status.field = QStringLiteral("订单状态");
    status.title = status.field;
    status.width = 366;
    m_grid->setColumns({status});
    m_grid->setReadOnly(true);
    m_grid->setRowNumbers(true);
    m_grid->setTitleButtons(true);
    m_grid->setAutoSortMarking(true);
    m_grid->setSortLocal(true);

    auto *label = new QLabel(QStringLiteral("Label1"), this);
    label->setObjectName(QStringLiteral("Label1"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(label);
}

void OrderStatusWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Read once: later showings keep the list as it was first read.
    guarded([this] {
        if (!m_query->isOpen())
            m_query->open();
    });
}
