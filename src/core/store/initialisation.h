#pragma once

#include <functional>

#include <QSqlDatabase>
#include <QString>

// Empties the order data and the records, keeping the sender record of the built-in default
// shop, and resets the merge-number counter. Runs in one transaction: it lands whole or not
// at all, so merge numbers never start again while orders remain.
class Initialisation {
public:
    explicit Initialisation(const QSqlDatabase &db);

    // progress is told the bar's position after each statement (20, 30, 50, 60, 100) and
    // may throw to stop the run. Throws DatabaseError; nothing is changed then.
    void run(const QString &keptShop, const std::function<void(int)> &progress = {});

private:
    QSqlDatabase m_db;
};
