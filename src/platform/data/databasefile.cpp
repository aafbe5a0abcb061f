#include "databasefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>
#include <tuple>

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStringList>

#include "intervals.h"

namespace {

constexpr char markerHead[] = "kestrow-damaged";

std::function<void()> &writerWaitObserver()
{
    static std::function<void()> observer;
    return observer;
}

// What a mark file names; none when it cannot be read or names nothing.
std::optional<FileIdentity> markedIdentity(const QString &marker)
{
    QFile text(marker);
    if (!text.open(QIODevice::ReadOnly))
        return std::nullopt;
    return FileIdentity::fromText(text.read(256));
}

// The write lock of a database file in WAL mode, on a connection of its own, for as long as it
// lives. The connection reads no more than the header it needs to begin, writes nothing and
// never checkpoints, not even at its close. A file with no -wal beside it is open in no program
// that could be writing it: nothing is taken then.
class WriteLock {
public:
    explicit WriteLock(const QString &path)
    {
        if (!QFileInfo::exists(path + QStringLiteral("-wal")))
            return;
        const int opened = sqlite3_open_v2(
            QFile::encodeName(path).constData(), &m_db,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE, nullptr);
        if (opened != SQLITE_OK) {
            std::fprintf(stderr, "The database file %s cannot be locked to mark it damaged: %s\n",
                         qPrintable(path), m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(opened));
            return;
        }
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_wal_autocheckpoint(m_db, 0);
        sqlite3_busy_handler(m_db, &WriteLock::waitForWriter, this);
        m_started = std::chrono::steady_clock::now();
        m_locked = sqlite3_exec(m_db, "begin immediate", nullptr, nullptr, nullptr) == SQLITE_OK;
        // Marked all the same: a later commit still finds the mark.
        if (!m_locked)
            std::fprintf(stderr, "The database file %s is marked damaged without its lock: %s\n",
                         qPrintable(path), sqlite3_errmsg(m_db));
    }
    ~WriteLock()
    {
        if (m_locked)
            sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

private:
    // Another program's commit is under way: it ends within the busy timeout.
    static int waitForWriter(void *data, int count)
    {
        const auto *lock = static_cast<const WriteLock *>(data);
        if (count == 0) {
            if (const std::function<void()> &observer = writerWaitObserver())
                observer();
        }
        const auto waited = std::chrono::steady_clock::now() - lock->m_started;
        if (waited >= std::chrono::milliseconds(Intervals::current().databaseBusy))
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(count + 1, 20)));
        return 1;
    }

    sqlite3 *m_db = nullptr;
    bool m_locked = false;
    std::chrono::steady_clock::time_point m_started;
};

struct Registry {
    std::mutex mutex;
    std::map<std::tuple<quint64, quint64, qint64>, std::shared_ptr<DatabaseFile>> files;
    std::atomic<bool> anyMarked{false};
};

Registry &registry()
{
    static Registry files;
    return files;
}

} // namespace

std::optional<FileIdentity> FileIdentity::of(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct statx info = {};
    if (::statx(AT_FDCWD, name.constData(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) == 0) {
        if (!S_ISREG(info.stx_mode))
            return std::nullopt;
        FileIdentity identity;
        identity.device = makedev(info.stx_dev_major, info.stx_dev_minor);
        identity.inode = info.stx_ino;
        if (info.stx_mask & STATX_BTIME)
            identity.bornNs = qint64(info.stx_btime.tv_sec) * 1000000000 + info.stx_btime.tv_nsec;
        return identity;
    }
    // A kernel without statx.
    struct stat plain = {};
    if (::stat(name.constData(), &plain) != 0 || !S_ISREG(plain.st_mode))
        return std::nullopt;
    return FileIdentity{quint64(plain.st_dev), quint64(plain.st_ino), -1};
}

QByteArray FileIdentity::text() const
{
    return QByteArray(markerHead) + ' ' + QByteArray::number(device) + ' ' +
           QByteArray::number(inode) + ' ' + QByteArray::number(bornNs);
}

std::optional<FileIdentity> FileIdentity::fromText(const QByteArray &text)
{
    const QList<QByteArray> fields = text.simplified().split(' ');
    if (fields.size() != 4 || fields.at(0) != markerHead)
        return std::nullopt;
    bool deviceOk = false;
    bool inodeOk = false;
    bool bornOk = false;
    const FileIdentity identity{fields.at(1).toULongLong(&deviceOk),
                                fields.at(2).toULongLong(&inodeOk),
                                fields.at(3).toLongLong(&bornOk)};
    if (!deviceOk || !inodeOk || !bornOk)
        return std::nullopt;
    return identity;
}

DatabaseFile::DatabaseFile(const FileIdentity &identity) : m_identity(identity) {}

std::shared_ptr<DatabaseFile> DatabaseFile::of(const QString &path)
{
    const std::optional<FileIdentity> identity = FileIdentity::of(path);
    if (!identity)
        return nullptr;
    std::shared_ptr<DatabaseFile> file;
    {
        Registry &files = registry();
        const std::lock_guard lock(files.mutex);
        std::shared_ptr<DatabaseFile> &entry =
            files.files[{identity->device, identity->inode, identity->bornNs}];
        if (!entry)
            entry = std::make_shared<DatabaseFile>(*identity);
        file = entry;
    }
    // A file made under a scratch name and renamed into place is marked beside its new name.
    file->reachedAs(path);
    return file;
}

void DatabaseFile::reachedAs(const QString &path)
{
    const QByteArray marker = QFile::encodeName(markerPathFor(path));
    const std::lock_guard lock(m_mutex);
    for (const Marker &known : m_markers) {
        if (known.path == marker)
            return;
    }
    m_markers.push_back({marker, {}, false});
    removeStaleMark(marker);
}

void DatabaseFile::removeStaleMark(const QByteArray &marker) const
{
    // The common path: no mark, one stat of its name.
    struct stat info = {};
    if (::stat(marker.constData(), &info) != 0)
        return;
    const QString markerPath = QFile::decodeName(marker);
    const std::optional<FileIdentity> named = markedIdentity(markerPath);
    if (!named || *named == m_identity)
        return;
    // Moved aside first: a program that marks this file meanwhile puts its mark in place by a
    // rename too, and that mark is put back.
    const QByteArray aside = marker + ".stale-" + QByteArray::number(qint64(::getpid()));
    if (::rename(marker.constData(), aside.constData()) != 0)
        return;
    if (markedIdentity(QFile::decodeName(aside)) == m_identity) {
        // Fails when yet another mark is there: that one stays.
        ::link(aside.constData(), marker.constData());
    } else {
        qInfo("The damage mark %s names a file that is no longer there: it is removed",
              qPrintable(markerPath));
    }
    ::unlink(aside.constData());
}

void DatabaseFile::setWriterWaitObserver(std::function<void()> observer)
{
    writerWaitObserver() = std::move(observer);
}

QString DatabaseFile::markerPathFor(const QString &databasePath)
{
    return QFileInfo(databasePath).absoluteFilePath() + QStringLiteral(".damaged");
}

bool DatabaseFile::anyMarkedHere()
{
    return registry().anyMarked.load(std::memory_order_acquire);
}

bool DatabaseFile::isDamaged()
{
    if (isKnownDamaged())
        return true;
    const std::lock_guard lock(m_mutex);
    for (Marker &marker : m_markers) {
        // The common path: no mark, one stat of its name.
        struct stat info = {};
        if (::stat(marker.path.constData(), &info) != 0)
            continue;
        const QByteArray stamp = QByteArray::number(quint64(info.st_ino)) + ' ' +
                                 QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.' +
                                 QByteArray::number(qint64(info.st_mtim.tv_nsec)) + ' ' +
                                 QByteArray::number(qint64(info.st_size));
        // A mark of another file stays there until a program marks this one: it is read once.
        if (stamp != marker.seen) {
            QFile text(QFile::decodeName(marker.path));
            if (!text.open(QIODevice::ReadOnly))
                continue;
            const std::optional<FileIdentity> named = FileIdentity::fromText(text.read(256));
            marker.seen = stamp;
            marker.matched = named && *named == m_identity;
        }
        if (marker.matched) {
            m_damaged.store(true, std::memory_order_release);
            registry().anyMarked.store(true, std::memory_order_release);
            return true;
        }
    }
    return false;
}

void DatabaseFile::markDamaged(bool writeLockHeld)
{
    // The connections of this process know it from here on, their commits included.
    if (m_damaged.exchange(true))
        return;
    registry().anyMarked.store(true, std::memory_order_release);
    QList<QByteArray> markers;
    {
        const std::lock_guard lock(m_mutex);
        for (const Marker &marker : m_markers)
            markers << marker.path;
    }
    // Beside each name that still names this file.
    QStringList markerPaths;
    for (const QByteArray &path : std::as_const(markers)) {
        const QString markerPath = QFile::decodeName(path);
        if (FileIdentity::of(markerPath.chopped(int(qstrlen(".damaged")))) == m_identity)
            markerPaths << markerPath;
    }
    if (markerPaths.isEmpty())
        return;
    std::optional<WriteLock> locked;
    if (!writeLockHeld)
        locked.emplace(markerPaths.first().chopped(int(qstrlen(".damaged"))));
    for (const QString &markerPath : std::as_const(markerPaths)) {
        const QString databasePath = markerPath.chopped(int(qstrlen(".damaged")));
        // Written under another name and renamed: another process reads a whole mark or none.
        QSaveFile marker(markerPath);
        if (!marker.open(QIODevice::WriteOnly) || marker.write(m_identity.text() + '\n') < 0 ||
            !marker.commit())
            std::fprintf(stderr,
                         "The damage of %s cannot be noted beside it for other programs: %s\n",
                         qPrintable(databasePath), qPrintable(marker.errorString()));
    }
}
