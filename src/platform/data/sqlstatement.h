#pragma once

#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "connection.h"

struct sqlite3;
struct sqlite3_stmt;

// Placeholder names (":name", given without the colon) in order of first use. Text inside
// string literals, quoted identifiers and comments is skipped, and so is "::".
QStringList sqlPlaceholders(const QString &sql);

// The key under which a parameter value is kept: lower case, without the colon.
QString parameterKey(const QString &name);

// One prepared statement on a connection, finalized on destruction. A binding the statement
// lacks is an error, and a text is never bound as NULL.
//
// A statement run for many rows is prepared once (Reused) and given its values for each run
// either all at once (bindAll) or one by one after reset() (bind); step() refuses to start a
// run while a placeholder has no value.
class SqlStatement {
public:
    enum class Use { Once, Reused };

    // Prepares; throws DatabaseError.
    SqlStatement(const Connection &db, const QString &sql, Use use = Use::Once);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    // Binds every placeholder from values (keys from parameterKey()). A placeholder without a
    // value, or a value without a placeholder, is a DatabaseError.
    void bindAll(const QVariantMap &values);
    // Ends the last run and forgets every value.
    void reset();
    // Binds one placeholder (name with or without the colon, any case) to a value from
    // SqlValue::*; a name the statement lacks is a DatabaseError.
    void bind(const QString &name, const QVariant &storedValue);
    bool step(); // true while there is a row; throws DatabaseError

    int columnCount() const;
    QString columnName(int column) const;
    QVariant columnValue(int column) const;
    bool isReadOnly() const;

    sqlite3_stmt *handle() const { return m_statement; }
    sqlite3 *connection() const { return m_db; }
    QString sql() const { return m_sql; }

    [[noreturn]] void fail() const; // throws the connection's last error with the statement

private:
    int bindByKey(const QString &key, const QVariant &value); // placeholders bound; 0 if none
    void requireAllBound() const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QString m_sql;
    // Placeholders by index - 1: their keys (empty for a positional one), the next placeholder
    // with the same key (0 for none), whether they are the first with their key, and whether
    // the current run has a value for them.
    QStringList m_keys;
    std::vector<int> m_nextSameKey;
    std::vector<bool> m_firstOfKey;
    std::vector<bool> m_bound;
    QHash<QString, int> m_firstIndex; // key -> first placeholder index (1-based)
    int m_unbound = 0;
    qsizetype m_nextIndex = 0; // index - 1 of the placeholder after the last one bound
    bool m_positional = false;
};

// Binds one value in its stored form: text never as NULL, dates in the stored text form.
void bindValue(sqlite3_stmt *statement, int index, const QVariant &value);

// Runs statements that take no parameters and return nothing (pragmas, transaction control).
void execSql(sqlite3 *db, const QString &sql);
