#pragma once

#include <QDialog>

#include "senderstore.h"

class QLineEdit;
class Tdbhouse;

// "设置卖家淘宝店密码": sets the marketplace password of one sender record. The password is
// stored locked and is never shown.
class TFormmmxg : public QDialog {
    Q_OBJECT
public:
    explicit TFormmmxg(Tdbhouse &dbhouse, QWidget *parent = nullptr);

    // The record whose password is set: its shop name (shown) and iid (hidden).
    void setShop(const QString &shop, qint64 iid);

    void BitBtn1Click(); // "确定"
    void BitBtn2Click(); // "取消"

private:
    void clearPasswords();

    SenderStore m_store;
    QLineEdit *m_shop;
    QLineEdit *m_password;
    QLineEdit *m_confirmation;
    qint64 m_iid = 0; // the hidden number box
};
