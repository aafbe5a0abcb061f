#pragma once

#include <QDate>
#include <QList>
#include <QStringList>

#include <memory>

#include "connection.h"
#include "importmapping.h"

class DataSet;
class SqlStatement;
class Transaction;

// The staging of one file's rows as they are read, in one transaction: commit() keeps them,
// destruction without commit() drops them all.
class StagingBatch {
public:
    // Begins the transaction and prepares the insert; throws DatabaseError.
    StagingBatch(const Connection &db, Marketplace marketplace);
    ~StagingBatch();
    StagingBatch(const StagingBatch &) = delete;
    StagingBatch &operator=(const StagingBatch &) = delete;

    // Inserts one row; false when the database refused the row (the batch goes on).
    bool add(const ImportRow &row);
    void commit(); // throws DatabaseError

private:
    std::unique_ptr<Transaction> m_transaction;
    std::unique_ptr<SqlStatement> m_insert;
    bool m_paipai;
};

// The statements of the order import: the staging table tb_ddexcelb shared by both import
// windows (it outlives them), the copy into tb_ddb and the reload of the order list.
class ImportStore {
public:
    explicit ImportStore(const Connection &db);

    // Seller names of the sender records, for the selling-shop box.
    QStringList shops() const;
    // Opens the staging rows in iid order.
    static void openStaging(DataSet &staging);

    // Stages the rows of one file in one transaction. A row whose insert fails is not stored
    // and comes back in the result (the reading goes on with the next row). Throws
    // DatabaseError when the transaction itself fails: nothing is then staged.
    QList<ImportRow> stage(const QList<ImportRow> &rows, Marketplace marketplace);

    // Copies the staged rows whose order number tb_ddb does not hold yet (one row per number,
    // the first staged), empties the staging table and numbers the new merge groups, all in
    // one transaction; the rows get keys of tb_ddb's own. A staged row without an order number
    // is neither copied nor dropped. Throws DatabaseError; nothing is then changed.
    // Long: the window runs it as a job, on a connection of the job's own.
    void copyToOrders();

    void clearStaging();

    // The order list with every row captured or imported in the last 30 days, in detail rows.
    static void openRecentOrders(DataSet &orders, const QDate &today);

private:
    Connection m_db;
};
