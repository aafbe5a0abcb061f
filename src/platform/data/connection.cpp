#include "connection.h"

#include <atomic>

#include <sqlite3.h>

#include <QByteArray>
#include <QFileDevice>
#include <QFileInfo>

#include "databaseerror.h"
#include "intervals.h"
#include "schemacatalogue.h"
#include "sqlfilter.h"
#include "sqlstatement.h"

struct Connection::State {
    sqlite3 *db = nullptr;
    QString path;
    quint64 id = 0;

    State() = default;
    State(const State &) = delete;
    State &operator=(const State &) = delete;
    ~State() { close(); }

    void close()
    {
        if (!db)
            return;
        SchemaCatalogue::forget(id);
        // A statement still open keeps the connection until it is finalized.
        sqlite3_close_v2(db);
        db = nullptr;
    }
};

namespace {

std::atomic<quint64> lastId{0};

// True when the file may be written. root passes every access() test, so a file whose
// permission bits grant writing to nobody counts as read-only too: someone made it so.
bool isWritableFile(const QFileInfo &info)
{
    const QFileDevice::Permissions anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.isWritable() && (info.permissions() & anyWrite);
}

// SQLite takes an empty file for a new database and writes one into it. Only the size is
// read (stat, no open): opening and closing any descriptor of the file would drop the POSIX
// locks that this process's other connections hold on it. A file that is not empty but holds
// something else is refused by SQLite itself at the first read (SQLITE_NOTADB).
bool isEmptyFile(const QFileInfo &info)
{
    return info.size() == 0;
}

// The folder must take the -wal and -shm files that a shared connection makes beside the file.
bool isWritableFolder(const QFileInfo &info)
{
    const QFileInfo folder(info.absolutePath());
    return isWritableFile(folder);
}

QString cannotOpen(const QString &path, const QString &reason)
{
    return QStringLiteral("The database file \"%1\" cannot be opened: %2").arg(path, reason);
}

} // namespace

Connection Connection::open(const QString &path)
{
    return openFile(path, Access::Shared);
}

Connection Connection::openReadOnly(const QString &path)
{
    return openFile(path, Access::ReadOnly);
}

Connection Connection::openOrCreate(const QString &path)
{
    return openFile(path, Access::Create);
}

Connection Connection::openFile(const QString &path, Access access)
{
    const QFileInfo info(path);
    if (access != Access::Create) {
        if (!info.exists() || !info.isFile())
            throw DatabaseError(
                QStringLiteral("The database file \"%1\" does not exist.").arg(path));
        if (!info.isReadable())
            throw DatabaseError(
                QStringLiteral("The database file \"%1\" cannot be read.").arg(path));
        // Refused before SQLite sees the file, so a refused open leaves no -wal or -shm
        // file behind (SQLite would make them with the database file's own permissions).
        if (access == Access::Shared && !isWritableFile(info))
            throw DatabaseError(QStringLiteral("The database file \"%1\" is read-only.").arg(path));
        if (access == Access::Shared && !isWritableFolder(info))
            throw DatabaseError(
                QStringLiteral("The folder \"%1\" of the database file is read-only.")
                    .arg(info.absolutePath()));
        if (isEmptyFile(info))
            throw DatabaseError(
                cannotOpen(path, QStringLiteral("the file is empty, not an SQLite database.")));
    }

    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE;
    switch (access) {
    case Access::Shared:
        flags |= SQLITE_OPEN_READWRITE; // without SQLITE_OPEN_CREATE: never makes a file
        break;
    case Access::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case Access::Create:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }

    Connection connection;
    connection.m_state = std::make_shared<State>();
    State &state = *connection.m_state;
    state.path = path;
    // An absolute name is never read as a "file:" URI.
    const QByteArray file = info.absoluteFilePath().toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &state.db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString reason = state.db ? QString::fromUtf8(sqlite3_errmsg(state.db))
                                        : QString::fromUtf8(sqlite3_errstr(rc));
        throw DatabaseError(cannotOpen(path, reason));
    }
    state.id = ++lastId;

    try {
        if (access == Access::Shared && sqlite3_db_readonly(state.db, "main") != 0)
            throw DatabaseError(QStringLiteral("The database file \"%1\" is read-only.").arg(path));
        sqlite3_busy_timeout(state.db, busyTimeoutMs());
        // What filters compare: the texts the cells show.
        if (const int fn = SqlFilter::registerFunctions(state.db); fn != SQLITE_OK)
            throw DatabaseError::fromResultCode(fn, QString::fromUtf8(sqlite3_errmsg(state.db)));
        // SQLite reads the file at the first statement: this tells whether it is a database.
        SqlStatement(connection, QStringLiteral("select count(*) from sqlite_master")).step();
        // Statement journals of savepoints stay in memory instead of temporary files.
        execSql(state.db, QStringLiteral("pragma temp_store=memory"));
        if (access == Access::Shared) {
            SqlStatement wal(connection, QStringLiteral("pragma journal_mode=wal"));
            const QString mode = wal.step() ? wal.columnValue(0).toString() : QString();
            if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
                throw DatabaseError(
                    QStringLiteral("The database file \"%1\" cannot be shared (journal mode %2).")
                        .arg(path, mode));
        }
    } catch (const DatabaseError &e) {
        connection.close();
        throw DatabaseError(cannotOpen(path, e.message()));
    }
    return connection;
}

bool Connection::isOpen() const
{
    return m_state && m_state->db;
}

sqlite3 *Connection::handle() const
{
    if (!isOpen())
        throw DatabaseError(QStringLiteral("The database connection is not open."));
    return m_state->db;
}

QString Connection::path() const
{
    return m_state ? m_state->path : QString();
}

quint64 Connection::id() const
{
    return isOpen() ? m_state->id : 0;
}

void Connection::close()
{
    if (m_state)
        m_state->close();
}

int Connection::busyTimeoutMs()
{
    return Intervals::current().databaseBusy;
}
