#include "database.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QUrl>

#include "databaseerror.h"
#include "schemacatalogue.h"
#include "sqlstatement.h"

namespace {

void dropConnection(const QString &connectionName)
{
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            db.close();
    }
    SchemaCatalogue::forget(connectionName);
    QSqlDatabase::removeDatabase(connectionName);
}

// True when the file may be written. root passes every access() test, so a file whose
// permission bits grant writing to nobody counts as read-only too: someone made it so.
bool isWritableFile(const QFileInfo &info)
{
    const QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return info.isWritable() && (info.permissions() & anyWrite);
}

void checkConnection(const QSqlDatabase &db, const QString &path)
{
    sqlite3 *handle = sqliteHandle(db);
    if (sqlite3_db_readonly(handle, "main") != 0)
        throw DatabaseError(QStringLiteral("The database file \"%1\" is read-only.").arg(path));
    // The driver opens lazily: the first read tells whether this is an SQLite file at all.
    {
        SqlStatement check(db, QStringLiteral("select count(*) from sqlite_master"));
        check.step();
    }

    sqlite3_busy_timeout(handle, Database::BusyTimeoutMs);
    // Statement journals of savepoints stay in memory instead of temporary files.
    SqlStatement(db, QStringLiteral("pragma temp_store=memory")).step();
    SqlStatement wal(db, QStringLiteral("pragma journal_mode=wal"));
    const QString mode = wal.step() ? wal.columnValue(0).toString() : QString();
    if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        throw DatabaseError(
            QStringLiteral("The database file \"%1\" cannot be shared (journal mode %2).")
                .arg(path, mode));
}

} // namespace

namespace Database {

QSqlDatabase open(const QString &path, const QString &connectionName)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw DatabaseError(QStringLiteral("The database file \"%1\" does not exist.").arg(path));
    if (!info.isReadable())
        throw DatabaseError(QStringLiteral("The database file \"%1\" cannot be read.").arg(path));
    if (!isWritableFile(info))
        throw DatabaseError(QStringLiteral("The database file \"%1\" is read-only.").arg(path));
    if (QSqlDatabase::contains(connectionName))
        throw DatabaseError(
            QStringLiteral("The database connection \"%1\" is already open.").arg(connectionName));

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        // "mode=rw" makes SQLite fail rather than create a missing file.
        QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
        url.setQuery(QStringLiteral("mode=rw"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
        QString failure;
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            try {
                checkConnection(db, path);
                return db;
            } catch (const DatabaseError &e) {
                failure = e.message();
            }
        }
        db = QSqlDatabase();
        dropConnection(connectionName);
        throw DatabaseError(
            QStringLiteral("The database file \"%1\" cannot be opened: %2").arg(path, failure));
    }
}

void close(const QString &connectionName)
{
    if (QSqlDatabase::contains(connectionName))
        dropConnection(connectionName);
}

} // namespace Database
