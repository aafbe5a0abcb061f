#pragma once

#include <functional>
#include <thread>

#include <QString>
#include <QStringList>

#include "connection.h"

// The order database file dat/kvtrd.mdb of a program folder.
QString orderDatabasePath(const QString &programFolder);

// Makes a new order database at path from the schema and the seed rows, stamping the day
// of the last backup with Clock::today(). The file appears whole or not at all; an
// existing file is never touched. Throws DatabaseError.
void createOrderDatabase(const QString &path);

// Opens the order database of a program folder for sharing (see Connection::open; never
// creating it), after checking on a connection that cannot write that the file is an SQLite
// file whose pages read whole (unless another program has it open already) and that holds
// every table of the schema with its columns. Then gives a one-row table that lost its row a
// row back (see restoreOneRowTables) and adds an index of the schema that the file lacks,
// unless the other program is writing just then. Throws DatabaseError when the file or its
// -wal or -shm is missing, unreadable, read-only, damaged, not SQLite or lacks a table or
// column; such a file is left exactly as it was, and a damaged one stays so for the rest of
// the process (Connection::noteResult). The error's userText is orderDatabaseRefusal().
//
// With PageCheck::Beside and a thread to hold it, a file already in WAL mode that no other
// program has open is opened at once, and the page check runs on besideCheck instead: until it
// ends, every write of the process to the file waits (Connection::holdWritesUntilChecked), and
// damage it finds is marked (Connection::isDamaged) before the writes go on, which refuses them.
// checkEnded runs on the check's thread once it has ended, passed or not. Stopping the thread
// interrupts the check. Other files are checked first, as with PageCheck::First.
enum class PageCheck { First, Beside };
Connection openOrderDatabase(const QString &programFolder, PageCheck pageCheck = PageCheck::First,
                             std::jthread *besideCheck = nullptr,
                             std::function<void()> checkEnded = {});

// What the seller is told of an order database file that cannot be used: the file, and
// whether it is missing, cannot be read, is read-only (or its -wal or -shm is), is damaged
// (then it and its -wal are to be kept as they are) or is no usable order database. Both
// programs show it and end.
QString orderDatabaseRefusal(const QString &path);

// Throws DatabaseError naming the first table or column of the schema that the database
// lacks, or a table whose columns stand in another order.
void checkOrderDatabase(const Connection &db);

// Each one-row table must hold its row, or the updates that keep it change nothing. A
// lost row comes back as:
//   tb_qsxhb  the highest merge number in tb_ddb (0 when none), so numbers never repeat;
//   szb       "1", so the context-menu entry is registered again at this start;
//   tb_rqb    today: the day of the last backup is unknown, and the reminder counts from
//             the day the row came back.
// Returns the tables that got their row back.
QStringList restoreOneRowTables(const Connection &db);
