/*
 * Fills the shipping statistics table tb_fhtjb from tb_ddb and opens the statistics, sales and
 * province queries. refillShippingStatistics runs the grouping select first, outside any
 * transaction. Only when groups are found does it start the transaction, empty the table and write
 * the rows, which openShippingStatistics then reads back. Both open methods rebuild their
 * DataSet's statement and parameters on every call, so nothing from an earlier call carries over.
 */
#include "orderstatisticsstore.h"

#include "dataset.h"
#include "query.h"
#include "rounding.h"
#include "sqlstatement.h"
#include "sqlvalue.h"
#include "transaction.h"

OrderStatisticsStore::OrderStatisticsStore(const Connection &db) : m_db(db) {}

int OrderStatisticsStore::refillShippingStatistics(const QDateTime &from, const QDateTime &to,
                                                   const QString &heading)
{
    // Money is summed in whole ten-thousandths, so a thousand rows add up to the cent.
    Query groups(m_db);
    // The columns are read back by position 0–7, so their order here must match the binds below.
    // Example: three rows with hjje 19.99 become 199900 each, and expr1002 sums to 599700.
    groups.setSql(
        QStringLiteral("select cpmc,cpxhgg,ys,cm,sum(gmsl) as expr1001,"
                       "sum(cast(round(hjje*10000) as integer)) as expr1002,sum(zzk) as expr1003,"
                       "sum(cast(round(kdfy*10000) as integer)) as expr1004 from tb_ddb "
                       "where sjcjrq>= :rq1 and sjcjrq<= :rq2 and sffh= :sffh "
                       "group by cpmc,cpxhgg,ys,cm order by cpmc "));
    groups.bindDateTime(QStringLiteral("rq1"), from);
    groups.bindDateTime(QStringLiteral("rq2"), to);
    // Only rows whose sffh is exactly "是" count, and rows captured on both rq1 and rq2 are
    // included.
    groups.bindText(QStringLiteral("sffh"), QStringLiteral("是"));
    groups.exec();
    // With no groups the function returns before the delete, so the earlier statistics stay in
    // tb_fhtjb.
    if (groups.size() == 0)
        return 0;

    // The delete and every insert share this transaction, and the commit comes only after the last
    // row is written.
    Transaction transaction(m_db);
    Query empty(m_db);
    empty.setSql(QStringLiteral("delete from tb_fhtjb "));
    empty.exec();
    // The insert statement is prepared once and reused; reset runs before each row's binds.
    SqlStatement insert(
        m_db,
        QStringLiteral("insert into tb_fhtjb(cpmc,cpxhgg,ys,cm,gmsl,hjje,zzk,kdfy,bz) "
                       "values(:cpmc,:cpxhgg,:ys,:cm,:gmsl,:hjje,:zzk,:kdfy,:bz)"),
        SqlStatement::Use::Reused);
    int written = 0;
    while (groups.next()) {
        insert.reset();
        insert.bind(QStringLiteral("cpmc"), SqlValue::text(groups.value(0).toString()));
        insert.bind(QStringLiteral("cpxhgg"), SqlValue::text(groups.value(1).toString()));
        insert.bind(QStringLiteral("ys"), SqlValue::text(groups.value(2).toString()));
        insert.bind(QStringLiteral("cm"), SqlValue::text(groups.value(3).toString()));
        insert.bind(QStringLiteral("gmsl"), SqlValue::number(groups.value(4).toDouble()));
        // Dividing by 10000.0 turns the integer sum back into money: 599700 becomes 59.97.
        insert.bind(QStringLiteral("hjje"),
                    SqlValue::currency(double(groups.value(5).toLongLong()) / 10000.0));
        insert.bind(QStringLiteral("zzk"), SqlValue::number(groups.value(6).toDouble()));
        insert.bind(QStringLiteral("kdfy"),
                    SqlValue::currency(double(groups.value(7).toLongLong()) / 10000.0));
        // Every row written by one refill carries the same heading in bz.
        insert.bind(QStringLiteral("bz"), SqlValue::text(heading));
        insert.step();
        ++written;
    }
    transaction.commit();
    return written;
}

void OrderStatisticsStore::openShippingStatistics(DataSet &rows)
{
    rows.close();
    rows.clearSql();
    rows.clearParams();
    rows.setSql(QStringLiteral("select * from tb_fhtjb"));
    rows.open();
}

void OrderStatisticsStore::openSales(DataSet &rows, const QDateTime &from, const QDateTime &to,
                                     const QString &status, const QString &product)
{
    rows.close();
    rows.clearSql();
    rows.clearParams();
    // The statement is assembled line by line: the date range comes first, the optional conditions
    // are added with " and ", and the order by comes last.
    rows.addLine(QStringLiteral("select * from tb_ddb where sjcjrq>= :rq1 and sjcjrq<= :rq2 "));
    rows.setParam(QStringLiteral("rq1"), SqlValue::dateTime(from));
    rows.setParam(QStringLiteral("rq2"), SqlValue::dateTime(to));
    // An empty status or product adds no condition, so when both are empty every row in the range
    // is listed.
    if (!status.isEmpty()) {
        rows.addLine(QStringLiteral(" and ddzt= :ddzt "));
        rows.setParam(QStringLiteral("ddzt"), SqlValue::text(status));
    }
    if (!product.isEmpty()) {
        rows.addLine(QStringLiteral(" and cpmc= :cpmc "));
        rows.setParam(QStringLiteral("cpmc"), SqlValue::text(product));
    }
    rows.addLine(QStringLiteral(" order by hbxh,iid "));
    rows.open();
}

QStringList OrderStatisticsStore::provinces() const
{
    Query query(m_db);
    // With distinct each province comes once, in no set order.
    query.setSql(QStringLiteral("select distinct sfsf from tb_ddb "));
    query.exec();
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}
