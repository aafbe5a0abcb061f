#include "capturestore.h"

#include <cstdio>
#include <exception>

#include <sqlite3.h>

#include "capturedrow.h"
#include "clock.h"
#include "databaseerror.h"
#include "explainederror.h"
#include "query.h"
#include "sqlstatement.h"
#include "sqlvalue.h"
#include "transaction.h"

// The statements run for every row. Parsing a statement costs more than running it, so they
// are prepared once per page.
struct CaptureStore::Statements {
    explicit Statements(const Connection &db)
        : isStored(db, QStringLiteral("select count(*) as expr1001 from tb_ddb where ddh= :ddh "),
                   SqlStatement::Use::Reused),
          runList(db, QStringLiteral("insert into tb_lsddb(ddh) values(:ddh)"),
                  SqlStatement::Use::Reused),
          row(db, CapturedRow::insertStatement(), SqlStatement::Use::Reused),
          log(db,
              QStringLiteral("insert into tb_rzb(ddh,cpmc,cpxhgg,cjrq,sjcjrq,bz)"
                             " values(:ddh,:cpmc,:cpxhgg,:cjrq,:sjcjrq,:bz)"),
              SqlStatement::Use::Reused),
          // Tests and writes in one statement, so the product window or the other program
          // listing the same name meanwhile cannot make it twice (nor trip the unique index).
          productInsert(db,
                        QStringLiteral("insert or ignore into tb_cpmcb(cpmc,xhgg) select :cpmc,"
                                       ":xhgg where not exists (select 1 from tb_cpmcb where "
                                       "cpmc= :cpmc)"),
                        SqlStatement::Use::Reused),
          zeroRows(db, zeroRowsStatement(), SqlStatement::Use::Reused)
    {
    }

    // The rows of this run (their numbers are in tb_lsddb) with quantity 0 and price 0.
    static QString zeroRowsStatement()
    {
        return QStringLiteral("delete from tb_ddb where gmsl= :gmsl and xsdj= :xsdj "
                              "and ddh in (select ddh from tb_lsddb)");
    }

    SqlStatement isStored, runList, row, log, productInsert, zeroRows;
};

// Makes the statements and fixes the capture day for the outermost call that needs them.
class CaptureStore::StatementScope {
public:
    explicit StatementScope(CaptureStore &store) : m_store(store)
    {
        if (m_store.m_statements)
            return;
        m_store.m_statements = std::make_unique<Statements>(m_store.m_db);
        m_store.m_captureDay = Clock::today();
        m_owner = true;
    }
    ~StatementScope()
    {
        if (m_owner)
            m_store.m_statements.reset();
    }
    StatementScope(const StatementScope &) = delete;
    StatementScope &operator=(const StatementScope &) = delete;

private:
    CaptureStore &m_store;
    bool m_owner = false;
};

namespace {

CaptureStore::RowWrittenHook &rowWrittenHook()
{
    static CaptureStore::RowWrittenHook hook;
    return hook;
}

// What the user is told when an order of the page could not be written.
QString orderNotStored(const QString &orderNumber)
{
    // An item row carries the order's number and its position; the user knows the order.
    const QString order = orderNumber.section(QLatin1Char('_'), 0, 0);
    return order.isEmpty() ? QStringLiteral("一个订单没有保存。")
                           : QStringLiteral("订单 %1 没有保存。").arg(order);
}

// Runs a statement, bound beforehand, that returns nothing.
void run(SqlStatement &statement)
{
    while (statement.step()) {
    }
}

// Runs a count of rows whose column equals a text and reads it; the statement is run to its
// end so that it holds no read.
qint64 count(SqlStatement &statement, const QString &parameter, const QString &value)
{
    statement.reset();
    statement.bind(parameter, SqlValue::text(value));
    qint64 result = 0;
    while (statement.step())
        result = statement.columnValue(0).toLongLong();
    return result;
}

} // namespace

OrderStoreError::OrderStoreError(const QString &orderNumber, const DatabaseError &cause)
    : DatabaseError(cause.message(), cause.statement(),
                    cause.userText().isEmpty() ? orderNotStored(orderNumber) : cause.userText()),
      m_orderNumber(orderNumber)
{
    setReason(cause.reason());
}

QString CaptureStore::duplicateReason()
{
    return QStringLiteral("采集到相同订单忽略了");
}

CaptureStore::CaptureStore(const Connection &db) : m_db(db) {}

CaptureStore::~CaptureStore() = default;

int CaptureStore::deletePlaceholders()
{
    Query q(m_db);
    q.add(QStringLiteral("delete from  tb_ddb where (sfrdz= :sfrdz or tbyhm= :tbyhm) "))
        .add(QStringLiteral("and ddh in (select ddh from tb_lsddb)"));
    q.bindText(QStringLiteral("sfrdz"), QString());
    q.bindText(QStringLiteral("tbyhm"), QString());
    q.exec();
    return q.rowsAffected();
}

void CaptureStore::clearRunTables()
{
    Transaction transaction(m_db);
    Query q(m_db);
    q.setSql(QStringLiteral("delete from tb_lsddb "));
    q.exec();
    clearLog();
    transaction.commit();
}

void CaptureStore::clearLog()
{
    Query q(m_db);
    q.setSql(QStringLiteral("delete from  tb_rzb"));
    q.exec();
}

CaptureStore::PageResult CaptureStore::capturePage(const QByteArray &pageText,
                                                   const ParseOptions &options, const QString &shop)
{
    // The run is written under one lock and reaches the disk once.
    Transaction run(m_db);
    PageResult result;
    try {
        clearRunTables();
        result = storePage(pageText, options, shop);
    } catch (...) {
        // The orders stored before the failure stay; their placeholder rows must not.
        try {
            deleteZeroRows();
            run.commit();
        } catch (const DatabaseError &second) {
            // The first failure is the one to report; this one goes to the log.
            std::fprintf(stderr, "%s\n", second.what());
        }
        throw;
    }
    result.zeroRowsDeleted = deleteZeroRows();
    run.commit();
    if (result.duplicates > 0)
        result.log = logLines();
    return result;
}

CaptureStore::PageResult CaptureStore::storePage(const QByteArray &pageText,
                                                 const ParseOptions &options, const QString &shop,
                                                 ZeroRows zeroRows)
{
    const QList<QByteArray> blocks = CutOrderBlocks(pageText);
    StatementScope statements(*this);
    // The orders are written one after another under one lock for the page, without a
    // savepoint each: that would cost more than the rows. When an order fails part-way, the
    // page is taken back and the orders before it are written again, so each order still lands
    // whole or not at all, the completed ones are kept and the first failure is reported.
    const bool nested = !sqlite3_get_autocommit(m_db.handle());
    qsizetype toWrite = blocks.size();
    std::exception_ptr failure;
    bool failedInMultiItemOrder = false;
    for (;;) {
        PageResult result;
        qsizetype written = 0;
        bool multiItem = false;
        try {
            Transaction page(m_db);
            for (; written < toWrite; ++written)
                writeBlock(blocks.at(written), options, shop, zeroRows, result, multiItem);
            // A multi-item order that failed still takes the zero rows of the orders before it.
            if (failure && failedInMultiItemOrder && zeroRows == ZeroRows::WithEachMultiItemOrder)
                deleteZeroRowsOfRun();
            page.commit();
        } catch (...) {
            if (!failure) {
                failure = std::current_exception();
                failedInMultiItemOrder = multiItem;
            }
            // Nothing before the failing order, a failing commit, or the enclosing transaction
            // gone (SQLite ends it on some errors): nothing more can be kept.
            const bool enclosingGone = nested && sqlite3_get_autocommit(m_db.handle());
            if (written == 0 || written >= toWrite || enclosingGone)
                std::rethrow_exception(failure);
            toWrite = written;
            continue;
        }
        if (failure)
            std::rethrow_exception(failure);
        return result;
    }
}

void CaptureStore::writeBlock(const QByteArray &block, const ParseOptions &options,
                              const QString &shop, ZeroRows zeroRows, PageResult &result,
                              bool &multiItem)
{
    ++result.orders;
    multiItem = false;
    const OrderBlock parsed = ParseOrderBlock(block, options);
    multiItem = parsed.handOver != MultiItemParser::None;
    QString orderNumber = parsed.order.orderNumber;
    int rows = 0;
    int pieces = 1;
    try {
        if (!multiItem) {
            rows = writeOrder(parsed.order, shop);
        } else {
            const MultiItemOrder order =
                ParseMultiItemOrder(block, parsed.handOver, options.shortStatusWords);
            orderNumber = order.fields.orderNumber;
            pieces = int(order.rows.size());
            rows = writeMultiItemOrder(order, shop);
            // Its empty pieces go with it, never in a write of their own.
            if (zeroRows == ZeroRows::WithEachMultiItemOrder)
                deleteZeroRowsOfRun();
        }
    } catch (const OrderStoreError &) {
        throw;
    } catch (const DatabaseError &error) {
        throw OrderStoreError(orderNumber, error);
    }
    result.rowsStored += rows;
    result.duplicates += pieces - rows;
}

int CaptureStore::writeOrder(const ParsedOrder &order, const QString &shop)
{
    int stored = 0;
    if (isStored(order.orderNumber)) {
        logDuplicate(order);
    } else {
        storeNewRow(order, shop);
        stored = 1;
    }
    addProductName(order.goodsName, order.productCode);
    return stored;
}

int CaptureStore::writeMultiItemOrder(const MultiItemOrder &order, const QString &shop)
{
    int stored = 0;
    for (const ParsedOrder &row : order.rows) {
        if (isStored(row.orderNumber)) {
            logDuplicate(row);
        } else {
            storeNewRow(row, shop);
            ++stored;
        }
    }
    return stored;
}

int CaptureStore::deleteZeroRows()
{
    Query q(m_db);
    q.setSql(Statements::zeroRowsStatement());
    q.bindNumber(QStringLiteral("gmsl"), 0);
    q.bindCurrency(QStringLiteral("xsdj"), 0);
    q.exec();
    return q.rowsAffected();
}

QStringList CaptureStore::logLines() const
{
    Query q(m_db);
    q.setSql(QStringLiteral("select * from tb_rzb order by iid "));
    q.exec();
    QStringList lines;
    while (q.next()) {
        lines << logLine(
            q.value(QStringLiteral("ddh")).toString(), q.value(QStringLiteral("cpmc")).toString(),
            q.value(QStringLiteral("cjrq")).toString(), q.value(QStringLiteral("bz")).toString());
    }
    return lines;
}

int CaptureStore::logRowsWithoutAddress()
{
    const QDate today = Clock::today();
    Transaction unit(m_db);
    Query rows(m_db);
    rows.setSql(QStringLiteral("select ddh,cpmc,cjrq  from tb_ddb where sjcjrq= :sjcjrq and "
                               "sfrdz= :sfrdz "));
    rows.bindDate(QStringLiteral("sjcjrq"), today);
    rows.bindText(QStringLiteral("sfrdz"), QString());
    rows.exec();
    int logged = 0;
    while (rows.next()) {
        Query log(m_db);
        log.setSql(QStringLiteral("insert into tb_rzb(ddh,cpmc,cjrq,sjcjrq,bz) "
                                  "values(:ddh,:cpmc,:cjrq,:sjcjrq,:bz )"));
        log.bindText(QStringLiteral("ddh"), rows.value(QStringLiteral("ddh")).toString());
        log.bindText(QStringLiteral("cpmc"), rows.value(QStringLiteral("cpmc")).toString());
        log.bindText(QStringLiteral("cjrq"), rows.value(QStringLiteral("cjrq")).toString());
        log.bindDate(QStringLiteral("sjcjrq"), today);
        log.bindText(QStringLiteral("bz"), QStringLiteral("收货人地址没有采集到,要重新采集"));
        log.exec();
        ++logged;
    }
    unit.commit();
    return logged;
}

QString CaptureStore::logLine(const QString &ddh, const QString &cpmc, const QString &cjrq,
                              const QString &bz)
{
    return QStringLiteral("订单号为：") + ddh + QStringLiteral(";产品名称：") + cpmc +
           QStringLiteral(";成交时间：") + cjrq + QStringLiteral("备注:") + bz;
}

bool CaptureStore::isStored(const QString &ddh)
{
    return count(m_statements->isStored, QStringLiteral("ddh"), ddh) > 0;
}

void CaptureStore::logDuplicate(const ParsedOrder &row)
{
    SqlStatement &log = m_statements->log;
    log.reset();
    log.bind(QStringLiteral("ddh"), SqlValue::text(row.orderNumber));
    log.bind(QStringLiteral("cpmc"), SqlValue::text(row.goodsName));
    log.bind(QStringLiteral("cpxhgg"), SqlValue::text(row.productCode));
    log.bind(QStringLiteral("cjrq"), SqlValue::text(row.dealTime));
    log.bind(QStringLiteral("sjcjrq"), SqlValue::date(m_captureDay));
    log.bind(QStringLiteral("bz"), SqlValue::text(duplicateReason()));
    run(log);
}

void CaptureStore::storeNewRow(const ParsedOrder &row, const QString &shop)
{
    SqlStatement &runList = m_statements->runList;
    runList.reset();
    runList.bind(QStringLiteral("ddh"), SqlValue::text(row.orderNumber));
    run(runList);
    CapturedRow::fromTaobao(row, shop, m_captureDay).bindTo(m_statements->row);
    run(m_statements->row);
    if (const RowWrittenHook &hook = rowWrittenHook())
        hook(row.orderNumber);
}

void CaptureStore::deleteZeroRowsOfRun()
{
    SqlStatement &zeroRows = m_statements->zeroRows;
    zeroRows.reset();
    zeroRows.bind(QStringLiteral("gmsl"), SqlValue::number(0));
    zeroRows.bind(QStringLiteral("xsdj"), SqlValue::currency(0));
    run(zeroRows);
}

void CaptureStore::setRowWrittenHook(RowWrittenHook hook)
{
    rowWrittenHook() = std::move(hook);
}

void CaptureStore::addProductName(const QString &cpmc, const QString &xhgg)
{
    // An order without a goods line has no name to list.
    if (cpmc.isEmpty())
        return;
    SqlStatement &insert = m_statements->productInsert;
    insert.reset();
    insert.bind(QStringLiteral("cpmc"), SqlValue::text(cpmc));
    insert.bind(QStringLiteral("xhgg"), SqlValue::text(xhgg));
    run(insert);
}
