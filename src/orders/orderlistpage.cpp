/*
 * Builds the order-list page: a command panel with the operations tab (the default courier box)
 * and the query tab (date range, date shortcuts, filters and buttons), above a vertical splitter
 * that holds the status tabs and the merge item panel. Each status tab gets a DataGrid on the one
 * shared order model, with columns from columnsOf, which starts from the "全部" design columns and
 * hides, removes, retitles or moves some of them for each tab. Only the current tab's grid keeps
 * the model; showRowsInCurrentGrid moves it on every tab change. The merge-view flag lives in
 * OrderListState, and showView follows its mergeViewChanged signal. filter() reads the controls
 * back as an OrderListFilter for OrderListQuery.
 */
#include "orderlistpage.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSizePolicy>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "datasetmodel.h"
#include "orderliststate.h"
#include "usertabwidget.h"

namespace {

// The mode button's caption names the view it switches to.
const QString toMergeCaption = QStringLiteral("合并模式");
const QString toDetailCaption = QStringLiteral("详细模式");

// The columns of DBGridEh1, the grid of "全部", in design order.
QList<DataGrid::Column> allOrdersColumns()
{
    using Column = DataGrid::Column;
    // The order here is the order of the "全部" grid; columnsOf finds columns by field name, so
    // moving or adding one here changes every tab that keeps it.
    QList<DataGrid::Column> columns = {
        Column::of("sfxz", "选中", 36),
        Column::of("hbxh", "智能序号", 60),
        Column::of("qzbz", "旗帜", 36),
        Column::of("tbyhm", "买家店铺名称", 110),
        Column::of("dysj", "打印日期", 130),
        Column::of("kdmc", "快递名称", 90),
        Column::of("kddh", "快递单号", 110),
        Column::of("sfrdz", "收货人地址", 220),
        Column::of("sfrxm", "收货人姓名", 70),
        Column::of("bz", "买家备注", 100),
        Column::of("mfbz", "卖方备注", 100),
        Column::of("ys", "颜色", 60),
        Column::of("cm", "尽码", 50),
        Column::of("cpmc", "商品名称", 160),
        Column::of("cpxhgg", "商品型号规格", 100, false),
        Column::of("hh", "商品编码", 80),
        Column::of("sfth", "屯货", 36),
        Column::of("tcmc", "套餐名称", 100, false),
        Column::of("sjh", "手机号码", 95),
        Column::of("dhhm", "电话", 95),
        Column::of("xsdj", "销售单价", 65),
        Column::of("ddzt", "订单状态", 150),
        Column::of("gmsl", "购买数量", 60),
        Column::of("hjje", "售价", 65),
        Column::of("kdfy", "快递费用", 60),
        Column::of("ddh", "订单号", 110),
        Column::of("cjrq", "订单成交日期", 130),
        Column::of("kdps", "快递派送", 70),
        Column::of("zzk", "折扣", 45),
        Column::of("mcdp", "卖出店铺", 90),
        Column::of("sjcjrq", "采集日期", 130),
        Column::of("sfdy", "是否已打印", 45),
        Column::of("iid", "", 50, false),
        Column::of("mjxz", "买家选择", 80),
    };
    // Field names are distinct, so each column gets at most one of these extras.
    for (DataGrid::Column &each : columns) {
        if (each.field == QLatin1String("kddh"))
            each.titleColour = QColor(Qt::cyan);
        else if (each.field == QLatin1String("sfth"))
            each.titleColour = QColor(Qt::red);
        else if (each.field == QLatin1String("kdmc") || each.field == QLatin1String("cpmc"))
            each.editButton = true;
        else if (each.field == QLatin1String("ddh"))
            // An item row's number: a whole imported order number with its item suffix, so
            // that the "_2" rows can be told apart.
            each.widest = QStringLiteral("1234567890123456789_12");
    }
    return columns;
}

// Linear search that returns the first column whose field matches, or -1. The hide and remove
// lambdas in columnsOf skip a -1 result.
int indexOfField(const QList<DataGrid::Column> &columns, const QString &field)
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).field == field)
            return i;
    }
    return -1;
}

// The width is fixed in pixels, so the box does not grow with the layout.
QLineEdit *makeEdit(const char *name, QWidget *parent, int width)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(width);
    return edit;
}

QPushButton *makeButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// A ">>>" picker button beside a box; hidden until the box has the focus. Its place stays
// reserved while it is hidden, so nothing beside it moves when it shows.
QPushButton *makePickerButton(const char *name, QWidget *parent)
{
    QPushButton *button = makeButton(name, QStringLiteral(">>>"), parent);
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
    button->setVisible(false);
    return button;
}

} // namespace

// Worked example for Paid: the default branch hides cjrq, mjxz stays, and the tail "xsdj, ddzt,
// gmsl, hjje, kdfy" becomes "xsdj, hjje, kdfy, ddzt, gmsl". All returns the design columns
// unchanged.
QList<DataGrid::Column> OrderListPage::columnsOf(StatusTab tab)
{
    QList<DataGrid::Column> columns = allOrdersColumns();
    // Hiding keeps the column in the grid with visible set to false.
    auto hide = [&columns](const char *field) {
        const int i = indexOfField(columns, QString::fromLatin1(field));
        if (i >= 0)
            columns[i].visible = false;
    };
    // Removing drops the column from the list, so it is not in that tab's grid at all.
    auto remove = [&columns](const char *field) {
        const int i = indexOfField(columns, QString::fromLatin1(field));
        if (i >= 0)
            columns.removeAt(i);
    };

    switch (tab) {
    case StatusTab::All:
        break;
    case StatusTab::Held:
    // Held and Closed keep the deal date under a shorter title and hide the collect date; every
    // other tab except All hides the deal date.
    case StatusTab::Closed: {
        const int dealDate = indexOfField(columns, QStringLiteral("cjrq"));
        columns[dealDate].title = QStringLiteral("成交日期");
        hide("sjcjrq");
        break;
    }
    default:
        hide("cjrq");
        break;
    }

    if (tab == StatusTab::Refund || tab == StatusTab::Exchange || tab == StatusTab::Held ||
        tab == StatusTab::Closed)
        remove("mjxz");

    if (tab == StatusTab::Paid || tab == StatusTab::Exchange || tab == StatusTab::Held ||
        tab == StatusTab::Closed) {
        // Amount and courier fee stand before the status.
        for (const char *field : {"hjje", "kdfy"}) {
            const int from = indexOfField(columns, QString::fromLatin1(field));
            // The insert index is looked up after takeAt, so it counts positions in the shortened
            // list; moving hjje first and then kdfy leaves them in that order before ddzt.
            const DataGrid::Column moved = columns.takeAt(from);
            columns.insert(indexOfField(columns, QStringLiteral("ddzt")), moved);
        }
    }
    return columns;
}

OrderListPage::OrderListPage(DataSetModel *orders, OrderListState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_orders(orders)
{
    setObjectName(QStringLiteral("OrderListPage"));

    m_modeButton = makeButton("bitbtnms", toMergeCaption, this);

    m_panelTabs = new QTabWidget(this);
    m_panelTabs->setObjectName(QStringLiteral("PageControl3"));
    m_panelTabs->addTab(buildOperationsTab(), QStringLiteral("订单操作"));
    m_panelTabs->addTab(buildQueryTab(), QStringLiteral("订单查询"));
    // Index 1 is the query tab, so the page opens on "订单查询".
    m_panelTabs->setCurrentIndex(1);
    // Maximum vertical policy keeps the panel at its size hint; the splitter, added with stretch
    // 1, takes the remaining height.
    m_panelTabs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    m_statusTabs = new UserTabWidget(this);
    m_statusTabs->setObjectName(QStringLiteral("Control1"));
    m_statusTabs->setTabPosition(QTabWidget::South);
    // The names are indexed in the order of OrderListQuery::allTabs, so the i-th name belongs to
    // the i-th tab.
    static const char *const gridNames[] = {"DBGridEh1", "DBGridEh2", "DBGridEh3", "DBGridEh4",
                                            "DBGridEh5", "DBGridEh6", "DBGridEh7", "DBGridEh8",
                                            "DBGridEh9", "DBGridEh11"};
    const QList<StatusTab> tabs = OrderListQuery::allTabs();
    for (int i = 0; i < tabs.size(); ++i) {
        auto *tabPage = new QWidget(m_statusTabs);
        tabPage->setObjectName(OrderListQuery::tabName(tabs.at(i)));
        auto *grid = new DataGrid(tabPage);
        grid->setObjectName(QString::fromLatin1(gridNames[i]));
        grid->setOwnerClassName(QStringLiteral("TFormmain"));
        grid->setModel(orders);
        grid->setColumns(columnsOf(tabs.at(i)));
        grid->setRowNumbers(true);
        grid->setTitleButtons(true);
        grid->setAutoSortMarking(true);
        grid->setMultiSortMarking(true);
        grid->setSortLocal(true);
        // The first tab in allTabs is All, so its grid is the only one without multiple selection.
        grid->setMultiSelect(i > 0);
        auto *tabLayout = new QVBoxLayout(tabPage);
        tabLayout->setContentsMargins(0, 0, 0, 0);
        tabLayout->addWidget(grid);
        m_statusTabs->addTab(tabPage, OrderListQuery::tabCaption(tabs.at(i)));
        m_grids << grid;
    }
    // The first addTab made index 0 current, so after this call only DBGridEh1 keeps the model.
    showRowsInCurrentGrid();
    // Connected before any handler of the tabs, so the grid shows the rows when they run.
    connect(m_statusTabs, &QTabWidget::currentChanged, this, &OrderListPage::showRowsInCurrentGrid);

    m_commandPanel = new QWidget(this);
    m_commandPanel->setObjectName(QStringLiteral("Panel14"));
    m_commandPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *commandPanelLayout = new QVBoxLayout(m_commandPanel);
    commandPanelLayout->setContentsMargins(0, 0, 0, 0);
    commandPanelLayout->addWidget(m_panelTabs);

    m_mergeDetailPanel = new QWidget(this);
    m_mergeDetailPanel->setObjectName(QStringLiteral("panel5"));
    // Kept hidden until showView runs with merge set to true.
    m_mergeDetailPanel->setVisible(false);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    // Neither pane can be dragged down to zero height.
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_statusTabs);
    splitter->addWidget(m_mergeDetailPanel);
    // With stretch factors 3 and 1, the tabs get three quarters of any extra height and the item
    // panel gets one quarter.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_commandPanel);
    layout->addWidget(splitter, 1);

    // Applies the current state before connecting, so the caption and the panel match the state
    // from the start and then follow each change.
    showView(m_state.mergeView());
    connect(&m_state, &OrderListState::mergeViewChanged, this, &OrderListPage::showView);
}

// Gives the model to the grid of the current tab first, then takes it from all the others. When
// there is no current tab (index -1), every grid is left without the model.
void OrderListPage::showRowsInCurrentGrid()
{
    const int current = m_statusTabs->currentIndex();
    if (current >= 0 && current < m_grids.size())
        m_grids.at(current)->setModel(m_orders);
    for (int i = 0; i < m_grids.size(); ++i) {
        if (i != current)
            m_grids.at(i)->setModel(nullptr);
    }
}

// The caption names the other view; the command panel is shown in both views.
void OrderListPage::showView(bool merge)
{
    m_modeButton->setText(merge ? toDetailCaption : toMergeCaption);
    m_commandPanel->setVisible(true);
    m_mergeDetailPanel->setVisible(merge);
}

// The controller connects the box's currentTextChanged to storeDefaultCourier, and loadCouriers
// refills it with its signals blocked.
QWidget *OrderListPage::buildOperationsTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tabOperations"));
    m_defaultCourierBox = new QComboBox(page);
    m_defaultCourierBox->setObjectName(QStringLiteral("ComboBox8"));
    m_defaultCourierBox->setEditable(true);
    m_defaultCourierBox->setMinimumWidth(140);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("默认快递："), page));
    layout->addWidget(m_defaultCourierBox);
    layout->addStretch();
    return page;
}

// The picker buttons start hidden, but their size policy keeps their place in these rows.
QWidget *OrderListPage::buildQueryTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tabQuery"));

    m_tickAllBox = new QCheckBox(QStringLiteral("全选/取消"), page);
    m_tickAllBox->setObjectName(QStringLiteral("cbxz2"));
    m_dateFromBox = makeEdit("editrq1", page, 96);
    m_dateToBox = makeEdit("editrq2", page, 96);
    m_shopFilterBox = makeEdit("editdp", page, 120);
    m_productFilterBox = makeEdit("editspmc", page, 140);

    auto *range = new QGroupBox(QStringLiteral("日期范围"), page);
    range->setObjectName(QStringLiteral("gbDateRange"));
    auto *rangeLayout = new QHBoxLayout(range);
    rangeLayout->setContentsMargins(6, 0, 6, 0);
    // Each entry holds the address of a member pointer, so the loop below both creates a radio
    // button and stores it in that member.
    const struct {
        QRadioButton **radio;
        const char *name;
        const char *caption;
    } shortcuts[] = {{&m_todayButton, "rrrq1", "当天"},
                     {&m_thisWeekButton, "rrq2", "当周"},
                     {&m_thisMonthButton, "rrq3", "当月"},
                     {&m_anyDayButton, "RadioButton1", "全部"}};
    for (const auto &shortcut : shortcuts) {
        auto *radio = new QRadioButton(QString::fromUtf8(shortcut.caption), range);
        radio->setObjectName(QString::fromLatin1(shortcut.name));
        rangeLayout->addWidget(radio);
        *shortcut.radio = radio;
    }
    // All four radio buttons share the group box as parent, so they are mutually exclusive and
    // "当天" starts as the checked one.
    m_todayButton->setChecked(true);

    // Two rows: the date range with its shortcuts, then the filters and commands.
    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("开始日期："), page));
    dates->addWidget(m_dateFromBox);
    m_dateFromPicker = makePickerButton("BitBtn7", page);
    dates->addWidget(m_dateFromPicker);
    dates->addSpacing(8);
    dates->addWidget(new QLabel(QStringLiteral("结束日期："), page));
    dates->addWidget(m_dateToBox);
    m_dateToPicker = makePickerButton("BitBtn8", page);
    dates->addWidget(m_dateToPicker);
    dates->addSpacing(8);
    dates->addWidget(range);
    dates->addStretch();

    auto *filters = new QHBoxLayout;
    filters->addWidget(m_tickAllBox);
    filters->addSpacing(8);
    filters->addWidget(new QLabel(QStringLiteral("买家店铺名："), page));
    filters->addWidget(m_shopFilterBox);
    filters->addSpacing(8);
    filters->addWidget(new QLabel(QStringLiteral("商品名称："), page));
    filters->addWidget(m_productFilterBox);
    m_productPicker = makePickerButton("BitBtn10", page);
    filters->addWidget(m_productPicker);
    filters->addSpacing(8);
    m_queryButton = makeButton("spSkinButton16", QStringLiteral("查询"), page);
    filters->addWidget(m_queryButton);
    m_filterButton = makeButton("spSkinButton25", QStringLiteral("高级筛选"), page);
    filters->addWidget(m_filterButton);
    filters->addStretch();

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    layout->addLayout(dates);
    layout->addLayout(filters);

    // Tab in reading order; a picker button is a stop while its box has the focus.
    const QList<QWidget *> chain = {
        m_dateFromBox,      m_dateFromPicker,  m_dateToBox,    m_dateToPicker, m_todayButton,
        m_thisWeekButton,   m_thisMonthButton, m_anyDayButton, m_tickAllBox,   m_shopFilterBox,
        m_productFilterBox, m_productPicker,   m_queryButton,  m_filterButton};
    // Links each neighbouring pair: the 14 widgets give 13 setTabOrder calls, and Tab follows the
    // chain from the first to the last.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
    return page;
}

// The texts are taken exactly as typed; OrderListQuery::build parses the dates and throws
// InvalidDateError for text it cannot read.
OrderListFilter OrderListPage::filter() const
{
    OrderListFilter filter;
    filter.dateFrom = m_dateFromBox->text();
    filter.dateTo = m_dateToBox->text();
    filter.buyer = m_shopFilterBox->text();
    filter.product = m_productFilterBox->text();
    filter.tab = activeTab();
    filter.mergeView = mergeView();
    return filter;
}

// Tabs were added in allTabs order, so the tab index is also the index into allTabs. An index out
// of range, including -1, reads as All.
StatusTab OrderListPage::activeTab() const
{
    const QList<StatusTab> tabs = OrderListQuery::allTabs();
    const int index = m_statusTabs->currentIndex();
    return index >= 0 && index < tabs.size() ? tabs.at(index) : StatusTab::All;
}

// Changing the current index emits currentChanged, and showRowsInCurrentGrid then moves the model
// to the grid of that tab.
void OrderListPage::setActiveTab(StatusTab tab)
{
    m_statusTabs->setCurrentIndex(int(OrderListQuery::allTabs().indexOf(tab)));
}

// Read from the shared OrderListState, not from a control on the page.
bool OrderListPage::mergeView() const
{
    return m_state.mergeView();
}

// QList::value returns nullptr for an index out of range, including -1 for a tab that is not in
// allTabs.
DataGrid *OrderListPage::grid(StatusTab tab) const
{
    return m_grids.value(int(OrderListQuery::allTabs().indexOf(tab)));
}
