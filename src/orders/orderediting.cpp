/*
 * Builds the order-editing side of the main window. The constructor places a scrollable
 * single-order page on the window's single-order page, creates the order commands and row
 * operations over the order list's page and merge view, and wires the page-entered signal, the
 * add-order command and the line-editor hook. The destructor clears that hook again. A product
 * picker set later is passed on to the page, to the row operations and to every line editor opened
 * after it.
 */
#include "orderediting.h"

#include <QAbstractItemView>
#include <QLayout>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

#include "datagrid.h"
#include "dataset.h"
#include "groupitemdialog.h"
#include "handlerguard.h"
#include "mainwindow.h"
#include "mergeview.h"
#include "ordercommands.h"
#include "orderdatamodule.h"
#include "orderlistcontroller.h"
#include "orderliststate.h"
#include "rowoperations.h"
#include "singleorderpage.h"

namespace {

// The scroll area is parented to the host page and the form becomes the scroll area's widget, so
// Qt parenting frees both and nothing here is deleted by hand.
SingleOrderPage *makePage(MainWindow &window, OrderDataModule &dataModule)
{
    QWidget *host = window.page(MainWindow::Page::SingleOrder);
    // The form is taller than the page at 1366×768: it scrolls instead of making the window
    // larger than the screen.
    auto *scroller = new QScrollArea(host);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    auto *page = new SingleOrderPage(window, dataModule, scroller);
    scroller->setWidget(page);
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroller);
    return page;
}

} // namespace

// m_rowOperations is built from *m_page, which works only because m_page is declared, and so
// initialised, before it.
OrderEditing::OrderEditing(MainWindow &window, OrderListController &orderList,
                           OrderDataModule &dataModule, QObject *parent)
    : QObject(parent), m_window(window), m_orderList(orderList), m_dataModule(dataModule),
      m_page(makePage(window, dataModule)),
      m_commands(new OrderCommands(window, *orderList.page(), dataModule, this)),
      m_rowOperations(new RowOperations(window, *orderList.page(), *orderList.mergeView(), *m_page,
                                        dataModule, this))
{
    connectGuarded(&window, &MainWindow::singleOrderPageEntered, m_page,
                   &SingleOrderPage::pageEntered);
    window.setCommand(Command::AddOrder, [this] { m_page->startNewOrder(); });
    window.hooks().openLineEditor = [this](bool addMode) {
        openLineEditor(addMode);
    };

    // A press on an item notes it as the current order; no current item leaves it.
    DataGrid *items = orderList.mergeView()->itemGrid();
    connect(items->view(), &QAbstractItemView::pressed, this, [this] {
        const DataSet *rows = m_dataModule.mergeGroupRows();
        // A press while the group rows are closed or have no current row (-1) leaves the current
        // order id unchanged.
        if (rows->isOpen() && rows->currentRow() >= 0)
            m_window.orderListState().setCurrentOrderId(rows->integer(QStringLiteral("iid")));
    });
}

OrderEditing::~OrderEditing()
{
    // The hook's lambda captures this, so it is cleared here so that no later call reaches a
    // destroyed instance.
    m_window.hooks().openLineEditor = nullptr;
}

void OrderEditing::setProductPicker(const ProductPicker &picker)
{
    m_pickProduct = picker;
    m_page->setProductPicker(picker);
    m_rowOperations->setProductPicker(picker);
}

void OrderEditing::setValuePicker(const ValuePicker &picker)
{
    m_rowOperations->setValuePicker(picker);
}

// The editor lives on the stack and exec() blocks until it closes. The picker stored by
// setProductPicker is handed to each new editor, so a picker set after construction still reaches
// it.
void OrderEditing::openLineEditor(bool addMode)
{
    GroupItemDialog editor(m_dataModule,
                           addMode ? GroupItemDialog::Mode::Add : GroupItemDialog::Mode::Edit,
                           m_orderList.mergeView()->groupRowIid(), &m_window);
    editor.setProductPicker(m_pickProduct);
    editor.exec();
}
