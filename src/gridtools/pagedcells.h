#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "connection.h"
#include "pagedrowreader.h"

class SqlStatement;
struct sqlite3_stmt;

// The rows of a paged data set read again page by page, in the snapshot's order, on a
// connection of their own, each row handed over as SQLite's own values: for work that puts
// every cell into another form straight (a copy's stored values, an export's texts) instead of
// through the data set's field values. Made on the window's thread, read on another, by one
// thread at a time; the connection is closed with it, on the thread that read through it.
class PagedCells {
public:
    // Takes a row of a page as the page statement gives it: the statement stands on the row.
    using Take = std::function<void(sqlite3_stmt *row)>;

    // Opens the connection for reading only and starts a read of the file as it is now, so that
    // the rows agree with each other however long the reading takes. Throws DatabaseError.
    explicit PagedCells(PagedRowsSnapshot snapshot);
    ~PagedCells();
    PagedCells(const PagedCells &) = delete;
    PagedCells &operator=(const PagedCells &) = delete;

    const PagedRowsSnapshot &snapshot() const { return m_snapshot; }
    // Reads the keys the snapshot left to come (see PagedRowsSnapshot::restOfKeys); next()
    // does it first. On the thread that reads.
    void readAllKeys();
    int rowCount() const { return int(m_snapshot.keys.size()); } // whole after readAllKeys()
    // To the next row: when it lies on a page not read yet, the page is read and take is called
    // for each of its rows, which it numbers from 0 in that order. *row is the number of the
    // row moved to; a row deleted since the keys were read is passed over. False after the
    // last. Throws DatabaseError.
    bool next(const Take &take, int *row);

private:
    void readPage(const Take &take);

    PagedRowsSnapshot m_snapshot;
    Connection m_db;
    std::unique_ptr<SqlStatement> m_page;
    std::vector<int> m_keySlots;   // the parameter of each key of a page
    std::vector<int> m_rowsOfPage; // the row of each key of the page, -1 when gone
    size_t m_pageStart = 0;        // index of the page's first key
    size_t m_next = 0;             // index of the next key to move to
};
