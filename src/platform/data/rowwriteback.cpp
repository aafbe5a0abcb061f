/*
 * Builds and runs the UPDATE, INSERT and DELETE statements that write rows back to a table,
 * finding a row by its counter column. Identifiers are double-quoted by quoteIdentifier. Values
 * are bound to placeholders v0, v1 and so on in column order, with iid for the row. RowUpdate
 * keeps one prepared statement for repeated updates of the same column set, and a caller reuses it
 * only while writes() confirms the same connection, table, counter and columns; update() is the
 * one-off form. insert() fills unnamed text columns that lack a default and reads chosen columns
 * of the new row back inside one transaction.
 */
#include "rowwriteback.h"

#include <sqlite3.h>

#include <QVariantMap>

#include "databaseerror.h"
#include "schemacatalogue.h"
#include "sqlstatement.h"
#include "transaction.h"

namespace RowWriteBack {

QString quoteIdentifier(const QString &name)
{
    // For example, my"col becomes "my""col".
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {

QString updateText(const QString &table, const QString &idColumn, const QStringList &columns)
{
    QStringList sets;
    // Column i binds as :vi, so columns a and b give "a" = :v0, "b" = :v1.
    for (int i = 0; i < columns.size(); ++i)
        sets.append(quoteIdentifier(columns.at(i)) + QStringLiteral(" = :v%1").arg(i));
    return QStringLiteral("update %1 set %2 where %3 = :iid")
        .arg(quoteIdentifier(table), sets.join(QLatin1String(", ")), quoteIdentifier(idColumn));
}

} // namespace

RowUpdate::RowUpdate(const Connection &db, const QString &table, const QString &idColumn,
                     const QStringList &columns)
    : m_connectionId(db.id()), m_table(table), m_idColumn(idColumn), m_columns(columns),
      m_statement(db, updateText(table, idColumn, columns), SqlStatement::Use::Reused)
{
    // The names are kept without the colon and built once, so run() does no formatting for each
    // row.
    for (int i = 0; i < columns.size(); ++i)
        m_placeholders.append(QStringLiteral("v%1").arg(i));
}

// Compares exactly and with case. Column order counts too, because each placeholder belongs to a
// column by its index.
bool RowUpdate::writes(const Connection &db, const QString &table, const QString &idColumn,
                       const QStringList &columns) const
{
    // A closed connection has id 0 and never matches: its statement is made again and fails.
    return db.id() == m_connectionId && m_connectionId != 0 && table == m_table &&
           idColumn == m_idColumn && columns == m_columns;
}

void RowUpdate::run(const QVariant &id, const QVariantList &values)
{
    // A count mismatch would leave a placeholder unbound or a value unused, so it is rejected
    // before the statement is touched.
    if (values.size() != m_columns.size())
        throw DatabaseError(QStringLiteral("The row has %1 values for %2 columns.")
                                .arg(values.size())
                                .arg(m_columns.size()),
                            m_statement.sql());
    // Resetting before binding means a previous run that threw after step() leaves nothing pending
    // for this one.
    m_statement.reset();
    for (int i = 0; i < values.size(); ++i)
        m_statement.bind(m_placeholders.at(i), values.at(i));
    m_statement.bind(QStringLiteral("iid"), id);
    m_statement.step();
    // This counts the rows changed by the connection's most recent insert, update or delete. It is
    // read straight after step(), before anything else runs on the connection. Zero means no row
    // held the iid.
    const int changes = sqlite3_changes(m_statement.connection());
    // Done with: a kept statement holds nothing between rows.
    m_statement.reset();
    if (changes == 0)
        throw DatabaseError(QStringLiteral("The row no longer exists in the database."),
                            m_statement.sql());
}

void update(const Connection &db, const QString &table, const QString &idColumn, const QVariant &id,
            const QStringList &columns, const QVariantList &values)
{
    // With nothing to set, no statement is prepared, so a row that no longer exists goes unnoticed
    // here.
    if (columns.isEmpty())
        return;
    RowUpdate(db, table, idColumn, columns).run(id, values);
}

QVariantList insert(const Connection &db, const TableInfo &table, QStringList columns,
                    QVariantList values, const QStringList &readBack)
{
    // A text column is added with '' when the caller did not name it (compared without case) and
    // it has no default or only a NULL one. For example, with name TEXT and note TEXT DEFAULT 'x'
    // and only name given, note keeps its default.
    for (const ColumnInfo &info : table.columns) {
        if (info.kind == FieldKind::Text && (!info.hasDefault || info.defaultValue.isNull()) &&
            !columns.contains(info.name, Qt::CaseInsensitive)) {
            columns.append(info.name);
            values.append(SqlValue::text(QString()));
        }
    }
    QVariantMap bindings;
    QStringList placeholders;
    QStringList quoted;
    for (int i = 0; i < columns.size(); ++i) {
        quoted.append(quoteIdentifier(columns.at(i)));
        placeholders.append(QStringLiteral(":v%1").arg(i));
        bindings.insert(QStringLiteral("v%1").arg(i), values.at(i));
    }
    // With no columns at all, even after the text filling above, the table's default values form
    // the row.
    const QString text =
        columns.isEmpty()
            ? QStringLiteral("insert into %1 default values").arg(quoteIdentifier(table.name))
            : QStringLiteral("insert into %1 (%2) values (%3)")
                  .arg(quoteIdentifier(table.name), quoted.join(QLatin1String(", ")),
                       placeholders.join(QLatin1String(", ")));

    // The insert and the read-back of the new row land together.
    Transaction transaction(db);
    SqlStatement statement(db, text);
    statement.bindAll(bindings);
    statement.step();
    // The rowid of the row just inserted, taken before any other insert can run on the connection.
    const qint64 rowid = sqlite3_last_insert_rowid(statement.connection());

    QVariantList row;
    // The row is read back by rowid, so defaults and the counter come back as the table stored
    // them.
    if (!readBack.isEmpty()) {
        QStringList names;
        for (const QString &column : readBack)
            names.append(quoteIdentifier(column));
        SqlStatement select(db,
                            QStringLiteral("select %1 from %2 where rowid = :rowid")
                                .arg(names.join(QLatin1String(", ")), quoteIdentifier(table.name)));
        select.bindAll({{QStringLiteral("rowid"), rowid}});
        // A missing row throws before commit(), so the insert is never committed here.
        if (!select.step())
            throw DatabaseError(QStringLiteral("The new row cannot be read back."), select.sql());
        for (int i = 0; i < readBack.size(); ++i)
            row.append(select.columnValue(i));
    }
    // With an empty readBack, an empty list is returned after the commit.
    transaction.commit();
    return row;
}

void remove(const Connection &db, const QString &table, const QString &idColumn, const QVariant &id)
{
    // The number of changes is never checked, so deleting a row that is already gone is not an
    // error.
    const QString text = QStringLiteral("delete from %1 where %2 = :iid")
                             .arg(quoteIdentifier(table), quoteIdentifier(idColumn));
    SqlStatement statement(db, text);
    statement.bindAll({{QStringLiteral("iid"), id}});
    statement.step();
}

} // namespace RowWriteBack
