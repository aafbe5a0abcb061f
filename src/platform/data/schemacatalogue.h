#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include "connection.h"
#include "sqlvalue.h"

// One column of a table as the schema declares it.
struct ColumnInfo {
    QString name;
    QString declaredType;
    FieldKind kind = FieldKind::Text;
    bool primaryKey = false;
    bool notNull = false;
    bool hasDefault = false;
    QVariant defaultValue; // a literal default in stored form; null for NULL or an expression
};

struct TableInfo {
    QString name; // as the schema spells it; empty when the table does not exist
    QList<ColumnInfo> columns;

    bool exists() const { return !name.isEmpty(); }
    int indexOf(const QString &column) const; // -1 when missing (case-insensitive)
};

// The field kinds of the tables, read from the declared column types (PRAGMA table_info).
// Kept per connection and table, and read again when the schema changes.
class SchemaCatalogue {
public:
    static TableInfo table(const Connection &db, const QString &table);
    // The kind of a table column; Text when the table or column is unknown.
    static FieldKind kind(const Connection &db, const QString &table, const QString &column);
    // Drops what is kept for a connection (it is being closed); id from Connection::id().
    static void forget(quint64 connectionId);
};
