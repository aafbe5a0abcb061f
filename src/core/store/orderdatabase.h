#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The order database file dat/kvtrd.mdb of a program folder.
QString orderDatabasePath(const QString &programFolder);

// Makes a new order database at path from the schema and the seed rows, stamping the day
// of the last backup with Clock::today(). The file appears whole or not at all; an
// existing file is never touched. Throws DatabaseError.
void createOrderDatabase(const QString &path);

// Opens the order database of a program folder read-write (never creating it) on the
// named connection, checks that every table of the schema is there with its columns, gives
// a one-row table that lost its row a row back (see restoreOneRowTables) and adds an index
// of the schema that the file lacks, unless the other program is writing just then. Throws
// DatabaseError and leaves no connection of that name behind when the file is missing,
// unreadable or lacks a table or column.
QSqlDatabase
openOrderDatabase(const QString &programFolder,
                  const QString &connectionName = QLatin1String(QSqlDatabase::defaultConnection));

// Throws DatabaseError naming the first table or column of the schema that the database
// lacks, or a table whose columns stand in another order.
void checkOrderDatabase(const QSqlDatabase &db);

// Each one-row table must hold its row, or the updates that keep it change nothing. A
// lost row comes back as:
//   tb_qsxhb  the highest merge number in tb_ddb (0 when none), so numbers never repeat;
//   szb       "1", so the context-menu entry is registered again at this start;
//   tb_rqb    today: the day of the last backup is unknown, and the reminder counts from
//             the day the row came back.
// Returns the tables that got their row back.
QStringList restoreOneRowTables(const QSqlDatabase &db);
