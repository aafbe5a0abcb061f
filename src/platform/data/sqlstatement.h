#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

struct sqlite3;
struct sqlite3_stmt;

// The SQLite handle behind an open Qt SQLite connection; throws DatabaseError when the
// connection is not open or not SQLite.
sqlite3 *sqliteHandle(const QSqlDatabase &db);

// Placeholder names (":name", given without the colon) in order of first use. Text inside
// string literals, quoted identifiers and comments is skipped, and so is "::".
QStringList sqlPlaceholders(const QString &sql);

// The key under which a parameter value is kept: lower case, without the colon.
QString parameterKey(const QString &name);

// One prepared statement on a connection, finalized on destruction. Works on the SQLite
// handle directly: Qt's driver ignores bindings the statement lacks and binds a null text
// as NULL, and a result it keeps open blocks VACUUM.
class SqlStatement {
public:
    SqlStatement(const QSqlDatabase &db, const QString &sql); // prepares; throws DatabaseError
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    // Binds every placeholder from values (keys from parameterKey()). A placeholder without a
    // value, or a value without a placeholder, is a DatabaseError.
    void bindAll(const QVariantMap &values);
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
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QString m_sql;
};

// Binds one value in its stored form: text never as NULL, dates in the stored text form.
void bindValue(sqlite3_stmt *statement, int index, const QVariant &value);

// Runs statements that take no parameters and return nothing (pragmas, transaction control).
void execSql(sqlite3 *db, const QString &sql);
