#pragma once

#include <functional>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QtGlobal>

#include "connection.h"

class DataSet;

// The capture-date range and the two filters of the order list, read as the list's boxes
// hold them. The dates are already read; a box that held no date never gets this far.
struct ListRange {
    QDateTime from;
    QDateTime to;
    QString buyer;   // exact; empty: no condition
    QString product; // exact; empty: no condition
};

// The statements of the order list's commands. Commands that change several rows run in one
// transaction: on failure nothing of them stays, the list is read again (so it never shows
// what the table lacks) and the error passes on.
class OrderCommandStore {
public:
    explicit OrderCommandStore(const Connection &db) : m_db(db) {}

    // Sets the values on every listed row in scope, in place (edit, set, post), then returns
    // to the first row. The rows stay listed; no requery.
    void editListed(DataSet &orders, const std::function<bool(const DataSet &)> &inScope,
                    const QVariantMap &values) const;
    // Sets the values on the current row and posts it.
    void editCurrent(DataSet &orders, const QVariantMap &values) const;

    // sffh "否" on every row of the merge number in the table, listed or not; a row not yet
    // numbered (0) changes alone, by its iid. The number of rows found.
    int unship(qint64 mergeNumber, qint64 iid) const;

    // The ticked listed rows, deleted by iid in one transaction.
    void deleteTicked(DataSet &orders) const;
    void deleteCapturedOnOrBefore(const QDate &day) const;
    void deleteAll() const;
    void deleteCapturedOn(const QDate &day) const;
    void deleteClosedCapturedOn(const QDate &day) const;
    void deleteAllClosed() const;

    // The merge numbers of the range (numbered rows only) whose rows in the whole table are
    // partly printed and partly not, in order. Also left in tb_hbxhb, after tb_hb2.
    QList<qint64> halfPrintedGroups(const ListRange &range) const;
    // The list of those groups' rows inside the range. The numbers are bound into the
    // statement, so a later refill of tb_hbxhb cannot change what a reopen lists.
    static void openHalfPrintedList(DataSet &orders, const ListRange &range,
                                    const QList<qint64> &groups);

    // One distinct receiver address of a merge group, as the address repair asks about it.
    struct GroupAddress {
        qint64 row = 0; // iid in tb_hbxz2
        qint64 mergeNumber = 0;
        QString buyer;
        QString address;
        QString province;
        QString city;
        QString district;
    };
    // Refills tb_hbxz2 with the distinct addresses of the range's numbered groups (after
    // emptying tb_hbxhb) and returns them in reading order.
    QList<GroupAddress> refillGroupAddresses(const ListRange &range) const;
    // Unresolved addresses of the group left in tb_hbxz2.
    int unresolvedAddresses(qint64 mergeNumber) const;
    // Gives the whole group the address and marks it resolved, in one transaction.
    void applyGroupAddress(const GroupAddress &address) const;

    // The pick lists of the status grids: one column whose name tells how to choose; returns
    // that name.
    static QString openStatusChoices(DataSet &choices);
    static QString openCourierChoices(DataSet &choices);

    // The couriers in name order, each once (the address editor's list).
    QStringList distinctCouriers() const;

private:
    Connection m_db;
};
