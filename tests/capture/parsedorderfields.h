/*
 * Lets data-driven capture tests compare a parsed order with a table of expected values keyed by
 * field name. orderField turns a name into the text of one ParsedOrder field, through a map of
 * member pointers or, for three computed values, through the order itself. COMPARE_FIELDS runs
 * each expected key through orderField and stops the test at the first difference. operator+ joins
 * a row's own expected fields with those its whole order shares.
 */
#pragma once

#include <QMap>
#include <QString>

#include "taobaoparser.h"

// The fields of a parsed order by name, so that table rows can list what they expect.
inline QString orderField(const ParsedOrder &order, const QString &name)
{
    // Built on the first call and reused by every later call; each entry points at a QString
    // member, so a new plain field needs only an entry here.
    static const QMap<QString, QString ParsedOrder::*> fields{
        {"orderNumber", &ParsedOrder::orderNumber},
        {"dealTime", &ParsedOrder::dealTime},
        {"goodsName", &ParsedOrder::goodsName},
        {"colour", &ParsedOrder::colour},
        {"size", &ParsedOrder::size},
        {"package", &ParsedOrder::package},
        {"unitPrice", &ParsedOrder::unitPrice},
        {"quantity", &ParsedOrder::quantity},
        {"productCode", &ParsedOrder::productCode},
        {"buyerChoice", &ParsedOrder::buyerChoice},
        {"courier", &ParsedOrder::courier},
        {"buyerMessage", &ParsedOrder::buyerMessage},
        {"buyer", &ParsedOrder::buyer},
        {"receiverText", &ParsedOrder::receiverText},
        {"province", &ParsedOrder::province},
        {"city", &ParsedOrder::city},
        {"district", &ParsedOrder::district},
        {"address", &ParsedOrder::address},
        {"postcode", &ParsedOrder::postcode},
        {"receiverName", &ParsedOrder::receiverName},
        {"telephone", &ParsedOrder::telephone},
        {"mobile", &ParsedOrder::mobile},
        {"statusText", &ParsedOrder::statusText},
        {"courierFee", &ParsedOrder::courierFee},
        {"realAmount", &ParsedOrder::realAmount},
        {"flagColour", &ParsedOrder::flagColour},
    };
    // Names that are not plain QString members are handled before the map lookup: rowCourier and
    // lineAmount come from methods, and dealDate is written in Qt's ISO form.
    if (name == QLatin1String("rowCourier"))
        return order.rowCourier();
    if (name == QLatin1String("dealDate"))
        return order.dealDate.toString(Qt::ISODate);
    if (name == QLatin1String("lineAmount"))
        return QString::number(order.lineAmount());
    const auto it = fields.find(name);
    // An unknown name aborts the whole test binary rather than failing one row, so a misspelt key
    // in a table cannot pass unnoticed.
    if (it == fields.end())
        qFatal("no field %s", qPrintable(name));
    return order.*(it.value());
}

// Compares the listed fields; fails naming the first that differs.
#define COMPARE_FIELDS(order, expected)                                                            \
    do {                                                                                           \
        for (auto it = (expected).cbegin(); it != (expected).cend(); ++it) {                       \
            const QString got = orderField((order), it.key());                                     \
            if (got != it.value())                                                                 \
                QFAIL(qPrintable(QStringLiteral("%1: got \"%2\", expected \"%3\"")                 \
                                     .arg(it.key(), got, it.value())));                            \
        }                                                                                          \
    } while (false)

using Fields = QMap<QString, QString>;

// The fields of a row with those shared by every row of its order.
inline Fields operator+(Fields own, const Fields &shared)
{
    // QMap::insert with a map replaces values for keys already present, so on a key found in both
    // maps the shared value wins over the row's own.
    own.insert(shared);
    return own;
}
