#pragma once

#include <QDialog>

#include "senderstore.h"

class QLineEdit;
class OrderDataModule;

// "设置卖家淘宝店密码": sets the marketplace password of one sender record. The password is
// stored locked and is never shown.
class ShopPasswordDialog : public QDialog {
    Q_OBJECT
public:
    // The controls; their object names and captions are in the window's table.
    enum class Control { Shop, Password, Confirmation, Save, Cancel };

    explicit ShopPasswordDialog(OrderDataModule &dataModule, QWidget *parent = nullptr);

    // The record whose password is set: its shop name (shown) and iid (hidden).
    void setShop(const QString &shop, qint64 iid);

    void savePassword();
    void cancel();

private:
    void clearPasswords();

    SenderStore m_store;
    QLineEdit *m_shop;
    QLineEdit *m_password;
    QLineEdit *m_confirmation;
    qint64 m_iid = 0; // the hidden number box
};
