/*
 * Test helpers over the program's own Query and Connection: one writes a tb_ddb row from a map of
 * fields, the rest run a statement and read back a row, a single value or a row count.
 */
#include "orderrows.h"

#include <QStringList>

#include "query.h"
#include "sqlvalue.h"

namespace OrderRows {

qint64 insertOrder(const Connection &db, const QString &buyer, const QDate &captured,
                   qint64 mergeNumber, const QVariantMap &more)
{
    // The three fixed fields go in after more is copied, so they replace any same keys in it.
    QVariantMap fields = more;
    fields.insert(QStringLiteral("tbyhm"), SqlValue::text(buyer));
    fields.insert(QStringLiteral("sjcjrq"), SqlValue::date(captured));
    fields.insert(QStringLiteral("hbxh"), SqlValue::integer(mergeNumber));
    QStringList names;
    QStringList placeholders;
    // QVariantMap keeps keys sorted and both lists come from one pass: more holding ddh gives
    // (ddh,hbxh,sjcjrq,tbyhm) with (:ddh,:hbxh,:sjcjrq,:tbyhm).
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        names << it.key();
        placeholders << QLatin1Char(':') + it.key();
    }
    Query insert(db);
    insert.setSql(QStringLiteral("insert into tb_ddb (%1) values (%2)")
                      .arg(names.join(QLatin1Char(',')), placeholders.join(QLatin1Char(','))));
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        insert.bind(it.key(), it.value());
    insert.exec();
    return insert.lastInsertId().toLongLong();
}

QVariantMap orderRow(const Connection &db, const QString &ddh)
{
    Query q(db);
    q.setSql(QStringLiteral("select * from tb_ddb where ddh= :ddh "));
    q.bindText(QStringLiteral("ddh"), ddh);
    q.exec();
    QVariantMap row;
    // Only the first matching row is read.
    if (q.next()) {
        for (const QString &field : q.fieldNames())
            row.insert(field, q.value(field));
    }
    return row;
}

void exec(const Connection &db, const QString &sql)
{
    Query query(db);
    query.setSql(sql);
    query.exec();
}

QVariant scalar(const Connection &db, const QString &sql)
{
    Query query(db);
    query.setSql(sql);
    query.exec();
    return query.next() ? query.value(0) : QVariant();
}

int count(const Connection &db, const QString &table)
{
    return scalar(db, QStringLiteral("select count(*) from ") + table).toInt();
}

} // namespace OrderRows
