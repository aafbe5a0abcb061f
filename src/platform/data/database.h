#pragma once

#include <QLatin1String>
#include <QSqlDatabase>
#include <QString>

// Opening and closing the order database file.
namespace Database {

// How long a statement waits for another connection's write lock before it fails.
inline constexpr int BusyTimeoutMs = 5000;

// Opens an existing SQLite file read-write as the named connection, in WAL mode with the busy
// timeout. Never creates a file. A missing, unreadable, read-only or non-SQLite file throws
// DatabaseError and leaves no connection of that name behind.
QSqlDatabase open(const QString &path,
                  const QString &connectionName = QLatin1String(QSqlDatabase::defaultConnection));

// Closes and removes the named connection; nothing happens when there is none.
void close(const QString &connectionName = QLatin1String(QSqlDatabase::defaultConnection));

} // namespace Database
