#pragma once

#include <memory>

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include "capture/multiitemparser.h"
#include "capture/taobaoparser.h"
#include "platform/data/connection.h"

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

    // Stores the orders of one page, each as one unit; the whole page is written under one
    // lock. On a failure the orders before the failing one are kept and the failure is thrown.
    // Returns rows stored and skipped.
    PageResult storePage(const QByteArray &pageText, const ParseOptions &options,
                         const QString &shop);

    // One single-item order: its row, or a log row when its number is already stored; then
    // its goods name into the product list when not listed. Returns the rows stored (0 or 1).
    int storeOrder(const ParsedOrder &order, const QString &shop);
    // The rows of a multi-item order; a row whose number is already stored is logged instead.
    // Taobao multi-item orders add no product names. Returns the rows stored.
    int storeMultiItemOrder(const MultiItemOrder &order, const QString &shop);

    // Removes the rows of this run with quantity 0 and unit price 0 (orders without an item
    // line, empty pieces of multi-item orders). Returns how many went.
    int deleteZeroRows();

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
    void writeBlock(const QByteArray &block, const ParseOptions &options, const QString &shop,
                    PageResult &result);
    int writeOrder(const ParsedOrder &order, const QString &shop);
    int writeMultiItemOrder(const MultiItemOrder &order, const QString &shop);
    bool isStored(const QString &ddh);
    void logDuplicate(const ParsedOrder &row);
    void storeNewRow(const ParsedOrder &row, const QString &shop);
    void addProductName(const QString &cpmc, const QString &xhgg);

    Connection m_db;
    // Prepared once for a page (or one order stored on its own), then run for every row.
    std::unique_ptr<Statements> m_statements;
    QDate m_captureDay;
};
