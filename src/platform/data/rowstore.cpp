/*
 * Holds the query and field-description helpers that a row store reads through. RowQuery turns the
 * statement, its values and the SQL filter into the text and bindings that key and sum reads run
 * over. RowFields::describe works out each field of an open statement from SQLite's column
 * metadata and the schema catalogue, and sizes the columns. appendRow then copies each stepped row
 * into those columns, so describe() has to run first, and clear() empties everything for the next
 * statement.
 */
#include "rowstore.h"

#include <sqlite3.h>

#include <QRegularExpression>

#include "databaseerror.h"
#include "sqlstatement.h"

QString RowQuery::guessUpdateTable(const QString &sql)
{
    // Matches the first "from" anywhere in the text, even one inside a subquery, and allows an
    // opening quote, backtick or bracket before the name. The name stops at the first character
    // that is not an ASCII letter, digit or underscore, so "select a from [Orders] o" gives Orders
    // and "from main.t" gives main.
    static const QRegularExpression from(
        QStringLiteral("\\bfrom\\s+[\"`\\[]?([A-Za-z_][A-Za-z0-9_]*)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = from.match(sql);
    // An empty result means no table, and describe() then skips the catalogue.
    return match.hasMatch() ? match.captured(1) : QString();
}

QString RowQuery::keySource() const
{
    // Wraps the statement so it can stand as a subquery in a from clause. The newline before the
    // closing parenthesis keeps a trailing "--" comment in the statement from swallowing it.
    QString source = QLatin1String("(\n") + sql() + QLatin1String("\n)");
    // The filter is applied outside the wrapped statement, so it refers to the statement's output
    // column names.
    if (!sqlFilter.isEmpty())
        source += QLatin1String(" where (") + sqlFilter + QLatin1Char(')');
    return source;
}

QVariantMap RowQuery::keySourceValues() const
{
    // Filter values are inserted after params, so a key both of them hold takes the filter's
    // value.
    QVariantMap values = params;
    for (auto it = sqlFilterValues.constBegin(); it != sqlFilterValues.constEnd(); ++it)
        values.insert(it.key(), it.value());
    return values;
}

int RowFields::field(const QString &name) const
{
    // Keys are stored lower-case, so the lookup ignores case.
    const auto it = fieldIndex.constFind(name.toLower());
    return it == fieldIndex.constEnd() ? -1 : it.value();
}

void RowFields::describe(const RowQuery &query, SqlStatement &statement, const QString &text)
{
    const Connection connection = query.db;
    const int count = statement.columnCount();
    // A statement with no result columns, such as an update, cannot back a data set.
    if (count == 0)
        throw DatabaseError(QStringLiteral("The statement returns no rows."), text);

    // An explicit update table takes precedence over the one guessed from the text.
    const QString tableName = query.explicitUpdateTable.isEmpty() ? RowQuery::guessUpdateTable(text)
                                                                  : query.explicitUpdateTable;
    if (!tableName.isEmpty()) {
        tableInfo = SchemaCatalogue::table(connection, tableName);
        table = tableInfo.name;
    }
    // Caches catalogue lookups by lower-case table name, seeded with the update table, so each
    // table is looked up once for each describe().
    QHash<QString, TableInfo> tables;
    if (tableInfo.exists())
        tables.insert(table.toLower(), tableInfo);

    sqlite3_stmt *handle = statement.handle();
    columns.resize(count);
    for (int c = 0; c < count; ++c) {
        DataColumn &column = columns[c];
        column.name = statement.columnName(c);
        // Both of these are null for an expression column, which then takes the else branch below.
        const char *originTable = sqlite3_column_table_name(handle, c);
        const char *originColumn = sqlite3_column_origin_name(handle, c);
        if (originTable && originColumn) {
            const QString tableOf = QString::fromUtf8(originTable);
            const QString columnOf = QString::fromUtf8(originColumn);
            auto it = tables.constFind(tableOf.toLower());
            // Tables met only through joined columns are looked up here the first time they
            // appear.
            if (it == tables.constEnd())
                it = tables.insert(tableOf.toLower(), SchemaCatalogue::table(connection, tableOf));
            const int index = it->indexOf(columnOf);
            if (index >= 0) {
                const ColumnInfo &info = it->columns.at(index);
                column.kind = info.kind;
                // Only columns whose origin is the update table get an origin and may be written.
                // Columns joined from other tables take their kind but stay read-only.
                if (tableOf.compare(table, Qt::CaseInsensitive) == 0) {
                    column.origin = info.name;
                    column.writable = info.kind != FieldKind::Counter;
                    // The first counter column of the update table becomes the iid field, and any
                    // later ones are ignored.
                    if (info.kind == FieldKind::Counter && idField < 0)
                        idField = c;
                }
            } else {
                // A table the catalogue does not list (a temporary one), or the rowid itself.
                const char *declared = sqlite3_column_decltype(handle, c);
                // A column with no declared type, such as the rowid, is taken as Integer.
                column.kind =
                    declared ? kindOfDeclaredType(QString::fromUtf8(declared)) : FieldKind::Integer;
            }
            column.storage = DataColumn::storageOf(column.kind);
        } else {
            // For an expression column the kind comes from query.expressionKinds by lower-case
            // name. An unlisted one keeps its default kind and stores variants.
            column.fromExpression = true;
            const auto declared = query.expressionKinds.constFind(column.name.toLower());
            if (declared != query.expressionKinds.constEnd()) {
                column.kind = declared.value();
                column.storage = DataColumn::storageOf(column.kind);
            } else {
                column.storage = DataColumn::Variants;
            }
        }
        // When two columns share a name, the leftmost one is what field() finds.
        if (!fieldIndex.contains(column.name.toLower()))
            fieldIndex.insert(column.name.toLower(), c);
    }
    // Rows are written back by iid: without it nothing can be.
    if (idField < 0) {
        // This also clears writable on columns of the update table, since updates locate rows by
        // the iid.
        for (DataColumn &column : columns)
            column.writable = false;
    }
}

void RowFields::appendRow(SqlStatement &statement)
{
    // Each column takes its own column's value of the same current row, and rawCount counts one
    // row per call.
    const int count = int(columns.size());
    for (int c = 0; c < count; ++c)
        columns[c].appendFrom(statement, c);
    ++rawCount;
}

void RowFields::clear()
{
    columns.clear();
    fieldIndex.clear();
    rawCount = 0;
    table.clear();
    tableInfo = TableInfo();
    idField = -1;
}

QString RowStore::quoted(const QString &name)
{
    // Doubles any inner quote, so a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}
