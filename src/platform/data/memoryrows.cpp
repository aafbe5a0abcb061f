/*
 * Holds every row of the list's statement in the fields' columns and shows them through two arrays
 * of raw row numbers: m_order, the local sort, and m_visible, the rows that pass the master link,
 * the local filter and the SQL filter, in that order. load reads the rows, then sorts, then
 * rebuilds. sort must run before rebuild, since rebuild walks m_order whenever it is not empty.
 * Raw numbers index the columns, so removing a row renumbers both arrays.
 */
#include "memoryrows.h"

#include <algorithm>

#include <sqlite3.h>

#include <QByteArray>
#include <QHash>

#include "collation.h"
#include "databaseerror.h"
#include "sqlstatement.h"

void MemoryRows::clear()
{
    m_sqlFilterIds.clear();
    m_order.clear();
    m_visible.clear();
}

// Returns true whenever it reaches the end.
bool MemoryRows::load(int expectedRows)
{
    const QString text = m_query.sql();
    SqlStatement statement(m_query.db, text);
    statement.bindAll(m_query.params);
    m_fields.describe(m_query, statement, text);

    // Each column reserves an eighth more than expected, so 800 expected rows reserve 900.
    if (expectedRows > 0) {
        for (DataColumn &column : m_fields.columns)
            column.reserve(expectedRows + expectedRows / 8);
    }
    while (statement.step())
        m_fields.appendRow(statement);
    // Texts are finished, and computed columns take their kind, only once every row is in, so the
    // kind rests on all the values read.
    for (DataColumn &column : m_fields.columns) {
        column.texts.finishLoading();
        if (column.fromExpression && column.storage == DataColumn::Variants)
            column.settleExpressionKind();
    }
    // The SQL filter's iids are read before rebuild, which tests each row against them.
    if (!m_query.sqlFilter.isEmpty())
        readSqlFilterIds();
    // sort fills m_order before rebuild walks it.
    sort();
    rebuild();
    return true;
}

// A linear search of the shown rows, giving -1 for a raw row filtered out or removed.
int MemoryRows::rowOfRaw(int raw) const
{
    const auto it = std::find(m_visible.begin(), m_visible.end(), raw);
    return it == m_visible.end() ? -1 : int(it - m_visible.begin());
}

QVariant MemoryRows::idAt(int row) const
{
    // Null when the row is negative or the list has no iid field.
    if (row < 0 || m_fields.idField < 0)
        return {};
    return m_fields.columns[m_fields.idField].stored(m_visible[row]);
}

int MemoryRows::findId(const QVariant &id)
{
    // A null id never matches. Otherwise the scan gives the first shown row whose iid matches.
    if (id.isNull() || m_fields.idField < 0)
        return -1;
    const DataColumn &column = m_fields.columns[m_fields.idField];
    for (int i = 0; i < int(m_visible.size()); ++i) {
        if (column.matches(m_visible[i], id))
            return i;
    }
    return -1;
}

// Rows in memory keep their raw row through a sort or filter.
RowStore::RowMark MemoryRows::mark(int row) const
{
    return {QVariant(), row >= 0 ? m_visible[row] : -1};
}

int MemoryRows::find(const RowMark &mark)
{
    // A mark of a row that was not shown (-1) finds nothing, and so does a raw row filtered out
    // since.
    return mark.raw >= 0 ? rowOfRaw(mark.raw) : -1;
}

int MemoryRows::locate(int field, const QVariant &wanted) const
{
    // field must be a valid column index. The scan gives the first shown row that matches, or -1.
    const DataColumn &column = m_fields.columns[field];
    for (int row = 0; row < int(m_visible.size()); ++row) {
        if (column.matches(m_visible[row], wanted))
            return row;
    }
    return -1;
}

void MemoryRows::sort()
{
    // With no sort fields m_order stays empty, and rebuild reads that as the raw order.
    m_order.clear();
    if (m_query.sortFields.isEmpty())
        return;
    struct Key {
        const DataColumn *column;
        bool descending;
        std::vector<QByteArray> textKeys;
    };
    const TextCollation collation;
    std::vector<Key> keys;
    for (const auto &[name, direction] : m_query.sortFields) {
        const DataColumn &column = m_fields.columns[m_owner.requireField(name)];
        Key key{&column, direction == Qt::DescendingOrder, {}};
        // Text columns are compared by collation keys, made for each raw row before the sort, not
        // by the texts themselves.
        if (column.storage == DataColumn::Strings ||
            (column.storage == DataColumn::Variants && column.kind == FieldKind::Text)) {
            // Equal texts mostly share one QString (TextColumn): one key for each.
            QHash<const void *, QByteArray> made;
            key.textKeys.reserve(m_fields.rawCount);
            for (int raw = 0; raw < m_fields.rawCount; ++raw) {
                // Variant columns have no shared strings to key by, so each row makes its own key.
                if (column.storage == DataColumn::Variants) {
                    key.textKeys.push_back(collation.key(column.variants[raw].toString()));
                    continue;
                }
                const QString &text = column.texts.at(raw);
                // Keyed by the string's data pointer: equal texts that are not shared get keys of
                // their own, and these still compare equal.
                auto it = made.constFind(text.constData());
                if (it == made.constEnd())
                    it = made.insert(text.constData(), collation.key(text));
                key.textKeys.push_back(it.value());
            }
        }
        keys.push_back(std::move(key));
    }
    // A three-way comparison of raw rows a and b on one term. Without text keys a null sorts
    // before any value and two nulls tie. Values of other storages compare as doubles.
    const auto compare = [](const Key &key, int a, int b) -> int {
        const DataColumn &c = *key.column;
        if (!key.textKeys.empty())
            return TextCollation::compareKeys(key.textKeys[a], key.textKeys[b]);
        const bool nullA = c.isNull(a), nullB = c.isNull(b);
        if (nullA || nullB)
            return nullA == nullB ? 0 : (nullA ? -1 : 1);
        switch (c.storage) {
        case DataColumn::Reals:
            return c.reals[a] < c.reals[b] ? -1 : (c.reals[b] < c.reals[a] ? 1 : 0);
        case DataColumn::Ints:
        case DataColumn::Dates:
            return c.ints[a] < c.ints[b] ? -1 : (c.ints[b] < c.ints[a] ? 1 : 0);
        default: {
            const double x = c.variants[a].toDouble(), y = c.variants[b].toDouble();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        }
    };
    // An identity permutation is sorted stably, so rows that tie on every term keep their raw
    // order. For ints 3, null, 1 ascending, raw rows 0, 1, 2 become 1, 2, 0.
    m_order.resize(m_fields.rawCount);
    for (int raw = 0; raw < m_fields.rawCount; ++raw)
        m_order[raw] = raw;
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        for (const Key &key : keys) {
            const int result = compare(key, a, b);
            if (result != 0)
                return key.descending ? result > 0 : result < 0;
        }
        return false;
    });
}

void MemoryRows::rebuild()
{
    m_visible.clear();
    std::vector<std::pair<int, QVariant>> link;
    const bool linked = m_owner.hasMaster();
    // When the master has no values to give, the detail shows no rows at all.
    if (linked && !m_owner.masterValues(&link))
        return;
    m_visible.reserve(m_fields.rawCount);
    const DataColumn *ids = m_fields.idField >= 0 ? &m_fields.columns[m_fields.idField] : nullptr;
    // A row is shown only when it matches every field of the master link, passes the local filter
    // and, when there is a SQL filter, has its iid in the set.
    const auto consider = [&](int raw) {
        for (const auto &[fieldIndex, value] : link) {
            if (!m_fields.columns[fieldIndex].matches(raw, value))
                return;
        }
        if (!m_owner.passesFilter(raw))
            return;
        // ids is set whenever there is a SQL filter, since readSqlFilterIds throws for a list
        // without an iid field. An iid not stored as ints is read through stored().
        if (!m_query.sqlFilter.isEmpty() &&
            !m_sqlFilterIds.contains(ids->ints.empty() ? ids->stored(raw).toLongLong()
                                                       : ids->ints[raw]))
            return;
        m_visible.push_back(raw);
    };
    // An unsorted list is walked in raw order.
    if (m_order.empty()) {
        for (int raw = 0; raw < m_fields.rawCount; ++raw)
            consider(raw);
    } else {
        for (int raw : m_order)
            consider(raw);
    }
}

void MemoryRows::sqlFilterChanged()
{
    // Only the set of iids is read again. m_visible keeps its rows until rebuild runs.
    m_sqlFilterIds.clear();
    if (!m_query.sqlFilter.isEmpty())
        readSqlFilterIds();
}

void MemoryRows::readSqlFilterIds()
{
    m_sqlFilterIds.clear();
    // Filtering by iid needs an iid field; without one this throws a DatabaseError that names the
    // data set.
    if (m_fields.idField < 0)
        throw DatabaseError(QStringLiteral("The data set \"%1\" has no iid to filter by.")
                                .arg(m_owner.dataSetName()),
                            m_query.sql());
    // The iids come from the query's key source, with its own values bound. Each is read as a
    // 64-bit integer.
    SqlStatement statement(m_query.db, QLatin1String("select ") +
                                           quoted(m_fields.columns[m_fields.idField].name) +
                                           QLatin1String(" from ") + m_query.keySource());
    statement.bindAll(m_query.keySourceValues());
    while (statement.step())
        m_sqlFilterIds.insert(sqlite3_column_int64(statement.handle(), 0));
}

void MemoryRows::insertAppended(int raw)
{
    // An appended row goes to the end of the sort order and of the shown rows, not to its sorted
    // place, and no filter is tested.
    if (!m_order.empty())
        m_order.push_back(raw);
    m_visible.push_back(raw);
}

void MemoryRows::removeRaw(int raw)
{
    // After the row is removed, every higher raw number in both arrays drops by one. For example,
    // removing raw 2 turns the order 4, 2, 0, 3 into 3, 0, 2.
    for (DataColumn &column : m_fields.columns)
        column.remove(raw);
    --m_fields.rawCount;
    const auto drop = [raw](std::vector<int> &rows) {
        rows.erase(std::remove(rows.begin(), rows.end(), raw), rows.end());
        for (int &r : rows) {
            if (r > raw)
                --r;
        }
    };
    drop(m_order);
    drop(m_visible);
}
