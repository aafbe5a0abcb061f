#pragma once

#include <QObject>

#include "productpicker.h"

class DateBox;
class ListPageSwitch;
class QLineEdit;
class QPushButton;
class QWidget;
class OrderListPage;
class MainWindow;
class OrderDataModule;

// The query tab "订单查询" of the order list and the status tabs: the capture-date
// range with its shortcuts and picker, the buyer and product filters, tick-all and "查询".
class OrderQueryTab : public QObject {
    Q_OBJECT
public:
    // The status tabs wait for the list tabs entered flag of pageSwitch.
    OrderQueryTab(MainWindow &window, OrderListPage &page, OrderDataModule &dataModule,
                  const ListPageSwitch &pageSwitch, QObject *parent = nullptr);

    void setProductPicker(ProductPicker picker) { m_pickProduct = std::move(picker); }

    // The user made another status tab current.
    void statusTabChanged();
    // The handlers of the tab's controls, wired in the constructor's table.
    void tickAllListed();
    // The range shortcuts "当天", "当周", "当月" and "全部".
    void setRangeToday();
    void setRangeWeek();
    void setRangeMonth();
    void setRangeAll();
    void pickDateFrom();
    void pickDateTo();
    void pickProduct();
    void runQuery();

private:
    void setRange(int days);
    void focusChanged(QWidget *old, QWidget *now);

    MainWindow &m_window;
    OrderListPage &m_page;
    OrderDataModule &m_dataModule;
    const ListPageSwitch &m_pageSwitch;
    ProductPicker m_pickProduct;
    DateBox *m_fromBox = nullptr;
    DateBox *m_toBox = nullptr;
};
