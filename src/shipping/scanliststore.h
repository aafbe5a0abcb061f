#pragma once

#include <functional>
#include <optional>

#include <QDate>
#include <QList>
#include <QString>

#include "connection.h"
#include "stoptoken.h"

class DataSet;

// The statements of the waybill-number lists and of the barcode check: the pre-scanned list
// tb_kddhb, the number increment over merge groups (scratch table tb_hbxhb), the queries that
// load the shipping list by waybill number, and the check tables tb_ddbq and tb_hdb.
class ScanListStore {
public:
    explicit ScanListStore(const Connection &db);

    // tb_kddhb.
    bool isListed(const QString &kddh) const;
    // Appends the number unless it is listed already; true when it was added.
    bool addToList(const QString &kddh);
    void clearList();
    // Marks every row that carries a listed number held, in one transaction.
    void markListedHeld();
    static void openList(DataSet &scannedNumbers);

    // One number for each merge group, in the order given.
    struct GroupNumber {
        qint64 hbxh = 0;
        QString kddh;
    };
    // "从当前单号往下递增": every merge group met from the current row of the shipping list down
    // gets one number, each group once in the order met; the first gets start and each next
    // one more (WaybillNumbers::advance). A start whose tail is no number can number one group
    // only: with more groups nothing is numbered and badTail names the tail.
    struct Increment {
        QList<GroupNumber> numbers;
        std::optional<QString> badTail;
    };
    static Increment incrementFromCurrentRow(const DataSet &shippingList, const QString &start);

    // Writes the numbers in one transaction, after refilling tb_hbxhb with the groups. Rows
    // already shipped keep the number they were shipped under. A stop throws JobStopped before
    // the transaction is committed: nothing is changed. progress, when given, hears of each
    // group written.
    void numberGroups(const QList<GroupNumber> &numbers, const StopToken &stop = {},
                      const std::function<void(int done, int total)> &progress = {});

    // The scanned number goes to the rows of the group that have no number yet.
    void numberUnnumbered(qint64 hbxh, const QString &kddh);

    // Loaders of the shipping list.
    // Every row that carries the number, by iid when `inRowOrder`.
    static void loadByWaybill(DataSet &shippingList, const QString &kddh, bool inRowOrder);
    // The first rows dealt in the range carrying the number, optionally of one merge group
    // (hbxh 0: any).
    static void loadNumbered(DataSet &shippingList, const QDate &from, const QDate &to, qint64 hbxh,
                             const QString &kddh);
    // The first rows of a merge group dealt in the range that have no number yet.
    static void loadUnnumbered(DataSet &shippingList, const QDate &from, const QDate &to,
                               qint64 hbxh);

    // The barcode check. Refills tb_ddbq with the rows of a merge group, keeping their iid.
    void loadCheckGroup(qint64 hbxh);
    static void openCheckGroup(DataSet &checkGroup);
    static void openChecked(DataSet &checkedGoods);
    // The group's lowest-iid row with that barcode.
    struct CheckRow {
        qint64 hbxh = 0;
        QString cpmc;
        QString cpxhgg;
        qint64 iid = 0;
    };
    std::optional<CheckRow> findBarcode(const QString &cpxhgg) const;
    void addChecked(const CheckRow &row);
    // Takes the number off the group's unshipped rows and gives it to the checked rows of
    // that group, in one transaction.
    void numberChecked(qint64 hbxh, const QString &kddh);

private:
    Connection m_db;
};
