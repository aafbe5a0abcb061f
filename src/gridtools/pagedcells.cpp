/*
 * Reads a paged data set's rows again, page by page, on its own connection and within one read of
 * the file. The constructor prepares the page statement once. It binds every named parameter from
 * the snapshot's values and records which parameter numbers take the page's keys, named
 * "pagekey0", "pagekey1", and so on. next() walks the snapshot's keys in order and calls readPage
 * whenever it passes the end of the current page. readPage binds that page's keys, hands each
 * distinct row to take, and maps each key to the number of its row, or to -1 when the row is gone.
 */
#include "pagedcells.h"

#include <algorithm>
#include <unordered_map>

#include <sqlite3.h>

#include <QVariantMap>

#include "databaseerror.h"
#include "sqlstatement.h"

PagedCells::PagedCells(PagedRowsSnapshot snapshot)
    : m_snapshot(std::move(snapshot)), m_db(beginSnapshotRead(m_snapshot))
{
    m_page = std::make_unique<SqlStatement>(m_db, m_snapshot.pageSql, SqlStatement::Use::Reused);
    sqlite3_stmt *page = m_page->handle();
    // Every column the snapshot names must be there; a statement giving fewer fields throws before
    // any page is read.
    if (sqlite3_column_count(page) < int(m_snapshot.columns.size()))
        throw DatabaseError(QStringLiteral("The rows to read have too few fields."),
                            m_snapshot.pageSql);
    // The keys by position; the other values are bound once for every page.
    m_keySlots.assign(size_t(m_snapshot.pageKeys), 0);
    QVariantMap params;
    for (auto it = m_snapshot.params.constBegin(); it != m_snapshot.params.constEnd(); ++it)
        params.insert(parameterKey(it.key()), it.value());
    const QString keyPrefix = QStringLiteral("pagekey");
    // SQLite numbers parameters from 1. With pageKeys 3, "pagekey0" to "pagekey2" get key slots. A
    // name such as "pagekey7" falls through and, like any other name, throws unless the snapshot's
    // values hold it.
    for (int i = 1; i <= sqlite3_bind_parameter_count(page); ++i) {
        const QString key = parameterKey(QString::fromUtf8(sqlite3_bind_parameter_name(page, i)));
        if (key.startsWith(keyPrefix)) {
            bool ok = false;
            const int slot = key.mid(keyPrefix.size()).toInt(&ok);
            if (ok && slot >= 0 && slot < m_snapshot.pageKeys) {
                m_keySlots[size_t(slot)] = i;
                continue;
            }
        }
        const auto value = params.constFind(key);
        if (value == params.constEnd())
            throw DatabaseError(QStringLiteral("No value for the parameter \"%1\".").arg(key),
                                m_snapshot.pageSql);
        bindValue(page, i, value.value());
    }
    // No parameter is numbered 0, so a slot still 0 is a key the statement never names, and that
    // throws.
    if (std::find(m_keySlots.begin(), m_keySlots.end(), 0) != m_keySlots.end())
        throw DatabaseError(QStringLiteral("The page statement takes no list of keys."),
                            m_snapshot.pageSql);
}

PagedCells::~PagedCells()
{
    // The statement is released before the connection it was prepared on is closed.
    m_page.reset();
    m_db.close(); // ends the read
}

void PagedCells::readAllKeys()
{
    // Within the read begun when the cells were made, as the pages are.
    readRestOfKeys(m_snapshot, m_db);
}

bool PagedCells::next(const Take &take, int *row)
{
    readAllKeys();
    const std::vector<qint64> &keys = m_snapshot.keys;
    while (m_next < keys.size()) {
        // A page is read for the first key and whenever m_next passes the current page's last key.
        // With pageKeys 50, key 50 starts the second page.
        if (m_next == 0 || m_next - m_pageStart >= m_rowsOfPage.size()) {
            m_pageStart = m_next;
            readPage(take);
        }
        const int found = m_rowsOfPage[m_next - m_pageStart];
        ++m_next;
        // A key whose row came back from no page is -1 and is passed over without ending the walk.
        if (found >= 0) {
            *row = found;
            return true;
        }
    }
    return false;
}

void PagedCells::readPage(const Take &take)
{
    const std::vector<qint64> &keys = m_snapshot.keys;
    // For 120 keys and 50 per page, the page starting at 100 ends at 120.
    const size_t end = std::min(keys.size(), m_pageStart + size_t(m_snapshot.pageKeys));
    sqlite3_stmt *page = m_page->handle();
    sqlite3_reset(page);
    // Slots past the page's keys repeat its last key.
    for (size_t i = 0; i < m_keySlots.size(); ++i)
        sqlite3_bind_int64(page, m_keySlots[i], keys[std::min(m_pageStart + i, end - 1)]);
    std::unordered_map<qint64, int> rowOfKey;
    rowOfKey.reserve(size_t(m_snapshot.pageKeys));
    int rows = 0;
    for (;;) {
        const int rc = sqlite3_step(page);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            m_page->fail();
        const qint64 key = sqlite3_column_int64(page, m_snapshot.keyField);
        // Only the first row for a key is numbered and handed to take; repeats of the same key are
        // skipped.
        if (!rowOfKey.emplace(key, rows).second)
            continue;
        ++rows;
        take(page);
    }
    sqlite3_reset(page);
    m_rowsOfPage.clear();
    // The rows are mapped back in key order, whatever order the statement returned them in.
    for (size_t i = m_pageStart; i < end; ++i) {
        const auto found = rowOfKey.find(keys[i]);
        m_rowsOfPage.push_back(found == rowOfKey.end() ? -1 : found->second);
    }
}
