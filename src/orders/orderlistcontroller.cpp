#include "orderlistcontroller.h"

#include <QComboBox>
#include <QDate>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include "datagrid.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "explainederror.h"
#include "gridsetup.h"
#include "handlerguard.h"
#include "listpageswitch.h"
#include "listrowsgate.h"
#include "mainwindow.h"
#include "mergenumbers.h"
#include "mergeview.h"
#include "navigatorfilter.h"
#include "orderdatamodule.h"
#include "orderlistpage.h"
#include "orderlistquery.h"
#include "orderquerytab.h"
#include "orderrowcolours.h"
#include "programsettings.h"
#include "usertabwidget.h"

namespace {

// The list page in the frame's page host, made before the parts that wire its controls.
OrderListPage *makePage(MainWindow &window, OrderDataModule &dataModule)
{
    QWidget *host = window.orderListHost();
    auto *page = new OrderListPage(dataModule.orderListSource(), window.orderListState(), host);
    host->layout()->addWidget(page);
    return page;
}

QString dateText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

OrderListController::OrderListController(MainWindow &window, OrderDataModule &dataModule,
                                         QObject *parent)
    : QObject(parent), m_window(window), m_dataModule(dataModule),
      m_page(makePage(window, dataModule)),
      m_pageSwitch(new ListPageSwitch(window, dataModule, this)),
      m_queryTab(new OrderQueryTab(window, *m_page, dataModule, *m_pageSwitch, this)),
      m_navigatorFilter(new NavigatorFilter(window, *m_page, dataModule, this)),
      m_mergeView(new MergeView(window, *m_page, dataModule, this))
{
    dataModule.orderListSource()->setRowColour(&OrderRowColours::listRow);

    // A click on a tab takes the focus, as it enters the page control before the change.
    UserTabWidget *statusTabs = m_page->statusTabs();
    UserTabWidget *pages = window.pages();
    statusTabs->tabBar()->setFocusPolicy(Qt::StrongFocus);
    pages->tabBar()->setFocusPolicy(Qt::StrongFocus);

    // Input on the status tabs enters the page control as well, before the change it makes.
    connect(statusTabs, &UserTabWidget::userInput, m_pageSwitch, &ListPageSwitch::inputReached);
    // Only changes the user makes run the handlers; code that makes a tab active does its
    // own work.
    connectGuarded(statusTabs, &UserTabWidget::tabPressed, m_mergeView, &MergeView::listRowPressed);
    connectGuarded(statusTabs, &UserTabWidget::userChanged, m_queryTab,
                   &OrderQueryTab::statusTabChanged);
    connectGuarded(pages, &UserTabWidget::userChanged, m_pageSwitch, &ListPageSwitch::pageChanged);

    connectGuarded(m_page->defaultCourierBox(), &QComboBox::currentTextChanged, this,
                   &OrderListController::storeDefaultCourier);
    window.setOrderListPanel(this);
}

OrderListController::~OrderListController()
{
    if (m_window.orderListPanel() == this)
        m_window.setOrderListPanel(nullptr);
}

QWidget *OrderListController::modeButton() const
{
    return m_page->modeButton();
}

void OrderListController::prepareFirstShowing(const QDate &today)
{
    m_page->setActiveTab(StatusTab::All);
    DataGrid *first = m_page->grid(StatusTab::All);
    SetupGrid(first, false);
    first->view()->setFocus();
    first->setCurrentColumn(2);
    // The grid is not laid out yet: selecting the cell must not scroll its titles away.
    first->view()->horizontalScrollBar()->setValue(0);
    for (DataGrid *grid : m_page->grids()) {
        for (const char *field : {"kdfy", "gmsl", "hjje"})
            SetGridFooter(grid, QString::fromLatin1(field), 2, 1);
    }
    // The status pick list.
    first->setEditButton(QStringLiteral("ddzt"), true);
    m_page->dateFromBox()->setText(dateText(today.addDays(-730)));
    m_page->dateToBox()->setText(dateText(today));
}

void OrderListController::requery()
{
    explainFailure(QStringLiteral("订单列表没有读出。"),
                   [this] { OrderListQuery::run(m_page->filter(), *m_dataModule.orderList()); });
}

void OrderListController::reopen()
{
    DataSet *orders = m_dataModule.orderList();
    if (orders->isOpen())
        orders->reopen();
}

const DataSet *OrderListController::currentOrder() const
{
    const DataSet *orders = m_dataModule.orderList();
    if (!orders->isOpen() || orders->isEmpty() || orders->currentRow() < 0)
        return nullptr;
    return orders;
}

void OrderListController::whenRowsKnown(QObject *context, std::function<void()> command)
{
    ListRowsGate::run(*m_dataModule.orderList(), context, std::move(command));
}

void OrderListController::moveToFirst()
{
    m_dataModule.orderList()->first();
}

QList<qint64> OrderListController::listedGroups(bool tickedOnly) const
{
    m_dataModule.orderList()->fetchAll(); // groups anywhere in the list
    return MergeNumbers::groupsInList(*m_dataModule.orderList(), 0,
                                      tickedOnly ? MergeNumbers::Rows::TickedOnly
                                                 : MergeNumbers::Rows::All);
}

void OrderListController::loadCouriers(const QStringList &couriers, const QString &current)
{
    QComboBox *box = m_page->defaultCourierBox();
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItems(couriers);
    box->setCurrentText(current);
}

void OrderListController::storeDefaultCourier(const QString &text)
{
    // The default courier is stored at once, in the file too.
    if (text.isEmpty())
        return;
    ProgramSettings &settings = m_window.settings();
    settings.setDefaultCourier(text);
    settings.save();
}

void OrderListController::setProductPicker(const ProductPicker &picker)
{
    m_queryTab->setProductPicker(picker);
    m_mergeView->setProductPicker(picker);
}
