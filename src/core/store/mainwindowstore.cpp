/*
 * Runs the reads that the main window needs at its first showing and when it closes, each on the
 * connection given at construction.
 */
#include "mainwindowstore.h"

#include "courierlist.h"
#include "query.h"
#include "sqlvalue.h"

MainWindowStore::MainWindowStore(const Connection &db) : m_db(db) {}

QStringList MainWindowStore::sellerShops() const
{
    Query query(m_db);
    query.setSql(QStringLiteral("select distinct tbyhm from tb_fhrxxb order by tbyhm "));
    query.exec();
    QStringList shops;
    while (query.next())
        shops << query.value(0).toString();
    return shops;
}

QStringList MainWindowStore::courierNames() const
{
    return CourierList::names(m_db);
}

QDate MainWindowStore::lastBackupDay() const
{
    Query query(m_db);
    query.setSql(QStringLiteral("select * from tb_rqb "));
    query.exec();
    // Only the first row of tb_rqb counts; an empty table gives a null date.
    if (!query.next())
        return {};
    return SqlValue::toDate(query.value(QStringLiteral("rq")));
}
