#include "databasefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <map>
#include <tuple>

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

namespace {

constexpr char markerHead[] = "kestrow-damaged";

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

void DatabaseFile::markDamaged()
{
    if (m_damaged.exchange(true))
        return;
    registry().anyMarked.store(true, std::memory_order_release);
    QList<QByteArray> markers;
    {
        const std::lock_guard lock(m_mutex);
        for (const Marker &marker : m_markers)
            markers << marker.path;
    }
    for (const QByteArray &path : std::as_const(markers)) {
        // Beside each name that still names this file.
        const QString markerPath = QFile::decodeName(path);
        const QString databasePath = markerPath.chopped(int(qstrlen(".damaged")));
        if (FileIdentity::of(databasePath) != m_identity)
            continue;
        // Written under another name and renamed: another process reads a whole mark or none.
        QSaveFile marker(markerPath);
        if (!marker.open(QIODevice::WriteOnly) || marker.write(m_identity.text() + '\n') < 0 ||
            !marker.commit())
            std::fprintf(stderr,
                         "The damage of %s cannot be noted beside it for other programs: %s\n",
                         qPrintable(databasePath), qPrintable(marker.errorString()));
    }
}
