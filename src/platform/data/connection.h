#pragma once

#include <memory>

#include <QString>
#include <QtGlobal>

class DatabaseFile;
struct sqlite3;
struct sqlite3_stmt;

// A connection to an SQLite database file, opened with SQLite's own API. Copies are cheap and
// share the one connection: it closes when the last copy goes, or at once for every copy when
// close() is called on any of them. A default-made connection is not open; using it throws.
//
// Like every SQLite connection it serves one thread at a time.
class Connection {
public:
    // How long a statement waits for another connection's write lock before it fails, as the
    // program runs it (Intervals::databaseBusy, which tests shorten).
    static int busyTimeoutMs();

    Connection() = default;

    // Opens an existing SQLite file read-write for sharing with another program: WAL journal,
    // the busy timeout, statement journals in memory. Never creates a file. A missing,
    // unreadable, read-only or non-SQLite file (an empty one included), or a read-only -wal or
    // -shm file beside it, throws DatabaseError.
    static Connection open(const QString &path);
    // Opens an existing SQLite file for reading only, with the busy timeout; nothing is ever
    // written to the file, and its journal mode stays as it is. Throws DatabaseError like open().
    static Connection openReadOnly(const QString &path);
    // Opens an existing SQLite file for reading it as it lies on disk: without its -wal and
    // without locks, so nothing is made beside it (a read-only connection on a WAL file makes
    // -wal and -shm files). Only for a file whose -wal is gone; what it reads may be torn
    // while another program writes, so damage met there is not marked. Throws DatabaseError.
    static Connection openAsOnDisk(const QString &path);
    // Opens a file read-write, making it when it does not exist (an empty file becomes a
    // database), with the busy timeout and the journal mode the file has. For making new
    // database files. Throws DatabaseError.
    static Connection openOrCreate(const QString &path);

    bool isOpen() const;
    // The SQLite handle; throws DatabaseError when the connection is not open.
    sqlite3 *handle() const;
    // The file as it was given to open.
    QString path() const;
    // Tells connections apart for as long as the program runs; 0 when not open. An id is
    // never given again, not even after its connection closed.
    quint64 id() const;
    // Closes the connection for every copy. Statements still open finish on their own.
    void close();
    // The file the connection has open (see DatabaseFile); null when not open.
    std::shared_ptr<DatabaseFile> file() const;

    // A file that SQLite found damaged (SQLITE_CORRUPT, SQLITE_NOTADB) on any connection of
    // any process is left as it is from then on: no statement writes to it, no transaction on
    // it begins or commits, and no connection checkpoints it, not even the last one to close,
    // so the file and its -wal keep every byte they had and whatever they still hold can be
    // recovered. The mark is shared with the other programs (DatabaseFile); a new file made in
    // the place of a damaged one is another file. Each failure is told here (DatabaseError
    // does it); the rest follows.
    static void noteResult(sqlite3 *db, int resultCode);
    // The same for a file found damaged without a failing statement (a page check).
    static void markDamaged(const QString &path);
    static bool isDamaged(const QString &path);
    // True when another process holds a lock on the file: a program has it open (SQLite keeps
    // a read lock on a WAL database for as long as a connection is open). Read from the
    // kernel's list of locks, without opening the file; false when that list cannot be read.
    static bool isOpenInAnotherProcess(const QString &path);
    // Throws DatabaseError (SQLITE_CORRUPT) when a statement about to run would write to a
    // damaged file, or when a transaction would begin or commit on one; statement is null
    // for the latter. A read, and a write inside a transaction (its commit is refused), look
    // only at what this process knows; the rest looks at the mark beside the file too.
    static void refuseWriteToDamagedFile(sqlite3 *db, sqlite3_stmt *statement, const QString &sql);

    friend bool operator==(const Connection &a, const Connection &b)
    {
        return a.m_state == b.m_state;
    }

private:
    struct State;
    enum class Access { Shared, ReadOnly, AsOnDisk, Create };
    static Connection openFile(const QString &path, Access access);
    static int refuseCommitToDamagedFile(void *state);

    std::shared_ptr<State> m_state;
};
