#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include "connection.h"
#include "databaseerror.h"
#include "multiitemparser.h"
#include "taobaoparser.h"

// An order of a page could not be written; nothing of it was kept.
class OrderStoreError : public DatabaseError {
public:
    OrderStoreError(const QString &orderNumber, const DatabaseError &cause);
    QString orderNumber() const { return m_orderNumber; }

private:
    QString m_orderNumber;
};

// The database side of a capture run on the Taobao logistics list, without any window.
// Each order (all its rows, its run-list entries and its log rows) is written as one unit:
// it lands whole or not at all. A failure ends the run with a DatabaseError and keeps the
// orders written before it. Merge numbering is left to the caller.
class CaptureStore {
public:
    // Why an order was not stored, as the capture log says it.
    static QString duplicateReason(); // "采集到相同订单忽略了"

    explicit CaptureStore(const Connection &db);

    // Run start: removes the rows that the last capture run stored without buyer or address
    // (their numbers are still in tb_lsddb). Rows entered or imported by hand are not touched.
    // Returns how many rows went.
    int deletePlaceholders();
    // Empties the run's order numbers (tb_lsddb) and the capture log (tb_rzb).
    void clearRunTables();
    void clearLog();

    struct PageResult {
        int orders = 0;     // order blocks on the page
        int rowsStored = 0; // new rows of tb_ddb
        int duplicates = 0; // rows skipped and logged as already stored
        int zeroRowsDeleted = 0;
        QStringList log; // the capture log, one line per row, when anything was skipped
    };

    // The current-page capture after the shop name was read: empties the run tables, stores
    // every order block of the page (multi-item blocks through their parser), and removes the
    // run's rows without quantity and price, all in one transaction. shop goes into mcdp of
    // every row.
    PageResult capturePage(const QByteArray &pageText, const ParseOptions &options,
                           const QString &shop);

    // When the rows without quantity and price go.
    enum class ZeroRows {
        LeftToCaller,          // the main program removes them once, at the end of its run
        WithEachMultiItemOrder // the capture program: each multi-item order removes the run's
                               // zero rows as part of its own unit, and so does one that fails
    };

    // Stores the orders of one page, each as one unit; the whole page is written under one
    // lock, with its statements prepared once. On a failure the orders before the failing one
    // are kept and the failure is thrown (an OrderStoreError naming the order when a write of
    // it failed). Returns rows stored and skipped.
    PageResult storePage(const QByteArray &pageText, const ParseOptions &options,
                         const QString &shop, ZeroRows zeroRows = ZeroRows::LeftToCaller);

    // Removes the rows of this run with quantity 0 and unit price 0 (orders without an item
    // line, empty pieces of multi-item orders). Returns how many went.
    int deleteZeroRows();

    // Tests only: called inside an order's unit after each of its rows went into tb_ddb, with
    // the row's order number, before the rest of the order is written. What it throws fails
    // the order as a write of it would. Never set in a normal run.
    using RowWrittenHook = std::function<void(const QString &ddh)>;
    static void setRowWrittenHook(RowWrittenHook hook);

    // The end of an all-pages run: logs every row captured today without an address (not only
    // this run's) as "收货人地址没有采集到,要重新采集". Returns how many were logged.
    int logRowsWithoutAddress();

    // The capture log in iid order, one line per row.
    QStringList logLines() const;
    static QString logLine(const QString &ddh, const QString &cpmc, const QString &cjrq,
                           const QString &bz);

    ~CaptureStore();
    CaptureStore(const CaptureStore &) = delete;
    CaptureStore &operator=(const CaptureStore &) = delete;

private:
    struct Statements;
    class StatementScope;

    // The rows of one order block, its log rows and product name, without a unit of their own.
    // multiItem tells, also when the block fails, whether it is a multi-item order.
    void writeBlock(const QByteArray &block, const ParseOptions &options, const QString &shop,
                    ZeroRows zeroRows, PageResult &result, bool &multiItem);
    int writeOrder(const ParsedOrder &order, const QString &shop);
    int writeMultiItemOrder(const MultiItemOrder &order, const QString &shop);
    bool isStored(const QString &ddh);
    void logDuplicate(const ParsedOrder &row);
    void storeNewRow(const ParsedOrder &row, const QString &shop);
    void addProductName(const QString &cpmc, const QString &xhgg);
    void deleteZeroRowsOfRun();

    Connection m_db;
    // Prepared once for a page, then run for every row.
    std::unique_ptr<Statements> m_statements;
    QDate m_captureDay;
};
