/*
 * Answers schema lookups from Schema::tables: the column list of a table found by case-insensitive
 * name, and that list as strings or as comma-joined statement text.
 */
#include "schema.h"

#include <QLatin1StringView>

std::span<const char *const> Schema::columnsOf(const QString &table)
{
    for (const Table &t : tables) {
        if (table.compare(QLatin1StringView(t.name), Qt::CaseInsensitive) == 0)
            return t.columns;
    }
    return {};
}

QStringList Schema::columnNames(const QString &table)
{
    QStringList names;
    for (const char *column : columnsOf(table))
        names.append(QString::fromLatin1(column));
    return names;
}

QString Schema::columnList(std::span<const char *const> columns, Key key)
{
    QStringList names;
    for (const char *column : columns) {
        // Drops by text, so every iid in the span goes, not just the first.
        if (key == Key::Leave && QLatin1StringView(column) == QLatin1StringView(Columns::iid))
            continue;
        names.append(QString::fromLatin1(column));
    }
    return names.join(QLatin1Char(','));
}
