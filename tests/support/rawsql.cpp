/*
 * Runs SQL straight through SQLite's C API on the handle a Connection holds: runWith prepares the
 * statement, lets a binder fill its parameters, then steps it to the end and copies the column
 * names and every row into a Result. The two run overloads differ only in their binder, by
 * position or by ":name", and column() builds on run.
 */
#include "rawsql.h"

#include <sqlite3.h>

#include <QByteArray>

namespace RawSql {

namespace {

// Bools and all integer types bind as 64-bit integers (true as 1); a null QString binds NULL while
// an empty one binds empty text; any other type binds its toString() as UTF-8 text.
void bind(sqlite3_stmt *statement, int index, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        sqlite3_bind_null(statement, index);
        return;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(statement, index, value.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(statement, index, value.toDouble());
        return;
    default:
        if (value.typeId() == QMetaType::QString && value.toString().isNull()) {
            sqlite3_bind_null(statement, index);
            return;
        }
        const QByteArray text = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since text is freed when bind returns.
        sqlite3_bind_text64(statement, index, text.constData(), sqlite3_uint64(text.size()),
                            SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
}

QVariant column(sqlite3_stmt *statement, int c)
{
    switch (sqlite3_column_type(statement, c)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(statement, c)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, c));
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, c)),
                                   sqlite3_column_bytes(statement, c)));
    default:
        return QVariant(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, c)),
                              sqlite3_column_bytes(statement, c)));
    }
}

template <typename Binder> Result runWith(const Connection &db, const QString &sql, Binder binder)
{
    Result result;
    if (!db.isOpen()) {
        result.error = QStringLiteral("the connection is not open");
        return result;
    }
    sqlite3 *handle = db.handle();
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    // prepare_v2 compiles only the first statement of sql; anything after it never runs.
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &statement, nullptr) !=
        SQLITE_OK) {
        result.error = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(statement);
        return result;
    }
    binder(statement);
    // Names are read before stepping, so a statement that returns no rows still reports its
    // columns.
    const int columns = sqlite3_column_count(statement);
    for (int c = 0; c < columns; ++c)
        result.columns.append(QString::fromUtf8(sqlite3_column_name(statement, c)));
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        QVariantList row;
        for (int c = 0; c < columns; ++c)
            row.append(column(statement, c));
        result.rows.append(row);
    }
    // Rows read before a failing step stay in result next to the error.
    result.ok = rc == SQLITE_DONE;
    if (!result.ok)
        result.error = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(statement);
    return result;
}

} // namespace

QVariant Result::value(int row, const QString &column) const
{
    if (row < 0 || row >= rows.size())
        return {};
    for (qsizetype c = 0; c < columns.size(); ++c) {
        // When names repeat, the first column that matches wins.
        if (columns.at(c).compare(column, Qt::CaseInsensitive) == 0)
            return rows.at(row).value(c);
    }
    return {};
}

Result run(const Connection &db, const QString &sql, const QVariantList &values)
{
    return runWith(db, sql, [&](sqlite3_stmt *statement) {
        // SQLite numbers positional parameters from 1.
        for (int i = 0; i < values.size(); ++i)
            bind(statement, i + 1, values.at(i));
    });
}

Result run(const Connection &db, const QString &sql, const QVariantMap &values)
{
    return runWith(db, sql, [&](sqlite3_stmt *statement) {
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            const QByteArray name = (QLatin1Char(':') + it.key()).toUtf8();
            const int index = sqlite3_bind_parameter_index(statement, name.constData());
            // A key with no matching placeholder is skipped, and a placeholder left unbound stays
            // NULL.
            if (index > 0)
                bind(statement, index, it.value());
        }
    });
}

QStringList column(const Connection &db, const QString &sql)
{
    const Result q = run(db, sql);
    if (!q.ok)
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.error));
    QStringList values;
    for (const QVariantList &row : q.rows)
        values << row.value(0).toString();
    return values;
}

} // namespace RawSql
