#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include "connection.h"
#include "sqlvalue.h"

// A statement built line by line with named parameters (":name"), then run.
// Values are bound through SqlValue; binding a name that the statement does not hold, or
// leaving a placeholder unbound, is a DatabaseError, as is any failure of SQLite.
// Parameter names match without regard to case. exec() reads all result rows at once and
// leaves no statement open on the connection (an open one would block VACUUM); values come
// back as SQLite holds them: qint64, double, QString, a null QVariant for NULL.
class Query {
public:
    explicit Query(const Connection &db);

    void clear();
    Query &add(const QString &line); // appends one line of statement text
    void setSql(const QString &sql);
    QString sql() const;

    void bind(const QString &name, const QVariant &storedValue); // value from SqlValue::*
    void bindText(const QString &name, const QString &value);
    void bindBool(const QString &name, bool value);
    void bindCurrency(const QString &name, double value);
    void bindNumber(const QString &name, double value);
    void bindInteger(const QString &name, qint64 value);
    void bindDate(const QString &name, const QDate &value);
    void bindDateTime(const QString &name, const QDateTime &value);

    void exec(); // runs the statement; throws DatabaseError on failure
    bool next(); // moves to the next result row
    QVariant value(const QString &field) const; // throws DatabaseError for an unknown field
    QVariant value(int column) const;
    int rowsAffected() const;      // rows changed by an insert, update or delete; -1 for a select
    QVariant lastInsertId() const; // the rowid (iid) of the row an insert added
    QStringList fieldNames() const;
    int size() const; // result rows of the last select

    Connection database() const { return m_db; }
    // Placeholder names the statement holds, without the colon, in order of first use.
    QStringList placeholders() const;

private:
    Connection m_db;
    QStringList m_lines;
    QVariantMap m_bindings; // by parameterKey()
    QStringList m_fields;
    QVariantList m_rows; // row-major, m_fields.size() values per row
    int m_row = -1;
    int m_rowsAffected = -1;
    QVariant m_lastInsertId;
};
