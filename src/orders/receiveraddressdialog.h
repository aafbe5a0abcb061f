#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "addressstore.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The texts of the order list's date boxes and filters, as the address editor steps by them.
struct ListFilterTexts {
    QString dateFrom;
    QString dateTo;
    QString buyer;
    QString product;
};

// The receiver address editor "修改收货人地址信息": the receiver data of one merge group,
// written to every row of the group; steps to the previous or next group of the list's date
// range and filters.
class ReceiverAddressDialog : public QDialog {
    Q_OBJECT
public:
    ReceiverAddressDialog(const Connection &db, const ListFilterTexts &filter,
                          QWidget *parent = nullptr);

    // The courier items and the group shown.
    void setCouriers(const QStringList &couriers);
    void showReceiver(const GroupReceiver &receiver);
    GroupReceiver shown() const;

    QLineEdit *receiverNameBox() const { return m_receiverName; }
    QLineEdit *phoneBox() const { return m_phone; }
    QLineEdit *mobileBox() const { return m_mobile; }
    QLineEdit *provinceBox() const { return m_province; }
    QLineEdit *cityBox() const { return m_city; }
    QLineEdit *districtBox() const { return m_district; }
    QLineEdit *addressBox() const { return m_address; }
    QLineEdit *buyerNoteBox() const { return m_buyerNote; }
    QLineEdit *sellerNoteBox() const { return m_sellerNote; }
    QLineEdit *mergeNumberBox() const { return m_mergeNumber; }
    QComboBox *courierBox() const { return m_courier; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *previousButton() const { return m_previous; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *backButton() const { return m_back; }

    void showNext();
    void showPrevious();
    void save();

private:
    ListRange range() const; // throws BoxValueError before anything changes
    void stepTo(bool forward);
    // The boxes and the receiver's text each shows.
    QList<QPair<QLineEdit *, QString GroupReceiver::*>> boxValues() const;

    AddressStore m_store;
    ListFilterTexts m_filter;
    qint64 m_iid = 0;
    QLineEdit *m_receiverName = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_mobile = nullptr;
    QLineEdit *m_province = nullptr;
    QLineEdit *m_city = nullptr;
    QLineEdit *m_district = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_buyerNote = nullptr;
    QLineEdit *m_sellerNote = nullptr;
    QLineEdit *m_mergeNumber = nullptr;
    QComboBox *m_courier = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_back = nullptr;
};
