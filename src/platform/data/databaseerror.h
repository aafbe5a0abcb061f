#pragma once

#include <QString>

#include "explainederror.h"

struct sqlite3;

// A database statement or connection failed. The database's message is the detail of the
// failure box; the statement goes to standard error only. userText says in the user's words
// what could not be done; callers that know it add it (explainFailure).
class DatabaseError : public ExplainedError {
public:
    explicit DatabaseError(const QString &message, const QString &statement = {},
                           const QString &userText = {});
    // The same with SQLite's result code, which names the cause in the user's words.
    static DatabaseError fromResultCode(int code, const QString &message,
                                        const QString &statement = {});
    // The same for a failure on an open connection: the cause names the database's file.
    static DatabaseError fromConnection(sqlite3 *db, int code, const QString &message,
                                        const QString &statement = {});
    // The same failure told with another message: code, reason and user text stay.
    DatabaseError withMessage(const QString &message) const;
    QString message() const { return m_message; }
    QString statement() const { return m_statement; }
    // SQLite's (extended) result code; 0 when the error did not come from SQLite.
    int resultCode() const { return m_code; }
    // SQLite found the file damaged (SQLITE_CORRUPT, SQLITE_NOTADB). Met on a connection, its
    // reason is damagedFileText, which every path shows under what it could not do.
    bool isDamage() const;
    // The disk is full: SQLITE_FULL, or an I/O error of the system's ENOSPC (SQLite reports
    // a -shm it cannot grow so).
    bool isDiskFull() const;
    // The cause of a result code in the user's words; empty for the rare ones.
    static QString reasonOf(int code, const QString &file = {});
    // What the seller is told of a database file that SQLite found damaged: the file and its
    // -wal, when there is one, are named, and are to be kept as they are, since the program
    // leaves them alone from then on (Connection::noteResult).
    static QString damagedFileText(const QString &file);

private:
    QString m_message;
    QString m_statement;
    int m_code = 0;
    int m_systemError = 0; // errno behind an I/O error, when SQLite kept it
};
