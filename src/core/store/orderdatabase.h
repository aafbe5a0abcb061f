#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "connection.h"

// The order database file dat/kvtrd.mdb of a program folder.
QString orderDatabasePath(const QString &programFolder);

// Makes a new order database at path from the schema and the seed rows, stamping the day
// of the last backup with Clock::today(). The file appears whole or not at all; an
// existing file is never touched. Throws DatabaseError.
void createOrderDatabase(const QString &path);

// The check of a file that a run which did not end left behind, as its runner gets it: run is
// the work, which the caller may run on another thread while a window of its own answers; stop,
// from any thread while run runs, breaks the check off. A stopped check writes nothing and
// leaves the -wal in place, so the next start checks the file again; the open then fails with
// leftFileCheckStoppedText(). The runner returns once run has returned.
struct LeftFileCheck {
    std::function<void()> run;
    std::function<void()> stop;
};
using LeftFileCheckRunner = std::function<void(const LeftFileCheck &check)>;

// Opens the order database of a program folder for sharing (see Connection::open; never
// creating it). Before anything is written it makes sure that the file holds every table of the
// schema with its columns and that it is not marked damaged by either program. It reads the
// pages only where a mismatch could be replayed into the file:
//   - a -wal found while no other program has the file open was left by a run that did not end
//     (or put there by hand): the whole file is checked (integrity check) through runCheck,
//     before anything is written, after a -wal of another database has been refused;
//   - a file not yet in WAL mode is checked before the open switches it (a quick check).
// A file left by a clean end is read no further than its schema. Then a one-row table that lost
// its row gets a row back (see restoreOneRowTables). Throws DatabaseError when the file or its
// -wal or -shm is missing, unreadable, read-only, damaged, not SQLite or lacks a table or
// column; such a file is left exactly as it was, with nothing new beside it, and a damaged one
// stays so for every process (Connection::noteResult). The error's userText is
// orderDatabaseRefusal().
Connection openOrderDatabase(const QString &programFolder,
                             const LeftFileCheckRunner &runCheck = {});
// How many checks of a file left by a run that did not end this process has run.
int leftFileChecksRun();
// What the seller is told when the check was stopped: nothing was changed, the program ends,
// and the check runs again at the next start.
QString leftFileCheckStoppedText();
// For tests: called once on the check's thread while the check reads the file, so that a test
// can stop it there; none by default.
void setLeftFileCheckObserver(std::function<void()> observer);

// Whether the file lacks an index that the schema gained since it was made, or still holds one
// that the schema retired. Reads the schema only.
bool hasIndexUpgrades(const Connection &db);
// Adds the indexes of the schema that the file lacks and drops the retired ones, without
// waiting for the other program: while it writes, they are left for a later start. A unique
// index is left out while the file holds rows it would refuse. Failures are only logged: a
// missing index costs speed alone.
void upgradeOrderIndexes(const Connection &db);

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
