#include "transaction.h"

#include <atomic>
#include <cstdio>

#include <sqlite3.h>

#include "databaseerror.h"
#include "sqlstatement.h"

// The outermost transaction takes the write lock at once ("begin immediate"): a deferred one
// that first reads and then writes fails at once, without waiting, when another connection
// wrote in between. A transaction begun while one is open becomes a savepoint inside it, so a
// unit of work may be called from within a larger one.
Transaction::Transaction(const Connection &db) : m_db(db)
{
    sqlite3 *handle = m_db.handle();
    // A damaged file takes no more writes: the work is refused before it begins.
    Connection::refuseWriteToDamagedFile(handle, nullptr, QStringLiteral("begin immediate"));
    if (sqlite3_get_autocommit(handle)) {
        execSql(handle, QStringLiteral("begin immediate"));
    } else {
        // Jobs on their own threads open units too: each name must be taken once.
        static std::atomic<quint64> serial{0};
        m_savepoint = QStringLiteral("kestrow_unit_%1").arg(++serial);
        execSql(handle, QStringLiteral("savepoint ") + m_savepoint);
    }
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        sqlite3 *handle = m_db.handle();
        if (m_savepoint.isEmpty()) {
            if (!sqlite3_get_autocommit(handle))
                execSql(handle, QStringLiteral("rollback"));
        } else {
            execSql(handle, QStringLiteral("rollback to ") + m_savepoint);
            execSql(handle, QStringLiteral("release ") + m_savepoint);
        }
    } catch (const std::exception &error) {
        // The connection is gone or the transaction already ended: nothing left to undo.
        std::fprintf(stderr, "The rollback did not run: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "The rollback did not run.\n");
    }
}

void Transaction::commit()
{
    if (m_done)
        throw DatabaseError(QStringLiteral("The transaction has already been committed."));
    sqlite3 *handle = m_db.handle();
    // Found damaged meanwhile: the work is rolled back (by the destructor), not committed.
    Connection::refuseWriteToDamagedFile(handle, nullptr, QStringLiteral("commit"));
    if (m_savepoint.isEmpty()) {
        if (sqlite3_get_autocommit(handle))
            throw DatabaseError(QStringLiteral("The transaction was rolled back by the database."));
        execSql(handle, QStringLiteral("commit"));
    } else {
        execSql(handle, QStringLiteral("release ") + m_savepoint);
    }
    m_done = true;
}
