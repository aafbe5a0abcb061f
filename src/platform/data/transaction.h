#pragma once

#include <QSqlDatabase>

// A scoped transaction: rolled back on destruction unless committed.
class Transaction {
public:
    explicit Transaction(const QSqlDatabase &db = QSqlDatabase::database());
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit(); // throws DatabaseError on failure

private:
    QSqlDatabase m_db;
    bool m_done = false;
};
