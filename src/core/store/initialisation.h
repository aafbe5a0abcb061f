#pragma once

#include <functional>

#include <QString>

#include "connection.h"

// Empties the order data and the records, keeping the sender record of the built-in default
// shop, and resets the merge-number counter. Runs in one transaction: it lands whole or not
// at all, so merge numbers never start again while orders remain.
class Initialisation {
public:
    explicit Initialisation(const Connection &db);

    // progress is told the bar's position after each statement (20, 30, 50, 60, 100) and
    // may throw to stop the run. Throws DatabaseError; nothing is changed then.
    void run(const QString &keptShop, const std::function<void(int)> &progress = {});

    // The same run on a connection of its own to the database file at path, opened and closed
    // on the calling thread (a job's), while the program's connection stays with its window.
    static void runOnFile(const QString &path, const QString &keptShop,
                          const std::function<void(int)> &progress = {});
    // The program's connection must be outside any transaction when a run on another
    // connection starts: one open on it would keep the write lock from the run, or its reads
    // from seeing the emptied tables afterwards. Throws DatabaseError then.
    static void requireNoTransaction(const Connection &program);

private:
    Connection m_db;
};
