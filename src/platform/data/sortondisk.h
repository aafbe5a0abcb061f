#pragma once

#include <sqlite3.h>

#include "connection.h"

// For a read that sorts or groups every row of a long list: SQLite's sorter spills to
// temporary files, as it does by default, instead of holding all the rows in memory, where
// the connection keeps its statement journals otherwise. The setting may change only outside
// a transaction; inside one, or when the change is refused, the read sorts in memory.
class SortOnDisk {
public:
    explicit SortOnDisk(const Connection &db) : m_db(db)
    {
        if (sqlite3_get_autocommit(db.handle()))
            m_changed = sqlite3_exec(db.handle(), "pragma temp_store=file", nullptr, nullptr,
                                     nullptr) == SQLITE_OK;
    }
    ~SortOnDisk()
    {
        if (m_changed)
            sqlite3_exec(m_db.handle(), "pragma temp_store=memory", nullptr, nullptr, nullptr);
    }
    SortOnDisk(const SortOnDisk &) = delete;
    SortOnDisk &operator=(const SortOnDisk &) = delete;

private:
    const Connection &m_db;
    bool m_changed = false;
};
