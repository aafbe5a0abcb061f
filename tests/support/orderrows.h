#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "connection.h"

// Rows for tb_ddb written the way the program writes them, and short reads for checking them.
namespace OrderRows {

// One order row; fields not given keep the column defaults. Values in `more` are stored
// values (SqlValue::*) or plain ones. Returns its iid.
qint64 insertOrder(const Connection &db, const QString &buyer, const QDate &captured,
                   qint64 mergeNumber, const QVariantMap &more = {});

// Every column of the order row with the number; empty when there is none.
QVariantMap orderRow(const Connection &db, const QString &ddh);

void exec(const Connection &db, const QString &sql);
QVariant scalar(const Connection &db, const QString &sql); // first value; null without a row
int count(const Connection &db, const QString &table);

} // namespace OrderRows
