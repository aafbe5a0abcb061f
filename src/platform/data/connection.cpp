#include "connection.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>

#include <sqlite3.h>

#include <QByteArray>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include "databaseerror.h"
#include "intervals.h"
#include "schemacatalogue.h"
#include "sqlfilter.h"
#include "sqlstatement.h"

namespace {

// Which file a path names: a file made anew in the place of a damaged one (a scratch file the
// program makes again, a database the seller put back) is another file.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    qint64 changedNs = 0; // status change: set anew when a file is made, even on a reused inode
    bool operator==(const FileIdentity &) const = default;
};

std::optional<FileIdentity> identityOf(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino,
                        qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}

// The files this process found damaged, and the connections already told to leave them alone.
struct DamagedFiles {
    std::mutex mutex;
    QHash<QString, FileIdentity> files; // by fileKey()
    QSet<sqlite3 *> leftAlone;
    std::atomic<bool> any{false};
};

DamagedFiles &damagedFiles()
{
    static DamagedFiles damaged;
    return damaged;
}

// One name for one file however it was reached: from the path alone (no open of the file).
QString fileKey(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QString mainFileOf(sqlite3 *db)
{
    const char *file = db ? sqlite3_db_filename(db, "main") : nullptr;
    return file && *file ? QString::fromUtf8(file) : QString();
}

bool isDamagedKey(const QString &key)
{
    DamagedFiles &damaged = damagedFiles();
    if (!damaged.any.load(std::memory_order_acquire) || key.isEmpty())
        return false;
    const std::lock_guard lock(damaged.mutex);
    const auto found = damaged.files.constFind(key);
    // Only the name is looked at (stat), never the file's content.
    return found != damaged.files.constEnd() && identityOf(key) == found.value();
}

bool isDamagedHandle(sqlite3 *db)
{
    if (!damagedFiles().any.load(std::memory_order_acquire))
        return false;
    const QString file = mainFileOf(db);
    return !file.isEmpty() && isDamagedKey(fileKey(file));
}

// Makes a connection of this thread leave its damaged file as it is. Closing it never
// checkpoints: a checkpoint copies what the -wal holds (frames of another database, or pages
// laid over damaged ones) into the file and then empties the -wal, which destroys what could
// still be recovered. It checkpoints nothing on its own either, and writes nothing, not even
// pages of a transaction already under way.
void leaveFileAlone(sqlite3 *db)
{
    {
        DamagedFiles &damaged = damagedFiles();
        const std::lock_guard lock(damaged.mutex);
        if (damaged.leftAlone.contains(db))
            return;
        damaged.leftAlone.insert(db);
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_wal_autocheckpoint(db, 0);
    // Both only narrow what the connection may do; a pragma that cannot read the damaged
    // schema fails without harm.
    sqlite3_exec(db, "pragma query_only = 1", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "pragma cache_spill = 0", nullptr, nullptr, nullptr);
}

// The files whose page check runs beside the program: writes to them wait for it.
struct PendingChecks {
    std::mutex mutex;
    QHash<QString, std::shared_future<void>> files; // by fileKey()
    std::atomic<bool> any{false};
};

PendingChecks &pendingChecks()
{
    static PendingChecks pending;
    return pending;
}

bool isReady(const std::shared_future<void> &check)
{
    return check.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Drops the checks that have ended; the caller holds the mutex.
void dropEndedChecks(PendingChecks &pending)
{
    for (auto it = pending.files.begin(); it != pending.files.end();) {
        if (isReady(it.value()))
            it = pending.files.erase(it);
        else
            ++it;
    }
    pending.any.store(!pending.files.isEmpty(), std::memory_order_release);
}

bool isCheckPendingKey(const QString &key)
{
    PendingChecks &pending = pendingChecks();
    if (!pending.any.load(std::memory_order_acquire))
        return false;
    const std::lock_guard lock(pending.mutex);
    const auto found = pending.files.constFind(key);
    return found != pending.files.constEnd() && !isReady(found.value());
}

// Set while a connection is being opened on this thread: its own setup statements (the
// journal mode of a file already in WAL mode) change nothing and must not wait.
thread_local bool openingConnection = false;

// Waits until the page check of the file, if one is pending, has ended.
void waitForPageCheck(const QString &key)
{
    PendingChecks &pending = pendingChecks();
    if (!pending.any.load(std::memory_order_acquire) || key.isEmpty() || openingConnection)
        return;
    std::shared_future<void> check;
    {
        const std::lock_guard lock(pending.mutex);
        const auto found = pending.files.constFind(key);
        if (found == pending.files.constEnd())
            return;
        check = found.value();
    }
    check.wait();
    const std::lock_guard lock(pending.mutex);
    dropEndedChecks(pending);
}

} // namespace

struct Connection::State {
    sqlite3 *db = nullptr;
    QString path;
    QString key; // fileKey() of the file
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
        // Nor does a file whose page check has not ended take the -wal's pages at a close.
        if (isDamagedKey(key) || isCheckPendingKey(key))
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        {
            DamagedFiles &damaged = damagedFiles();
            const std::lock_guard lock(damaged.mutex);
            damaged.leftAlone.remove(db);
        }
        // A statement still open keeps the connection until it is finalized.
        sqlite3_close_v2(db);
        db = nullptr;
    }
};

namespace {

// The last guard for every connection: a transaction on a damaged file never commits, on any
// thread, even one whose writes came before the damage was found; nor one that comes before the
// file's page check has ended (a read-only connection never gets here).
} // namespace

int Connection::refuseCommitToDamagedFile(void *data)
{
    const auto *state = static_cast<const State *>(data);
    if (sqlite3_db_readonly(state->db, "main") == 0)
        waitForPageCheck(state->key);
    return isDamagedKey(state->key) ? 1 : 0;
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
    state.key = fileKey(path);
    sqlite3_commit_hook(state.db, &refuseCommitToDamagedFile, &state);
    if (isDamagedKey(state.key))
        leaveFileAlone(state.db);

    try {
        openingConnection = true;
        const auto opened = qScopeGuard([] { openingConnection = false; });
        // A file found damaged is read, never written, for the rest of the process.
        if (access != Access::ReadOnly)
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
    const QString file = mainFileOf(db);
    if (file.isEmpty())
        return;
    markDamaged(file);
    leaveFileAlone(db);
}

void Connection::markDamaged(const QString &path)
{
    const QString key = fileKey(path);
    const std::optional<FileIdentity> identity = identityOf(key);
    if (!identity)
        return;
    DamagedFiles &damaged = damagedFiles();
    const std::lock_guard lock(damaged.mutex);
    damaged.files.insert(key, *identity);
    damaged.any.store(true, std::memory_order_release);
}

bool Connection::isDamaged(const QString &path)
{
    return isDamagedKey(fileKey(path));
}

void Connection::refuseWriteToDamagedFile(sqlite3 *db, sqlite3_stmt *statement, const QString &sql)
{
    // The page check reads on a connection of its own that cannot write: it never waits here.
    if (pendingChecks().any.load(std::memory_order_acquire) && db &&
        sqlite3_db_readonly(db, "main") == 0 && !(statement && sqlite3_stmt_readonly(statement)))
        waitForPageCheck(fileKey(mainFileOf(db)));
    if (!isDamagedHandle(db))
        return;
    // Other connections of the process learn it here, on their own thread.
    leaveFileAlone(db);
    if (statement && sqlite3_stmt_readonly(statement))
        return;
    throw DatabaseError::fromConnection(
        db, SQLITE_CORRUPT,
        QStringLiteral("The database file \"%1\" is damaged: nothing more is written to it.")
            .arg(mainFileOf(db)),
        sql);
}

void Connection::holdWritesUntilChecked(const QString &path, std::shared_future<void> check)
{
    PendingChecks &pending = pendingChecks();
    const std::lock_guard lock(pending.mutex);
    pending.files.insert(fileKey(path), std::move(check));
    dropEndedChecks(pending);
}

bool Connection::isWaitingForCheck(const QString &path)
{
    return isCheckPendingKey(fileKey(path));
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
