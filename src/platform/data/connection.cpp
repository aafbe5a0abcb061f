#include "connection.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include <sqlite3.h>

#include <QByteArray>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUrl>

#include "databaseerror.h"
#include "databasefile.h"
#include "intervals.h"
#include "schemacatalogue.h"
#include "sqlfilter.h"
#include "sqlstatement.h"

namespace {

// The file of each open connection, for the calls that get only SQLite's handle, and the
// connections already told to leave their damaged file alone.
struct OpenFiles {
    std::mutex mutex;
    QHash<sqlite3 *, std::shared_ptr<DatabaseFile>> files;
    QSet<sqlite3 *> leftAlone;
};

OpenFiles &openFiles()
{
    static OpenFiles files;
    return files;
}

QString mainFileOf(sqlite3 *db)
{
    const char *file = db ? sqlite3_db_filename(db, "main") : nullptr;
    return file && *file ? QString::fromUtf8(file) : QString();
}

std::shared_ptr<DatabaseFile> fileOf(sqlite3 *db)
{
    if (!db)
        return nullptr;
    {
        OpenFiles &open = openFiles();
        const std::lock_guard lock(open.mutex);
        if (const auto found = open.files.constFind(db); found != open.files.constEnd())
            return found.value();
    }
    // A handle that the program did not open through Connection.
    const QString file = mainFileOf(db);
    return file.isEmpty() ? nullptr : DatabaseFile::of(file);
}

// Makes a connection of this thread leave its damaged file as it is. Closing it never
// checkpoints: a checkpoint copies what the -wal holds (frames of another database, or pages
// laid over damaged ones) into the file and then empties the -wal, which destroys what could
// still be recovered. It checkpoints nothing on its own either, and writes nothing, not even
// pages of a transaction already under way.
void leaveFileAlone(sqlite3 *db)
{
    {
        OpenFiles &open = openFiles();
        const std::lock_guard lock(open.mutex);
        if (open.leftAlone.contains(db))
            return;
        open.leftAlone.insert(db);
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_wal_autocheckpoint(db, 0);
    // Both only narrow what the connection may do; a pragma that cannot read the damaged
    // schema fails without harm.
    sqlite3_exec(db, "pragma query_only = 1", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "pragma cache_spill = 0", nullptr, nullptr, nullptr);
}

} // namespace

struct Connection::State {
    sqlite3 *db = nullptr;
    QString path;
    std::shared_ptr<DatabaseFile> file; // null for a file that went at once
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
        // Nor does a file whose page check has not ended take the -wal's pages at a close;
        // the mark of another program is looked at here too, before the last checkpoint.
        if (file && (file->isChecking() || file->isDamaged()))
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        {
            OpenFiles &open = openFiles();
            const std::lock_guard lock(open.mutex);
            open.leftAlone.remove(db);
            open.files.remove(db);
        }
        // A statement still open keeps the connection until it is finalized.
        sqlite3_close_v2(db);
        db = nullptr;
    }
};

// The last guard for every connection: a transaction on a damaged file never commits, on any
// thread, even one whose writes came before the damage was found, in this process or another.
int Connection::refuseCommitToDamagedFile(void *data)
{
    const auto *state = static_cast<const State *>(data);
    return state->file && state->file->isDamaged() ? 1 : 0;
}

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

// The -wal or -shm file beside a database that SQLite could only read: every write would fail.
QString readOnlyCompanion(const QFileInfo &info)
{
    for (const char *suffix : {"-wal", "-shm"}) {
        const QFileInfo companion(info.absoluteFilePath() + QLatin1String(suffix));
        if (companion.exists() && !isWritableFile(companion))
            return companion.absoluteFilePath();
    }
    return {};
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

Connection Connection::openAsOnDisk(const QString &path)
{
    return openFile(path, Access::AsOnDisk);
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
        if (access == Access::Shared) {
            if (const QString companion = readOnlyCompanion(info); !companion.isEmpty())
                throw DatabaseError(
                    QStringLiteral("The file \"%1\" beside the database file is read-only.")
                        .arg(companion));
        }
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
    case Access::AsOnDisk:
        flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        break;
    case Access::Create:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }

    Connection connection;
    connection.m_state = std::make_shared<State>();
    State &state = *connection.m_state;
    state.path = path;
    // An absolute name is never read as a "file:" URI; the one to read as on disk is made one.
    const QByteArray file =
        access == Access::AsOnDisk
            ? "file:" + QUrl::toPercentEncoding(info.absoluteFilePath(), "/") + "?immutable=1"
            : info.absoluteFilePath().toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &state.db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString reason = state.db ? QString::fromUtf8(sqlite3_errmsg(state.db))
                                        : QString::fromUtf8(sqlite3_errstr(rc));
        throw DatabaseError(cannotOpen(path, reason));
    }
    state.id = ++lastId;
    // SQLite has the file open now, also one it made.
    state.file = DatabaseFile::of(info.absoluteFilePath());
    if (state.file) {
        OpenFiles &open = openFiles();
        const std::lock_guard lock(open.mutex);
        open.files.insert(state.db, state.file);
    }
    sqlite3_commit_hook(state.db, &refuseCommitToDamagedFile, &state);
    if (state.file && state.file->isDamaged())
        leaveFileAlone(state.db);

    try {
        // A file found damaged is read, never written, for the rest of the process.
        if (access == Access::Shared || access == Access::Create)
            refuseWriteToDamagedFile(state.db, nullptr, {});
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
        throw e.withMessage(cannotOpen(path, e.message()));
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

std::shared_ptr<DatabaseFile> Connection::file() const
{
    return isOpen() ? m_state->file : nullptr;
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

void Connection::noteResult(sqlite3 *db, int resultCode)
{
    const int primary = resultCode & 0xff;
    if (primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB)
        return;
    // A connection that reads a file as it lies on disk, without its locks, may have read it
    // while another program changed it: what it meets there is not taken for damage.
    const char *file = db ? sqlite3_db_filename(db, "main") : nullptr;
    if (file && sqlite3_uri_boolean(file, "immutable", 0))
        return;
    const std::shared_ptr<DatabaseFile> damaged = fileOf(db);
    if (!damaged)
        return;
    // A connection in a write transaction holds the file's write lock: the mark needs no other.
    damaged->markDamaged(sqlite3_txn_state(db, "main") == SQLITE_TXN_WRITE);
    leaveFileAlone(db);
}

void Connection::markDamaged(const QString &path)
{
    if (const std::shared_ptr<DatabaseFile> file = DatabaseFile::of(path))
        file->markDamaged();
}

bool Connection::isDamaged(const QString &path)
{
    const std::shared_ptr<DatabaseFile> file = DatabaseFile::of(path);
    return file && file->isDamaged();
}

void Connection::refuseWriteToDamagedFile(sqlite3 *db, sqlite3_stmt *statement, const QString &sql)
{
    if (!db)
        return;
    const bool reads = statement && sqlite3_stmt_readonly(statement);
    // Reads look only at what this process knows; a write inside a transaction was looked at
    // when the transaction began and is looked at again when it commits. The rest looks at the
    // mark beside the file as well (one stat).
    const bool known = reads || (statement && !sqlite3_get_autocommit(db));
    if (known && !DatabaseFile::anyMarkedHere())
        return;
    const std::shared_ptr<DatabaseFile> file = fileOf(db);
    if (!file || !(known ? file->isKnownDamaged() : file->isDamaged()))
        return;
    // Other connections of the process learn it here, on their own thread.
    leaveFileAlone(db);
    if (reads)
        return;
    throw DatabaseError::fromConnection(
        db, SQLITE_CORRUPT,
        QStringLiteral("The database file \"%1\" is damaged: nothing more is written to it.")
            .arg(mainFileOf(db)),
        sql);
}

bool Connection::isOpenInAnotherProcess(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // As the kernel lists a lock: "1: POSIX  ADVISORY  READ 1234 08:01:5678 128 128"; a lock
    // that is only waited for has "->" after the number.
    const QByteArray file = QStringLiteral("%1:%2:%3")
                                .arg(major(info.st_dev), 2, 16, QLatin1Char('0'))
                                .arg(minor(info.st_dev), 2, 16, QLatin1Char('0'))
                                .arg(quint64(info.st_ino))
                                .toLatin1();
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.at(1) != "POSIX")
            continue;
        if (fields.at(5) == file && fields.at(4) != self)
            return true;
    }
    return false;
}
