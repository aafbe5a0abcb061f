/*
 * Reads a paged list's rows again away from its data set. beginSnapshotRead opens a read-only
 * connection inside a read transaction. PagedRowReader walks the snapshot's keys a page at a time
 * with the snapshot's page statement, keeping one page of values. next first reads any keys still
 * to come, then reads a new page whenever the current one is used up; value gives the fields of
 * the current row.
 */
#include "pagedrowreader.h"

#include <algorithm>
#include <utility>

#include <sqlite3.h>

#include <QHash>

#include "databaseerror.h"
#include "sqlstatement.h"

void readRestOfKeys(PagedRowsSnapshot &snapshot, const Connection &db)
{
    if (!snapshot.restOfKeys)
        return;
    // The function is cleared before it runs, so the rest is read at most once, even when it
    // throws.
    const auto rest = std::exchange(snapshot.restOfKeys, nullptr);
    rest(db, snapshot.keys);
}

Connection beginSnapshotRead(const PagedRowsSnapshot &snapshot)
{
    // These checks come before any file is opened.
    if (snapshot.pageKeys <= 0 || snapshot.keyField < 0 ||
        snapshot.keyField >= int(snapshot.columns.size()))
        throw DatabaseError(QStringLiteral("The rows to read have no key."), snapshot.pageSql);
    Connection db = Connection::openReadOnly(snapshot.databaseFile);
    // A deferred transaction holds its view of the file from its first read on: that read is
    // made here, so the rows are those of the moment the snapshot's reader was made.
    SqlStatement(db, QStringLiteral("begin")).step();
    SqlStatement(db, QStringLiteral("select count(*) from sqlite_schema")).step();
    return db;
}

// m_db is declared after m_snapshot, so beginSnapshotRead checks the snapshot already moved in.
PagedRowReader::PagedRowReader(PagedRowsSnapshot snapshot)
    : m_snapshot(std::move(snapshot)), m_db(beginSnapshotRead(m_snapshot))
{
    m_statement =
        std::make_unique<SqlStatement>(m_db, m_snapshot.pageSql, SqlStatement::Use::Reused);
    // The page's columns start as copies of the snapshot's, without values. Every field is decoded
    // until readOnly says otherwise.
    m_page = m_snapshot.columns;
    m_decoded.assign(m_page.size(), true);
    // The key names are built once here, rather than for each page.
    for (int i = 0; i < m_snapshot.pageKeys; ++i)
        m_keyNames.append(QStringLiteral("pagekey%1").arg(i));
}

PagedRowReader::~PagedRowReader()
{
    // The statement is finalized before the connection it runs on closes.
    m_statement.reset();
    m_db.close(); // ends the read
}

bool PagedRowReader::next()
{
    // Within the read begun when the reader was made, as the pages are.
    readRestOfKeys(m_snapshot, m_db);
    const std::vector<qint64> &keys = m_snapshot.keys;
    while (m_next < keys.size()) {
        // A new page is read at the first call and whenever every key of the current page has been
        // passed: with 200 keys a page, m_next at 200 starts the page at key 200.
        if (m_next == 0 || m_next - m_pageStart >= m_rowsOfPage.size()) {
            m_pageStart = m_next;
            readPage();
        }
        m_row = m_rowsOfPage[m_next - m_pageStart];
        ++m_next;
        // A key whose row is gone (-1) is passed over, so one call may read several pages before
        // it finds a row.
        if (m_row >= 0)
            return true;
    }
    // Past the last key, value gives null.
    m_row = -1;
    return false;
}

void PagedRowReader::readOnly(const QList<int> &fields)
{
    // An empty list leaves every field null, and indexes out of range are ignored. Fields turned
    // off read null at once.
    std::fill(m_decoded.begin(), m_decoded.end(), false);
    for (const int field : fields) {
        if (field >= 0 && field < int(m_decoded.size()))
            m_decoded[size_t(field)] = true;
    }
}

QVariant PagedRowReader::value(int field) const
{
    if (m_row < 0 || field < 0 || field >= int(m_page.size()) || !m_decoded[size_t(field)])
        return {};
    return m_page[size_t(field)].get(m_row);
}

void PagedRowReader::readPage()
{
    for (DataColumn &column : m_page)
        column.clearValues();
    const std::vector<qint64> &keys = m_snapshot.keys;
    // The page ends after pageKeys keys or at the last key, whichever comes first.
    const size_t end = std::min(keys.size(), m_pageStart + size_t(m_snapshot.pageKeys));
    SqlStatement &statement = *m_statement;
    statement.reset();
    for (auto it = m_snapshot.params.constBegin(); it != m_snapshot.params.constEnd(); ++it)
        statement.bind(it.key(), it.value());
    // Slots past the page's keys repeat its last key.
    for (int i = 0; i < m_snapshot.pageKeys; ++i) {
        const size_t at = std::min(m_pageStart + size_t(i), end - 1);
        statement.bind(m_keyNames.at(i), QVariant(keys[at]));
    }
    // The first row read for a key wins, and its index in m_page is kept by key.
    QHash<qint64, int> rowOfKey;
    rowOfKey.reserve(m_snapshot.pageKeys);
    int rows = 0;
    const int keyField = m_snapshot.keyField;
    while (statement.step()) {
        const qint64 key = sqlite3_column_int64(statement.handle(), keyField);
        if (rowOfKey.contains(key))
            continue;
        rowOfKey.insert(key, rows++);
        for (int c = 0; c < int(m_page.size()); ++c) {
            // Columns that are not decoded stay empty, so a page read for a few fields costs
            // little.
            if (m_decoded[size_t(c)])
                m_page[size_t(c)].appendFrom(statement, c);
        }
    }
    statement.reset();
    m_rowsOfPage.clear();
    // There is one entry for each key of the page, in the snapshot's order, with -1 where no row
    // came back.
    for (size_t i = m_pageStart; i < end; ++i)
        m_rowsOfPage.push_back(rowOfKey.value(keys[i], -1));
}
