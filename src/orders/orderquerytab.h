#pragma once

#include <QObject>

#include "productpicker.h"

class DateBox;
class QLineEdit;
class QPushButton;
class QWidget;
class OrderListPage;
class TFormmain;
class Tdbhouse;

// The query tab "订单查询" of the order list and the status tabs Control1: the capture-date
// range with its shortcuts and picker, the buyer and product filters, tick-all and "查询".
class OrderQueryTab : public QObject {
    Q_OBJECT
public:
    OrderQueryTab(TFormmain &window, OrderListPage &page, Tdbhouse &dbhouse,
                  QObject *parent = nullptr);

    void setProductPicker(ProductPicker picker) { m_pickProduct = std::move(picker); }

    // Handlers, named as the window's design names them.
    void Control1Change();      // the user made another status tab current
    void cbxz2Click();          // "全选/取消"
    void rrrq1Click();          // "当天"
    void rrq2Click();           // "当周"
    void rrq3Click();           // "当月"
    void RadioButton1Click();   // "全部"
    void BitBtn7Click();        // date picker of editrq1
    void BitBtn8Click();        // date picker of editrq2
    void BitBtn10Click();       // product picker of editspmc
    void spSkinButton16Click(); // "查询"

private:
    void setRange(int days);
    void focusChanged(QWidget *old, QWidget *now);

    TFormmain &m_window;
    OrderListPage &m_page;
    Tdbhouse &m_dbhouse;
    ProductPicker m_pickProduct;
    DateBox *m_fromBox = nullptr;
    DateBox *m_toBox = nullptr;
};
