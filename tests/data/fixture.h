/*
 * Helpers for database tests. writeDatabaseFile builds an SQLite file directly through the sqlite3
 * C API, so the file a test reads is not produced by the code under test. orderTable supplies the
 * statement for a small order table to pass to it. Both are inline so that several test files can
 * include this header.
 */
#pragma once

#include <sqlite3.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "connection.h"

// Writes an SQLite file from statements, outside the code under test.
inline void writeDatabaseFile(const QString &path, const QStringList &statements)
{
    sqlite3 *db = nullptr;
    // sqlite3_open creates the file if it is missing; on failure QCOMPARE returns from this
    // helper.
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    for (const QString &statement : statements) {
        // sqlite3_exec allocates the error text, which has to be released with sqlite3_free.
        char *error = nullptr;
        const int rc = sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, &error);
        if (rc != SQLITE_OK) {
            const QString message = QString::fromUtf8(error);
            // The message is copied into a QString before it is freed, and the database is closed
            // before QFAIL returns, so no handle stays open.
            sqlite3_free(error);
            sqlite3_close(db);
            QFAIL(qPrintable(message + QLatin1String(": ") + statement));
        }
    }
    sqlite3_close(db);
}

// A small order table with one column of every kind, as the schema declares them.
inline QStringList orderTable()
{
    // SQLite takes affinity from the declared type text: "BOOLEAN INTEGER" gets integer affinity,
    // "CURRENCY REAL" and "DOUBLE" real, "DATETIME TEXT" text.
    return {QStringLiteral("create table tb_ddb ("
                           " ddh TEXT COLLATE NOCASE default '',"
                           " sfxz BOOLEAN INTEGER default 0,"
                           " tbyhm TEXT COLLATE NOCASE default '',"
                           " xsdj CURRENCY REAL default 0,"
                           " gmsl DOUBLE default 0,"
                           " sjcjrq DATETIME TEXT,"
                           " sffk TEXT COLLATE NOCASE default '否',"
                           " bz TEXT COLLATE NOCASE,"
                           " iid INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " hbxh INTEGER default 0)")};
}
