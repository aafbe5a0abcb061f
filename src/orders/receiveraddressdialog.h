#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include "addressstore.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The texts of the order list's date boxes and filters, as the address editor steps by them.
struct ListFilterTexts {
    QString dateFrom; // editrq1
    QString dateTo;   // editrq2
    QString buyer;    // editdp
    QString product;  // editspmc
};

// The receiver address editor "修改收货人地址信息": the receiver data of one merge group,
// written to every row of the group; steps to the previous or next group of the list's date
// range and filters.
class TFormxgdhxx : public QDialog {
    Q_OBJECT
public:
    TFormxgdhxx(const Connection &db, const ListFilterTexts &filter, QWidget *parent = nullptr);

    // The courier items and the group shown.
    void setCouriers(const QStringList &couriers);
    void showReceiver(const GroupReceiver &receiver);
    GroupReceiver shown() const;

    QLineEdit *edit(int n) const { return m_edits[n - 1]; } // edit1 .. edit9
    QLineEdit *Edit10() const { return m_edit10; }
    QComboBox *ComboBox1() const { return m_comboBox1; }
    QPushButton *spSkinButton1() const { return m_next; }     // "后一订单号"
    QPushButton *spSkinButton2() const { return m_previous; } // "前一订单号"
    QPushButton *spSkinButton3() const { return m_save; }     // "保存"
    QPushButton *spSkinButton4() const { return m_back; }     // "返回"

    void spSkinButton1Click();
    void spSkinButton2Click();
    void spSkinButton3Click();

private:
    ListRange range() const; // throws BoxValueError before anything changes
    void stepTo(bool forward);

    AddressStore m_store;
    ListFilterTexts m_filter;
    qint64 m_iid = 0;
    QLineEdit *m_edits[9] = {};
    QLineEdit *m_edit10;
    QComboBox *m_comboBox1;
    QPushButton *m_previous;
    QPushButton *m_next;
    QPushButton *m_save;
    QPushButton *m_back;
};
