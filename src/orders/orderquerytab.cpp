#include "orderquerytab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "clock.h"
#include "datebox.h"
#include "datepickerdialog.h"
#include "handlerguard.h"
#include "listpageswitch.h"
#include "mainwindow.h"
#include "orderdatamodule.h"
#include "orderlistpage.h"
#include "orderliststore.h"
#include "programtitles.h"
#include "prompter.h"

OrderQueryTab::OrderQueryTab(MainWindow &window, OrderListPage &listPage,
                             OrderDataModule &dataModule, const ListPageSwitch &pageSwitch,
                             QObject *parent)
    : QObject(parent), m_window(window), m_page(listPage), m_dataModule(dataModule),
      m_pageSwitch(pageSwitch)
{
    OrderListPage *page = &m_page;
    // The list page's controls and what their click does here.
    const struct {
        QAbstractButton *control;
        void (OrderQueryTab::*handler)();
    } handlers[] = {
        {page->tickAllBox(), &OrderQueryTab::tickAllListed},
        {page->todayButton(), &OrderQueryTab::setRangeToday},
        {page->thisWeekButton(), &OrderQueryTab::setRangeWeek},
        {page->thisMonthButton(), &OrderQueryTab::setRangeMonth},
        {page->anyDayButton(), &OrderQueryTab::setRangeAll},
        {page->productPicker(), &OrderQueryTab::pickProduct},
        {page->queryButton(), &OrderQueryTab::runQuery},
    };
    for (const auto &row : handlers)
        connectGuarded(row.control, &QAbstractButton::clicked, this, row.handler);
    // The date boxes and their pickers; a picked day moves the focus to the next box (the
    // tab chain holds the picker button next).
    m_fromBox = new DateBox(page->dateFromBox(), page->dateFromPicker(), page->dateToBox());
    m_toBox = new DateBox(page->dateToBox(), page->dateToPicker(), page->shopFilterBox());

    connect(qApp, &QApplication::focusChanged, this, &OrderQueryTab::focusChanged);
}

void OrderQueryTab::statusTabChanged()
{
    if (!m_pageSwitch.listTabsEntered())
        return;
    m_window.refreshOrders();
}

void OrderQueryTab::tickAllListed()
{
    OrderListStore::tickListed(*m_dataModule.orderList(), m_dataModule.database(),
                               m_page.tickAllBox()->isChecked());
}

void OrderQueryTab::setRange(int days)
{
    // The shortcuts fill the range only; the list changes at the next query.
    const QDate today = Clock::today();
    OrderListPage *page = &m_page;
    page->dateFromBox()->setText(today.addDays(-days).toString(QStringLiteral("yyyy-MM-dd")));
    page->dateToBox()->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
}

void OrderQueryTab::setRangeToday()
{
    setRange(0);
}

void OrderQueryTab::setRangeWeek()
{
    setRange(7);
}

void OrderQueryTab::setRangeMonth()
{
    setRange(30);
}

void OrderQueryTab::setRangeAll()
{
    setRange(730);
}

void OrderQueryTab::pickDateFrom()
{
    m_fromBox->pick();
}

void OrderQueryTab::pickDateTo()
{
    m_toBox->pick();
}

void OrderQueryTab::pickProduct()
{
    if (!m_pickProduct)
        return;
    if (const std::optional<PickedProduct> product = m_pickProduct())
        m_page.productFilterBox()->setText(product->name);
}

void OrderQueryTab::runQuery()
{
    OrderListPage *page = &m_page;
    if (page->dateFromBox()->text().isEmpty() || page->dateToBox()->text().isEmpty()) {
        Prompter::instance().notice(ProgramTitle::mainProgram(), QStringLiteral("日期不能为空！"));
        return;
    }
    m_window.refreshOrders();
}

void OrderQueryTab::focusChanged(QWidget *old, QWidget *now)
{
    // The product picker button shows while its box has the focus, and stays when the focus
    // goes to it (the date boxes do the same through DateBox).
    QLineEdit *box = m_page.productFilterBox();
    QPushButton *button = m_page.productPicker();
    if (now == box)
        button->setVisible(true);
    else if (old == box && now != button)
        button->setVisible(false);
}
