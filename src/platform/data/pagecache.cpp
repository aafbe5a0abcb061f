/*
 * Keeps the rows of a paged list in the fields' columns, one slot a row, with the key of each slot
 * and the slot of each key. prepare builds the one page statement, and it must run before
 * readPage. readPage fetches the keys of one 200-key page that are not held yet, and drops the
 * whole cache first once it would pass 4000 rows. Appended rows hold negative temporary keys until
 * appendedPosted swaps in their iid.
 */
#include "pagecache.h"

#include <algorithm>

#include <sqlite3.h>

#include <QStringList>

#include "sqlstatement.h"

PageCache::PageCache(const RowQuery &query, RowFields &fields) : m_query(query), m_fields(fields) {}

PageCache::~PageCache() = default;

void PageCache::prepare()
{
    // The page reads the table directly only when every column comes from a table column.
    // Otherwise it filters the list's own statement as a subquery, whose values must then be bound
    // on each read.
    bool fromTable = true;
    for (const DataColumn &column : m_fields.columns)
        fromTable = fromTable && !column.fromExpression && !column.origin.isEmpty();
    // There is one placeholder for each key of a page, :pagekey0 to :pagekey199, so one prepared
    // statement serves every page.
    QStringList slots;
    for (int i = 0; i < pageRows; ++i)
        slots << QStringLiteral(":pagekey%1").arg(i);
    const QString keyList =
        QLatin1String(" in (") + slots.join(QLatin1Char(',')) + QLatin1Char(')');
    // idField must not be negative here.
    const DataColumn &id = m_fields.columns[m_fields.idField];
    QString pageSql;
    if (fromTable) {
        QStringList names;
        for (const DataColumn &column : m_fields.columns)
            names << RowStore::quoted(column.origin);
        pageSql = QLatin1String("select ") + names.join(QLatin1Char(',')) +
                  QLatin1String(" from ") + RowStore::quoted(m_fields.table) +
                  QLatin1String(" where ") + RowStore::quoted(id.origin) + keyList;
    } else {
        pageSql = QLatin1String("select * from (\n") + m_query.sql() + QLatin1String("\n) where ") +
                  RowStore::quoted(id.name) + keyList;
    }
    m_statement = std::make_unique<SqlStatement>(m_query.db, pageSql, SqlStatement::Use::Reused);
    m_narrowsStatement = !fromTable;
    m_kindsSettled = false;
}

void PageCache::clear()
{
    // The slots' values stay in the columns; drop clears those.
    m_slotOfKey.clear();
    m_keyOfSlot.clear();
    m_statement.reset();
}

QString PageCache::sql() const
{
    return m_statement->sql();
}

void PageCache::drop()
{
    for (DataColumn &column : m_fields.columns)
        column.clearValues();
    m_fields.rawCount = 0;
    m_slotOfKey.clear();
    m_keyOfSlot.clear();
}

void PageCache::readPage(const std::vector<qint64> &keys, int row, bool mayDrop)
{
    // With mayDrop set, a cache that would pass cachedRows is emptied first: at 3900 rows, 3900 +
    // 200 > 4000 drops everything.
    if (m_fields.rawCount + pageRows > cachedRows && mayDrop)
        drop();
    // This gives the page that holds row: row 437 gives keys 400 up to 599, or fewer at the end of
    // keys.
    const int start = row / pageRows * pageRows;
    const int end = std::min(start + pageRows, int(keys.size()));
    std::vector<qint64> wanted;
    for (int i = start; i < end; ++i) {
        if (!m_slotOfKey.contains(keys[size_t(i)]))
            wanted.push_back(keys[size_t(i)]);
    }
    // A page that is fully held costs no statement.
    if (wanted.empty())
        return;
    SqlStatement &statement = *m_statement;
    statement.reset();
    if (m_narrowsStatement) {
        for (auto it = m_query.params.constBegin(); it != m_query.params.constEnd(); ++it)
            statement.bind(it.key(), it.value());
    }
    // Every placeholder is bound. Past the wanted keys they repeat the last one, so with 3 wanted
    // keys, slots 3 to 199 all get the third.
    for (int i = 0; i < pageRows; ++i) {
        const qint64 key = wanted[size_t(std::min(i, int(wanted.size()) - 1))];
        statement.bind(QStringLiteral("pagekey%1").arg(i), QVariant(key));
    }
    sqlite3_stmt *handle = statement.handle();
    while (statement.step()) {
        // The iid is read from result column idField. A key already held is passed over.
        const qint64 key = sqlite3_column_int64(handle, m_fields.idField);
        if (m_slotOfKey.contains(key))
            continue;
        // A new key's slot is the row count as it stands before the row is appended.
        m_slotOfKey.insert(key, m_fields.rawCount);
        m_keyOfSlot.push_back(key);
        m_fields.appendRow(statement);
    }
    // The statement is reset at once so it does not stay mid-step between pages.
    statement.reset();
    if (!m_kindsSettled) {
        for (DataColumn &column : m_fields.columns) {
            if (column.fromExpression && column.storage == DataColumn::Variants)
                column.settleExpressionKind();
        }
        m_kindsSettled = true;
    }
    // A row deleted since the keys were read shows empty.
    for (qint64 key : wanted) {
        if (m_slotOfKey.contains(key))
            continue;
        // Every key asked for gets a slot, so a later readPage does not ask for it again.
        for (DataColumn &column : m_fields.columns)
            column.appendEmpty();
        m_slotOfKey.insert(key, m_fields.rawCount);
        m_keyOfSlot.push_back(key);
        ++m_fields.rawCount;
    }
}

std::vector<qint64> PageCache::temporaryKeys() const
{
    std::vector<qint64> keys;
    // Temporary keys are the negative ones that takeAppended hands out. They come back in the
    // hash's order.
    for (const auto &[key, slot] : m_slotOfKey.asKeyValueRange()) {
        Q_UNUSED(slot)
        if (key < 0)
            keys.push_back(key);
    }
    return keys;
}

qint64 PageCache::takeAppended(int slot)
{
    // Temporary keys count down from -1. Neither drop nor clear resets them, so no key is given
    // twice.
    const qint64 key = m_nextTemporaryKey--;
    m_slotOfKey.insert(key, slot);
    m_keyOfSlot.push_back(key);
    return key;
}

qint64 PageCache::appendedPosted(int slot, qint64 id)
{
    // slot must be in range. Both lookups move from the temporary key to the iid.
    const qint64 temporary = m_keyOfSlot[size_t(slot)];
    m_slotOfKey.remove(temporary);
    m_slotOfKey.insert(id, slot);
    m_keyOfSlot[size_t(slot)] = id;
    return temporary;
}

void PageCache::forget(int slot)
{
    // Only the key's lookup is removed: keyOf still gives the key, while holds turns false. A slot
    // out of range is ignored.
    if (slot >= 0 && slot < int(m_keyOfSlot.size()))
        m_slotOfKey.remove(m_keyOfSlot[size_t(slot)]);
}
