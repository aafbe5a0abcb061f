#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include "connection.h"
#include "sqlstatement.h"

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

// The same UPDATE for many rows: the columns set stay the same, the row and values change.
// Prepared once; each run throws DatabaseError like update().
class RowUpdate {
public:
    RowUpdate(const Connection &db, const QString &table, const QString &idColumn,
              const QStringList &columns);

    void run(const QVariant &id, const QVariantList &values);
    // True when this statement writes exactly these columns of that table on that connection.
    bool writes(const Connection &db, const QString &table, const QString &idColumn,
                const QStringList &columns) const;

private:
    quint64 m_connectionId;
    QString m_table;
    QString m_idColumn;
    QStringList m_columns;
    QStringList m_placeholders;
    SqlStatement m_statement;
};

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
