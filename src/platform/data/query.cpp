/*
 * Runs one SQL text, kept as lines joined by newlines, with named values bound, and holds its
 * whole result in memory. exec reads every row into one flat list, row after row, and records the
 * field names, the rows changed and any inserted rowid. next then moves through the rows, and
 * value reads the current one. The text and bindings survive exec, so it can run again; clear and
 * setSql drop them.
 */
#include "query.h"

#include <sqlite3.h>

#include "databaseerror.h"
#include "sqlstatement.h"

Query::Query(const Connection &db) : m_db(db) {}

void Query::clear()
{
    m_lines.clear();
    m_bindings.clear();
    m_fields.clear();
    m_rows.clear();
    m_row = -1;
    m_rowsAffected = -1;
    m_lastInsertId = QVariant();
}

Query &Query::add(const QString &line)
{
    m_lines.append(line);
    return *this;
}

void Query::setSql(const QString &sql)
{
    // This drops the bindings too, so bind after setSql, not before.
    clear();
    m_lines.append(sql);
}

QString Query::sql() const
{
    return m_lines.join(QLatin1Char('\n'));
}

void Query::bind(const QString &name, const QVariant &storedValue)
{
    // Values are kept under parameterKey(name) until clear or setSql. The typed binders below
    // first wrap theirs in the SqlValue form.
    m_bindings.insert(parameterKey(name), storedValue);
}

void Query::bindText(const QString &name, const QString &value)
{
    bind(name, SqlValue::text(value));
}

void Query::bindBool(const QString &name, bool value)
{
    bind(name, SqlValue::boolean(value));
}

void Query::bindCurrency(const QString &name, double value)
{
    bind(name, SqlValue::currency(value));
}

void Query::bindNumber(const QString &name, double value)
{
    bind(name, SqlValue::number(value));
}

void Query::bindInteger(const QString &name, qint64 value)
{
    bind(name, SqlValue::integer(value));
}

void Query::bindDate(const QString &name, const QDate &value)
{
    bind(name, SqlValue::date(value));
}

void Query::bindDateTime(const QString &name, const QDateTime &value)
{
    bind(name, SqlValue::dateTime(value));
}

void Query::exec()
{
    // Results from an earlier run are dropped, while the text and bindings stay.
    m_fields.clear();
    m_rows.clear();
    m_row = -1;
    m_rowsAffected = -1;
    m_lastInsertId = QVariant();

    SqlStatement statement(m_db, sql());
    statement.bindAll(m_bindings);
    const int columns = statement.columnCount();
    for (int c = 0; c < columns; ++c)
        m_fields.append(statement.columnName(c));
    sqlite3 *db = statement.connection();
    // The totals and last rowid are taken before the run, to tell whether this statement changed
    // or inserted anything.
    const qint64 changesBefore = sqlite3_total_changes64(db);
    const qint64 rowidBefore = sqlite3_last_insert_rowid(db);
    while (statement.step()) {
        // Row r, column c lands at r * columns + c: with 3 columns, row 2 column 1 is at 7.
        for (int c = 0; c < columns; ++c)
            m_rows.append(statement.columnValue(c));
    }
    // rowsAffected stays -1 for a read-only statement.
    if (!statement.isReadOnly()) {
        // sqlite3_changes() keeps the count of the last insert/update/delete, so a statement
        // that changes nothing (a create, say) is told apart by the running total.
        m_rowsAffected =
            sqlite3_total_changes64(db) == changesBefore ? 0 : int(sqlite3_changes64(db));
        // An inserted id is kept only when rows changed and the connection's last rowid moved.
        if (m_rowsAffected > 0 && sqlite3_last_insert_rowid(db) != rowidBefore)
            m_lastInsertId = QVariant(qint64(sqlite3_last_insert_rowid(db)));
    }
}

bool Query::next()
{
    // No fields means no rows.
    if (m_fields.isEmpty())
        return false;
    const int count = int(m_rows.size() / m_fields.size());
    // m_row stops at count, so next keeps returning false after the last row.
    if (m_row < count)
        ++m_row;
    return m_row < count;
}

QVariant Query::value(const QString &field) const
{
    // Field names compare without case, and the first match wins.
    for (int c = 0; c < m_fields.size(); ++c) {
        if (m_fields.at(c).compare(field, Qt::CaseInsensitive) == 0)
            return value(c);
    }
    throw DatabaseError(QStringLiteral("The result has no field \"%1\".").arg(field), sql());
}

QVariant Query::value(int column) const
{
    const int columns = int(m_fields.size());
    // This gives null before the first next, after the last row, and for a column out of range.
    if (column < 0 || column >= columns || m_row < 0 || (m_row + 1) * columns > m_rows.size())
        return QVariant();
    return m_rows.at(m_row * columns + column);
}

int Query::rowsAffected() const
{
    return m_rowsAffected;
}

QVariant Query::lastInsertId() const
{
    return m_lastInsertId;
}

QStringList Query::fieldNames() const
{
    return m_fields;
}

int Query::size() const
{
    return m_fields.isEmpty() ? 0 : int(m_rows.size() / m_fields.size());
}

QStringList Query::placeholders() const
{
    return sqlPlaceholders(sql());
}
