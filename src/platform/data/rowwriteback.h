#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include "connection.h"

struct TableInfo;

// The statements that write a data set's rows back to their table: a row is found by its
// counter column (iid). Identifiers come from the schema and are quoted; values are bound in
// stored form (SqlValue). Each throws DatabaseError.
namespace RowWriteBack {

// "name" with inner quotes doubled.
QString quoteIdentifier(const QString &name);

// Sets the given columns of the row whose counter holds id; fails when no row holds it any
// more (another program deleted it).
void update(const Connection &db, const QString &table, const QString &idColumn, const QVariant &id,
            const QStringList &columns, const QVariantList &values);

// Inserts a row with the given column values. A text column of the table that is given no
// value and has no default gets '': text is never NULL. Returns the values of the readBack
// columns of the new row (its counter and defaults included), read in the same transaction.
QVariantList insert(const Connection &db, const TableInfo &table, QStringList columns,
                    QVariantList values, const QStringList &readBack);

// Deletes the row whose counter holds id; a row another program deleted first is gone all
// the same.
void remove(const Connection &db, const QString &table, const QString &idColumn,
            const QVariant &id);

} // namespace RowWriteBack
