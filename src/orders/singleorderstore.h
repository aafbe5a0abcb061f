#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "connection.h"

class DataSet;

// One order as the single-order page holds it, its boxes read.
struct OrderInput {
    QString ddh, cjrq, kdmc, kddh, sfrxm, tbyhm, sjh, dhhm, sfrdz, sfsf, sfsq, sfdq;
    QString bz, mfbz, cpmc, ys, cm, cpxhgg, ywy, ddzt, mjfkfs, mcdp, yzbm, qtsm;
    double zzk = 0, hjje = 0, xsdj = 0, gmsl = 0, kdcbfy = 0, kdfy = 0, cpcbj = 0;
    QDate sjcjrq;    // a whole day
    QString dysj;    // print date as typed; empty: not printed
    QDateTime ddysj; // the same read; invalid: NULL
};

// The statements of the single-order page.
class SingleOrderStore {
public:
    explicit SingleOrderStore(const Connection &db) : m_db(db) {}

    // The courier names in table order.
    QStringList couriers() const;
    // Opens the order row with the iid into the data set (fresh from the table).
    static void readOrder(DataSet &target, qint64 iid);

    bool exists(qint64 iid) const;
    bool numberTaken(const QString &ddh) const;
    // A new order entered by hand: paid, unshipped, unticked, captured today, with the fixed
    // status; the pinyin initials of the product. Returns its iid.
    qint64 insert(const OrderInput &order, const QDate &today) const;
    // Stores the page's texts over the row. A row whose buyer or capture date changes leaves
    // its merge group: its merge number goes back to 0, for the next numbering.
    void update(qint64 iid, const OrderInput &order) const;
    void remove(qint64 iid) const;

    // The status a hand-entered order is stored with.
    static QString newOrderStatus() { return QStringLiteral("买家已付款，等待卖家发货"); }

private:
    Connection m_db;
};
