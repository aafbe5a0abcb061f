#pragma once

#include <memory>

#include "connection.h"
#include "printgroupstore.h"
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "waybilltext.h"

class DataSet;
class SqlStatement;

// The sender columns a waybill prints; never the record's password.
struct WaybillSender {
    QString jjr, jjrdz, sjhm, dh, dwmc, jbr, fhrsq, brqm, yzbm;
};

// The receiver columns of an order row that a waybill takes.
struct WaybillReceiver {
    QString tbyhm;
    QVariant sjcjrq; // stored date form; null when the row has none
    QString kddh, kdmc, sfrdz, sfsf, sfsq, sfdq, sfrxm, sjh, dhhm, yzbm;
    QString mcdp; // selling shop: chooses the sender record
    qint64 hbxh = 0;
};

// A merge group of a batch job as read in one go: one of its rows for the receiver, its
// printable goods rows in iid order, and the quantity of all its rows.
struct WaybillGroup {
    WaybillReceiver order;
    QList<WaybillGoodsRow> goods;
    double total = 0;
};

// The SQL of the waybill jobs and of the print write-back.
class WaybillStore : public PrintGroupStore {
public:
    explicit WaybillStore(const Connection &db);
    ~WaybillStore();

    // Staging tables.
    void clearStaging(); // tb_fhzb

    // The first sender record of a shop; empty columns when there is none.
    WaybillSender sender(const QString &shop) const;
    // Printable goods rows of a group, by ddh (single jobs); the remark only when asked for.
    QList<WaybillGoodsRow> goodsByOrderNumber(qint64 hbxh, bool withRemark) const;
    // Quantity of every row of the group.
    double totalQuantity(qint64 hbxh) const;

    // Batch: the merge numbers in order, then every group with its rows in that order.
    QList<WaybillGroup> batchGroups() const;
    // Removes the staging rows without goods.
    void dropEmptyStaging();

    // Writes staging rows naming the common columns and the extra ones given, then their
    // goods and attribute texts, fee and total. Statements are prepared once per writer;
    // update() completes the row that the insert just before it added.
    class StagingWriter {
    public:
        StagingWriter(const Connection &db, const QStringList &extraColumns);
        ~StagingWriter();
        void insert(const WaybillReceiver &order, const WaybillSender &sender, const QDate &today);
        void update(qint64 hbxh, const WaybillContent &content, double total);

    private:
        QStringList m_extra;
        std::unique_ptr<SqlStatement> m_insert;
        std::unique_ptr<SqlStatement> m_update;
    };

    // Points the staging dataset the templates read at the staging rows in staging order;
    // left closed, the report opens it.
    static void setStagingView(DataSet *staging);
    // Reads the receiver columns of a dataset's current row (an order list row).
    static WaybillReceiver receiverOf(const DataSet &orders);
    // Merge numbers of the staging rows the dataset shows, in its order; opens it when closed.
    static QList<qint64> stagedNumbers(DataSet *staging);

    // Write-back, by merge number.
    void markPrinted(qint64 hbxh, const QDate &today, const QString &printedAt);
    void writeWaybill(qint64 hbxh, const QString &kddh, const QString &kdmc);
    void writeCourier(qint64 hbxh, const QString &kdmc);
};
