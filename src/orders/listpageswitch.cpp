#include "listpageswitch.h"

#include <QApplication>

#include "dataset.h"
#include "mainwindow.h"
#include "orderdatamodule.h"
#include "orderliststate.h"
#include "usertabwidget.h"

ListPageSwitch::ListPageSwitch(MainWindow &window, OrderDataModule &dataModule, QObject *parent)
    : QObject(parent), m_window(window), m_dataModule(dataModule), m_pages(window.pages())
{
    connect(qApp, &QApplication::focusChanged, this, &ListPageSwitch::focusChanged);
    connect(m_pages, &UserTabWidget::userInput, this, &ListPageSwitch::inputReached);
}

void ListPageSwitch::focusChanged(QWidget *, QWidget *now)
{
    // The focus entered the page control or a control on its pages (the status tabs too).
    if (now && (now == m_pages || m_pages->isAncestorOf(now)))
        inputReached();
}

void ListPageSwitch::inputReached()
{
    m_listTabsEntered = true;
}

void ListPageSwitch::pageChanged()
{
    if (!m_listTabsEntered)
        return;
    const QWidget *current = m_pages->currentWidget();
    using Page = MainWindow::Page;
    for (Page page :
         {Page::OrderList, Page::SingleOrder, Page::Capture, Page::Log, Page::Settings}) {
        if (m_window.page(page) != current)
            continue;
        if (page == Page::OrderList)
            enterListPage();
        else
            m_window.announcePageEntered(page);
        return;
    }
}

void ListPageSwitch::enterListPage()
{
    m_window.AssignMergeNumbers();
    // A failed refresh ends here: there is no list to return to a row in.
    m_window.refreshOrders();
    // No row with that number (0 for a new order): the list stays on its first row.
    m_dataModule.orderList()->locate(QStringLiteral("iid"),
                                     m_window.orderListState().currentOrderId());
}
