#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "connection.h"
#include "datasetcolumns.h"

class SqlStatement;

// What a data set that reads its rows by page shows, taken on the thread that owns it, so that
// its rows can be read again on another thread and connection (DataSet::pagedSnapshot). Cheap
// to take: the keys are 8 bytes a row and the rest is the statement and what its fields are.
struct PagedRowsSnapshot {
    QString databaseFile;
    QString pageSql;    // the rows whose keys are bound to :pagekey0 and on, one page of them
    int pageKeys = 0;   // how many keys a page statement takes
    QVariantMap params; // values the page statement binds besides the keys
    std::vector<DataColumn> columns; // what the fields are, without values
    int keyField = -1;               // the field holding the key
    std::vector<qint64> keys;        // of the visible rows, in their order
    // Keys still to come when the snapshot was taken (a list whose rows arrive in slices): the
    // reader reads them on its own connection, on its own thread, and appends them to keys
    // before its first row, so the window's thread never waits for every key. Empty when keys
    // is whole.
    std::function<void(const Connection &db, std::vector<qint64> &keys)> restOfKeys;
};

// Reads the keys still to come, once, on db: afterwards keys is whole. Throws DatabaseError.
void readRestOfKeys(PagedRowsSnapshot &snapshot, const Connection &db);

// A read-only connection of its own to the snapshot's file, inside a read begun now, so that
// what is written afterwards is not seen. Throws DatabaseError, also for a snapshot without a
// key.
Connection beginSnapshotRead(const PagedRowsSnapshot &snapshot);

// Reads the rows of a snapshot page by page, in the snapshot's order, each field in the same
// form as the data set gives it. Memory stays at one page whatever the number of rows.
class PagedRowReader {
public:
    // Opens a connection of its own to the snapshot's file for reading only and starts a read
    // of the file as it is now: what is written afterwards is not seen, so the rows agree with
    // each other however long the reading takes. The page statement is prepared here, so a
    // file that cannot run it fails at once. The reader may be made on one thread and then
    // read on another, by one thread at a time. Throws DatabaseError.
    explicit PagedRowReader(PagedRowsSnapshot snapshot);
    ~PagedRowReader();
    PagedRowReader(const PagedRowReader &) = delete;
    PagedRowReader &operator=(const PagedRowReader &) = delete;

    const PagedRowsSnapshot &snapshot() const { return m_snapshot; }
    // Only these fields are decoded from now on, the others read as null: for a caller that
    // needs a few fields of many.
    void readOnly(const QList<int> &fields);
    // To the next row, the first at the first call; a row deleted since the keys were read is
    // passed over. False after the last. Throws DatabaseError.
    bool next();
    // A field of the current row.
    QVariant value(int field) const;

private:
    void readPage();

    PagedRowsSnapshot m_snapshot;
    Connection m_db;
    std::unique_ptr<SqlStatement> m_statement;
    QStringList m_keyNames;
    std::vector<DataColumn> m_page; // the rows of the current page
    std::vector<bool> m_decoded;    // by field: read into m_page
    std::vector<int> m_rowsOfPage;  // the row in m_page of each key of the page, -1 when gone
    size_t m_pageStart = 0;         // index of the page's first key
    size_t m_next = 0;              // index of the next key to move to
    int m_row = -1;                 // the current row in m_page
};
