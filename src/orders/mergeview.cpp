/*
 * Builds the item panel of the merge view under the order list page and wires it to the list. A
 * press on one of the first eight list grids runs listRowPressed(), which in merge view loads the
 * current row's group, by hbxh and iid, into the item rows and remembers that row; every press
 * also notes the row in the list state. The item grid takes its colour from the list's current row
 * and repaints whenever that row or the list changes. Add, change and double-click go through the
 * main window's line editor hook, and the cpmc edit button fills the current item from the product
 * picker.
 */
#include "mergeview.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include "controltable.h"
#include "datagrid.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "handlerguard.h"
#include "mainwindow.h"
#include "orderdatamodule.h"
#include "orderlistpage.h"
#include "orderliststate.h"
#include "orderliststore.h"
#include "orderrowcolours.h"

namespace {

QList<DataGrid::Column> itemColumns()
{
    using Column = DataGrid::Column;
    QList<DataGrid::Column> columns = {
        Column::of("iid", "", 50, false),    Column::of("cpmc", "商品名称", 160),
        Column::of("gmsl", "购买数量", 60),  Column::of("xsdj", "单价", 65),
        Column::of("zzk", "折扣", 45),       Column::of("hjje", "售价", 65),
        Column::of("tcmc", "套餐", 100),     Column::of("cpxhgg", "型号规格", 100),
        Column::of("cm", "尺码", 50),        Column::of("bz", "备注", 100),
        Column::of("mfbz", "卖家备注", 100), Column::of("ddh", "订单号", 110),
        Column::of("sfth", "屯货", 36),      Column::of("kdfy", "快递费用", 60),
        Column::of("kdmc", "快递名", 90),    Column::of("mjxz", "买家选择", 80),
    };
    // After the list is built, cpmc gets the edit button that leads to pickProductIntoItem(), and
    // sfth gets a red title.
    for (DataGrid::Column &column : columns) {
        if (column.field == QLatin1String("cpmc"))
            column.editButton = true;
        else if (column.field == QLatin1String("sfth"))
            column.titleColour = QColor(Qt::red);
    }
    return columns;
}

} // namespace

MergeView::MergeView(MainWindow &window, OrderListPage &listPage, OrderDataModule &dataModule,
                     QObject *parent)
    : QObject(parent), m_window(window), m_page(listPage), m_dataModule(dataModule)
{
    buildItemPanel();
    OrderListPage *page = &m_page;

    connectGuarded(page->modeButton(), &QPushButton::clicked, this, &MergeView::switchView);

    // Presses on the grids of the first eight tabs load the group; the grids of "屯货" and
    // "其它状态" have no such handler.
    const QList<DataGrid *> grids = page->grids();
    // Stops early when the page has fewer than eight grids.
    for (int i = 0; i < 8 && i < grids.size(); ++i) {
        connectGuarded(grids.at(i)->view(), &QAbstractItemView::pressed, this,
                       &MergeView::listRowPressed);
    }

    // Every item row takes the colour of the list's current row.
    DataSet *orders = m_dataModule.orderList();
    // The callback ignores its row argument: every item row gets the colour of the list's current
    // row. That is why the two connections below repaint the item grid on each current-row change
    // and on each reset.
    m_dataModule.mergeGroupRowsSource()->setRowColour(
        [orders](const DataSet &, int) { return OrderRowColours::itemRows(*orders); });
    connect(orders, &DataSet::currentRowChanged, this,
            [this] { m_grid->view()->viewport()->update(); });
    connect(orders, &DataSet::reset, this, [this] { m_grid->view()->viewport()->update(); });
}

void MergeView::buildItemPanel()
{
    QWidget *panel = m_page.mergeDetailPanel();
    m_grid = new DataGrid(panel);
    m_grid->setObjectName(QStringLiteral("DBGridEh10"));
    m_grid->setOwnerClassName(QStringLiteral("TFormmain"));
    m_grid->setModel(m_dataModule.mergeGroupRowsSource());
    m_grid->setColumns(itemColumns());
    m_grid->setRowNumbers(true);
    m_grid->setTitleButtons(true);
    m_grid->setAutoSortMarking(true);
    m_grid->setSortLocal(true);
    m_grid->setMultiSelect(true);
    // Room for five items under the titles, the scroll bar and the frame (the skin pads the
    // titles once shown), on the smallest screen.
    constexpr int shownItems = 5;
    // Example: a 24-pixel header, 22-pixel rows and a 17-pixel scroll bar give 24 + 5×22 + 17 + 12
    // = 163 pixels.
    m_grid->setMinimumHeight(m_grid->view()->horizontalHeader()->sizeHint().height() +
                             shownItems * m_grid->effectiveRowHeight() +
                             m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 12);

    // "保存" and "删除" belong to the row operations of the list.
    const MemberControlInfo<MergeView, QPushButton> table[] = {
        {&MergeView::m_itemAdd, "spSkinButton19", "新增", &MergeView::addItem},
        {&MergeView::m_itemChange, "spSkinButton20", "修改", &MergeView::editItem},
        {&MergeView::m_itemSave, "spSkinButton21", "保存"},
        {&MergeView::m_itemDelete, "spSkinButton22", "删除"},
    };
    // Fills the four button members, which the layout loop below reads. The two entries without a
    // handler are wired by the owner through itemSaveButton() and itemDeleteButton().
    makeMemberControls(this, table, panel);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {m_itemAdd, m_itemChange, m_itemSave, m_itemDelete})
        buttons->addWidget(button);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);

    connectGuarded(m_grid->view(), &QAbstractItemView::doubleClicked, this,
                   &MergeView::openCurrentItem);
    connectGuarded(m_grid, &DataGrid::editButtonClicked, this, &MergeView::pickProductIntoItem);
}

void MergeView::switchView()
{
    OrderListState &state = m_window.orderListState();
    // Flips the view flag, then lists again so the list matches the new view.
    state.setMergeView(!state.mergeView());
    // The item grid keeps its rows until the next press on a list row.
    m_window.refreshOrders();
}

void MergeView::listRowPressed()
{
    DataSet *orders = m_dataModule.orderList();
    // A press on a closed list does nothing, and the current order id is left unchanged.
    if (!orders->isOpen())
        return;
    const bool hasRow = orders->currentRow() >= 0;
    // With no current row, iid and the merge number are both 0, so loadGroupItems gets 0 and 0 and
    // the remembered group resets to 0.
    const qint64 iid = hasRow ? orders->integer(QStringLiteral("iid")) : 0;
    // Only the merge view loads the item grid. In the plain view, the remembered group stays that
    // of the last load.
    if (m_page.mergeView()) {
        const qint64 mergeNumber = hasRow ? orders->integer(QStringLiteral("hbxh")) : 0;
        OrderListStore::loadGroupItems(*m_dataModule.mergeGroupRows(), mergeNumber, iid);
        m_groupIid = iid;
        m_groupMergeNumber = mergeNumber;
    }
    // The order id changes only when a row exists, so a press on an empty list keeps the previous
    // id.
    if (hasRow)
        m_window.orderListState().setCurrentOrderId(iid);
}

void MergeView::pickProductIntoItem(const QString &field)
{
    // The field is compared upper-cased, so "cpmc" and "CPMC" both pass. Without a picker, nothing
    // happens.
    if (field.toUpper() != QLatin1String("CPMC") || !m_pickProduct)
        return;
    DataSet *items = m_dataModule.mergeGroupRows();
    // An item must exist to be written into.
    if (!items->isOpen() || items->isEmpty())
        return;
    // A cancelled pick returns nothing and leaves the item untouched.
    const std::optional<PickedProduct> product = m_pickProduct();
    if (!product)
        return;
    // The item stays in edit mode: leaving the row or "保存" posts it.
    items->edit();
    items->setField(QStringLiteral("cpmc"), product->name);
    items->setField(QStringLiteral("cpxhgg"), product->model);
    // The product records are closed only after a pick was used; the early returns above leave
    // them as they are.
    m_dataModule.productRecords()->close();
}

void MergeView::openLineEditor(bool addMode)
{
    // Without the hook set, no editor opens.
    if (m_window.hooks().openLineEditor)
        m_window.hooks().openLineEditor(addMode);
}

void MergeView::addItem()
{
    openLineEditor(true);
}

void MergeView::editItem()
{
    DataSet *items = m_dataModule.mergeGroupRows();
    if (!items->isOpen())
        return;
    openLineEditor(false);
    // Back to the item last clicked.
    const qint64 iid = m_window.orderListState().currentOrderId();
    // The item set is checked again because the editor hook ran in between, and 0 means no order
    // has been noted yet.
    if (iid != 0 && items->isOpen())
        items->locate(QStringLiteral("iid"), iid);
}

void MergeView::openCurrentItem()
{
    DataSet *items = m_dataModule.mergeGroupRows();
    // A double-click opens the editor in change mode only when an item exists.
    if (!items->isOpen() || items->isEmpty())
        return;
    openLineEditor(false);
}
