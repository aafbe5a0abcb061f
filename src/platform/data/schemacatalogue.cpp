#include "schemacatalogue.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include "sqlstatement.h"

// Linear scan; the first column whose name matches without regard to case wins, so "ID" finds a
// column declared "id".
int TableInfo::indexOf(const QString &column) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

namespace {

struct ConnectionCache {
    // Starts at -1; a fresh entry holds no tables, so the first version read only records itself.
    qint64 schemaVersion = -1;
    QHash<QString, TableInfo> tables; // by lower-case table name
};

// Connections of other threads may ask at the same time.
QMutex cacheMutex;

QHash<quint64, ConnectionCache> &caches()
{
    // Built on first use; table() and forget() reach it only while holding cacheMutex.
    static QHash<quint64, ConnectionCache> instance;
    return instance;
}

// A literal default of PRAGMA table_info in stored form; anything else reads back after insert.
QVariant parseDefault(const QString &sql, FieldKind kind)
{
    QString text = sql.trimmed();
    // Outer parentheses are peeled one pair at a time, so "((5))" becomes "5" and "('a')" becomes
    // "'a'".
    while (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')))
        text = text.mid(1, text.size() - 2).trimmed();
    if (text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return {};
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) &&
        text.endsWith(QLatin1Char('\''))) {
        // A quoted literal has its doubled quotes undone ("'it''s'" gives it's) and is converted
        // to the column's kind; when that conversion throws, the plain text is kept.
        text = text.mid(1, text.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
        try {
            return SqlValue::forKind(kind, text);
        } catch (...) {
            return QVariant(text);
        }
    }
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok);
    // A bare whole number such as 5 becomes 5.0 for Currency and Double columns and qint64 5 for
    // every other kind.
    if (ok)
        return kind == FieldKind::Currency || kind == FieldKind::Double ? QVariant(double(whole))
                                                                        : QVariant(whole);
    const double real = text.toDouble(&ok);
    if (ok)
        return QVariant(real);
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return QVariant(qint64(1));
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return QVariant(qint64(0));
    // Any other expression, such as a function call, gives a null value while hasDefault stays
    // true.
    return {};
}

qint64 schemaVersion(const Connection &db)
{
    SqlStatement statement(db, QStringLiteral("pragma schema_version"));
    // schema_version changes whenever the schema does; no row yields -1.
    return statement.step() ? statement.columnValue(0).toLongLong() : -1;
}

TableInfo readTable(const Connection &db, const QString &table)
{
    TableInfo info;
    {
        SqlStatement statement(
            db, QStringLiteral("select name from sqlite_master where type in ('table', 'view') "
                               "and name = :name collate nocase"));
        statement.bindAll({{QStringLiteral("name"), table}});
        if (!statement.step())
            return info;
        info.name = statement.columnValue(0).toString();
    }
    SqlStatement statement(db, QStringLiteral("select name, type, \"notnull\", dflt_value, pk "
                                              "from pragma_table_info(:name)"));
    statement.bindAll({{QStringLiteral("name"), info.name}});
    while (statement.step()) {
        ColumnInfo column;
        column.name = statement.columnValue(0).toString();
        column.declaredType = statement.columnValue(1).toString();
        column.notNull = statement.columnValue(2).toInt() != 0;
        // pk is the column's position within the primary key, so every column of a composite key
        // counts as a primary key here.
        column.primaryKey = statement.columnValue(4).toInt() != 0;
        // Only an INTEGER PRIMARY KEY is the rowid and so a counter.
        const bool rowid = column.primaryKey &&
                           column.declaredType.trimmed().toUpper().startsWith(QLatin1String("INT"));
        column.kind = kindOfDeclaredType(column.declaredType, rowid);
        const QVariant dflt = statement.columnValue(3);
        // dflt_value is the default's SQL text, and NULL when the column has no DEFAULT clause.
        column.hasDefault = !dflt.isNull();
        if (column.hasDefault)
            column.defaultValue = parseDefault(dflt.toString(), column.kind);
        info.columns.append(column);
    }
    return info;
}

} // namespace

TableInfo SchemaCatalogue::table(const Connection &db, const QString &table)
{
    // The database reads below run under the lock as well, so lookups from all threads take turns.
    const QMutexLocker locker(&cacheMutex);
    // Read on every call, so a schema change made through any connection is noticed by the next
    // lookup.
    const qint64 version = schemaVersion(db);
    ConnectionCache &cache = caches()[db.id()];
    if (cache.schemaVersion != version) {
        cache.tables.clear();
        cache.schemaVersion = version;
    }
    const QString key = table.toLower();
    auto it = cache.tables.constFind(key);
    // A miss is stored even for a table that does not exist, so asking again reads nothing until
    // the schema version changes.
    if (it == cache.tables.constEnd())
        it = cache.tables.insert(key, readTable(db, table));
    return it.value();
}

FieldKind SchemaCatalogue::kind(const Connection &db, const QString &table, const QString &column)
{
    const TableInfo info = SchemaCatalogue::table(db, table);
    const int index = info.indexOf(column);
    return index < 0 ? FieldKind::Text : info.columns.at(index).kind;
}

void SchemaCatalogue::forget(quint64 connectionId)
{
    const QMutexLocker locker(&cacheMutex);
    caches().remove(connectionId);
}
