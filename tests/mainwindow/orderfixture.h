/*
 * Helpers that put rows into the order database and run one-off statements through the program's
 * own Query wrapper, so test data goes through the same binding the program uses. insertOrder
 * builds an insert from a field map. exec runs raw SQL. scalar returns the first column of the
 * first row, or an empty QVariant when no row comes back.
 */
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include "core/orderdatabase.h"
#include "platform/data/query.h"
#include "platform/data/sqlvalue.h"

// Rows for tb_ddb written the way the program writes them.
namespace OrderFixture {

// One order row; fields not given keep the column defaults. Returns its iid.
inline qint64 insertOrder(const QSqlDatabase &db, const QString &buyer, const QDate &captured,
                          qint64 mergeNumber, const QVariantMap &more = {})
{
    // The three named arguments are inserted after `more` is copied, so they overwrite any keys of
    // the same name that the caller passed in `more`.
    QVariantMap fields = more;
    fields.insert(QStringLiteral("tbyhm"), SqlValue::text(buyer));
    fields.insert(QStringLiteral("sjcjrq"), SqlValue::date(captured));
    fields.insert(QStringLiteral("hbxh"), SqlValue::integer(mergeNumber));
    QStringList names;
    QStringList placeholders;
    // QVariantMap iterates in key order, and both lists come from the same loop, so they line up
    // one to one: keys hbxh, sjcjrq, tbyhm give (hbxh,sjcjrq,tbyhm) values (:hbxh,:sjcjrq,:tbyhm).
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        names << it.key();
        placeholders << QLatin1Char(':') + it.key();
    }
    Query insert(db);
    insert.setSql(QStringLiteral("insert into tb_ddb (%1) values (%2)")
                      .arg(names.join(QLatin1Char(',')), placeholders.join(QLatin1Char(','))));
    // Each placeholder is bound under its bare key, the same name that follows the colon in the
    // SQL.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        insert.bind(it.key(), it.value());
    insert.exec();
    return insert.lastInsertId().toLongLong();
}

inline void exec(const QSqlDatabase &db, const QString &sql)
{
    Query query(db);
    query.setSql(sql);
    query.exec();
}

inline QVariant scalar(const QSqlDatabase &db, const QString &sql)
{
    Query query(db);
    query.setSql(sql);
    query.exec();
    return query.next() ? query.value(0) : QVariant();
}

} // namespace OrderFixture
