#pragma once

#include <QString>

#include "connection.h"

// A scoped transaction: rolled back on destruction unless committed. The outermost one takes
// the write lock when it begins (waiting up to the busy timeout for another program). One begun
// inside another becomes a savepoint: its commit keeps its work inside the outer transaction,
// and its rollback undoes only its own work.
class Transaction {
public:
    explicit Transaction(const Connection &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit(); // throws DatabaseError on failure

private:
    Connection m_db;
    bool m_done = false;
    QString m_savepoint; // empty for the outermost transaction
};
