#pragma once

#include <QDialog>

#include "combinedquery.h"

class DateBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class OrderDataModule;

// The combined query "综合查询": up to twelve conditions at once; the result replaces the
// statement of the order list (orderList). A hit closes the window, no hit keeps it open.
class CombinedQueryDialog : public QDialog {
    Q_OBJECT
public:
    explicit CombinedQueryDialog(OrderDataModule &dataModule, QWidget *parent = nullptr);

    static void open(OrderDataModule &dataModule, QWidget *parent);

    // The first showing: no province or status, the capture dates of the last 90 days.
    void fillStartValues();
    // Opens the list on the conditions; a hit closes the window once the first is in, while
    // the hits still arrive another 查询 starts nothing.
    void runQuery();
    // Empties the conditions but the buyer shop and the dates.
    void clearConditions();

    QLineEdit *receiverNameBox() const { return m_receiverName; }
    QLineEdit *phoneBox() const { return m_phone; }
    QLineEdit *orderNumberBox() const { return m_orderNumber; }
    QComboBox *provinceBox() const { return m_province; }
    QLineEdit *productBox() const { return m_product; }
    QLineEdit *waybillBox() const { return m_waybill; }
    QLineEdit *buyerMessageBox() const { return m_buyerMessage; }
    QLineEdit *sellerNoteBox() const { return m_sellerNote; }
    QComboBox *statusBox() const { return m_status; }
    QLineEdit *buyerShopBox() const { return m_buyerShop; }
    QLineEdit *dateFromBox() const { return m_dateFrom; }
    QLineEdit *dateToBox() const { return m_dateTo; }
    DateBox *fromPicker() const { return m_fromPicker; }
    DateBox *toPicker() const { return m_toPicker; }
    CombinedQueryConditions conditions() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    OrderDataModule &m_dataModule;
    QLineEdit *m_receiverName = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_orderNumber = nullptr;
    QComboBox *m_province = nullptr;
    QLineEdit *m_product = nullptr;
    QLineEdit *m_waybill = nullptr;
    QLineEdit *m_buyerMessage = nullptr;
    QLineEdit *m_sellerNote = nullptr;
    QComboBox *m_status = nullptr;
    QLineEdit *m_buyerShop = nullptr;
    QLineEdit *m_dateFrom = nullptr;
    QLineEdit *m_dateTo = nullptr;
    QPushButton *m_fromButton = nullptr;
    QPushButton *m_toButton = nullptr;
    QPushButton *m_queryButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_backButton = nullptr;
    DateBox *m_fromPicker = nullptr;
    DateBox *m_toPicker = nullptr;
    bool m_shown = false;
};
