/*
 * Runs the merge-group queries on the connection given at construction. Two counts over tb_ddb
 * serve as guards for one merge number, and tb_hbxhb holds the list of merge numbers that a batch
 * job prints. Each call builds its own query, so the store keeps no state beyond the connection.
 */
#include "printgroupstore.h"

#include <QString>

#include "query.h"
#include "sqlstatement.h"
#include "sqlvalue.h"

PrintGroupStore::PrintGroupStore(const Connection &db) : m_db(db) {}

void PrintGroupStore::clearBatch()
{
    Query query(m_db);
    // Removes every row, so once addBatchNumbers runs the table holds only the latest batch's
    // numbers.
    query.setSql(QStringLiteral("delete from tb_hbxhb "));
    query.exec();
}

int PrintGroupStore::printableRows(qint64 hbxh) const
{
    Query query(m_db);
    query.add(QStringLiteral("select count(*) as expr1001 from tb_ddb where sfth= :sfth and "
                             "hbxh= :hbxh and sffh= :sffh "));
    query.bindBool(QStringLiteral("sfth"), false);
    query.bindInteger(QStringLiteral("hbxh"), hbxh);
    query.bindText(QStringLiteral("sffh"), QStringLiteral("否"));
    query.exec();
    // count(*) yields one row; the 0 fallback covers a query that returns none.
    return query.next() ? query.value(0).toInt() : 0;
}

int PrintGroupStore::unprintedRows(qint64 hbxh) const
{
    Query query(m_db);
    query.add(QStringLiteral("select count(*) as expr1001 from tb_ddb where sfdy= :sfdy and "
                             "hbxh= :hbxh "));
    query.bindBool(QStringLiteral("sfdy"), false);
    query.bindInteger(QStringLiteral("hbxh"), hbxh);
    query.exec();
    return query.next() ? query.value(0).toInt() : 0;
}

void PrintGroupStore::addBatchNumbers(const QList<qint64> &numbers)
{
    // Prepared once as Reused and reset before each bind, so one statement serves the whole list;
    // numbers go in list order, duplicates included.
    SqlStatement insert(m_db, QStringLiteral("insert into tb_hbxhb(hbxh) values(:hbxh)"),
                        SqlStatement::Use::Reused);
    for (const qint64 hbxh : numbers) {
        insert.reset();
        insert.bind(QStringLiteral("hbxh"), SqlValue::integer(hbxh));
        insert.step();
    }
}
