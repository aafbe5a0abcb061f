#include "backupservice.h"

#include <cstdio>
#include <exception>
#include <optional>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStringList>
#include <QTemporaryFile>

#include "clock.h"
#include "connection.h"
#include "databaseerror.h"
#include "dataset.h"
#include "explainederror.h"
#include "offthread.h"
#include "orderdatabase.h"
#include "orderdatamodule.h"
#include "paths.h"
#include "query.h"

namespace {

// Another program's write lock shows within this time.
constexpr int inUseWaitMs = 1000;

// Closes the backup's own connection on every way out.
struct BackupConnection {
    Connection db;
    explicit BackupConnection(const QString &path) : db(Connection::open(path)) {}
    ~BackupConnection() { db.close(); }
};

QString fileIn(const QString &folder)
{
    return QDir(folder).filePath(QLatin1String(BackupService::fileName));
}

// Throws DatabaseError when the lock is refused for another cause (a damaged file).
bool holdsWriteLock(const Connection &db)
{
    try {
        Query wait(db);
        wait.setSql(QStringLiteral("pragma busy_timeout = %1").arg(inUseWaitMs));
        wait.exec();
        Query begin(db);
        begin.setSql(QStringLiteral("begin immediate"));
        begin.exec();
    } catch (const DatabaseError &error) {
        const int code = error.resultCode() & 0xff;
        if (code != SQLITE_BUSY && code != SQLITE_LOCKED)
            throw;
        return true;
    }
    Query end(db);
    end.setSql(QStringLiteral("rollback"));
    end.exec();
    return false;
}

// Copies source to target through a temporary file beside target that is synced and then
// renamed over it; target stays as it was when anything fails. The source is the snapshot that
// SQLite wrote into tmp/, never the database file, whose locks a close here would drop.
bool replaceFile(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = in.read(buffer, sizeof buffer);
        if (read < 0) {
            out.cancelWriting();
            return false;
        }
        if (read == 0)
            break;
        if (out.write(buffer, read) != read) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

// The snapshot's file and what SQLite may keep beside it while it writes.
QStringList snapshotFiles()
{
    const QString snapshot = fileIn(Paths::programFile(QStringLiteral("tmp")));
    return {snapshot, snapshot + QStringLiteral("-journal")};
}

void removeSnapshot()
{
    for (const QString &file : snapshotFiles())
        QFile::remove(file);
}

// "数据库备份没有成功！", with the cause when it is one the seller can act on: a damaged file,
// a full disk.
BackupService::Result copyFailedFor(const DatabaseError &error)
{
    std::fprintf(stderr, "%s\n", error.what());
    QString message = QStringLiteral("数据库备份没有成功！");
    if (!error.reason().isEmpty())
        message += QLatin1Char('\n') + error.reason();
    return {BackupService::Outcome::CopyFailed, message};
}

} // namespace

BackupService::BackupService(OrderDataModule *dataModule) : m_dataModule(dataModule) {}

QString BackupService::defaultFolder()
{
    return Paths::programFile(QStringLiteral("backup"));
}

BackupService::FolderCheck BackupService::checkFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isAbsolute() || !info.isDir())
        return FolderCheck::NotWritable;
    const QString databaseFolder =
        QFileInfo(Paths::programFile(QStringLiteral("dat"))).canonicalFilePath();
    if (!databaseFolder.isEmpty() && info.canonicalFilePath() == databaseFolder)
        return FolderCheck::DatabaseFolder;
    // root passes every access test, so a folder whose permission bits grant writing to
    // nobody counts as not writable as well: someone made it so.
    const QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (!info.isWritable() || !(info.permissions() & anyWrite))
        return FolderCheck::NotWritable;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("probe-XXXXXX")));
    if (!probe.open())
        return FolderCheck::NotWritable;
    return FolderCheck::Ok;
}

BackupService::~BackupService() = default;

void BackupService::prepare()
{
    // Timers that would touch the closed database wait until it is open again.
    m_hold = std::make_unique<DatabaseHold>();
    m_wasOpen = m_dataModule && m_dataModule->isOpen();
    m_listWasOpen = m_wasOpen && m_dataModule->orderList()->isOpen();
    if (m_wasOpen)
        m_dataModule->close();
}

void BackupService::finish(bool reconnect)
{
    const std::unique_ptr<DatabaseHold> hold = std::move(m_hold);
    if (!reconnect || !m_wasOpen)
        return;
    m_wasOpen = false;
    explainFailure(QStringLiteral("订单数据库在备份后没有重新打开。"), [&] {
        m_dataModule->reopen();
        if (m_listWasOpen)
            m_dataModule->orderList()->open();
    });
}

BackupService::Result BackupService::backup(const QString &targetFolder, bool reconnect)
{
    prepare();
    Result result;
    std::exception_ptr error;
    try {
        result = take(targetFolder);
    } catch (...) {
        error = std::current_exception();
    }
    finish(reconnect);
    if (error)
        std::rethrow_exception(error);
    return result;
}

void BackupService::removeLeftovers()
{
    removeSnapshot();
}

BackupService::Result BackupService::take(const QString &targetFolder)
{
    const QString tmpFolder = Paths::programFile(QStringLiteral("tmp"));
    QDir().mkpath(defaultFolder());
    QDir().mkpath(tmpFolder);

    const QString databasePath = orderDatabasePath(Paths::programFolder());
    const Result copyFailed{Outcome::CopyFailed, QStringLiteral("数据库备份没有成功！")};
    const Result backupFailed{Outcome::BackupFailed, QStringLiteral("数据库备份失败")};

    // A missing or damaged database has nothing to back up.
    std::optional<BackupConnection> connection;
    try {
        connection.emplace(databasePath);
        if (holdsWriteLock(connection->db)) {
            return {Outcome::InUse, QStringLiteral("其他程序可能正在使用文件 ") +
                                        QDir::toNativeSeparators(databasePath) +
                                        QStringLiteral("，请关闭后再执行！")};
        }
    } catch (const DatabaseError &error) {
        return copyFailedFor(error);
    }

    // The snapshot: a consistent and compacted copy in one step. It holds every order, so it
    // goes when the backup ends, whichever way.
    const QString snapshot = fileIn(tmpFolder);
    const auto removed = qScopeGuard([] { removeSnapshot(); });
    if (QFileInfo::exists(snapshot) && !QFile::remove(snapshot))
        return copyFailed;
    try {
        Query vacuum(connection->db);
        vacuum.setSql(QStringLiteral("vacuum into :file"));
        vacuum.bindText(QStringLiteral("file"), snapshot);
        vacuum.exec();
    } catch (const DatabaseError &error) {
        return copyFailedFor(error);
    }

    if (checkFolder(targetFolder) == FolderCheck::NotWritable ||
        !replaceFile(snapshot, fileIn(targetFolder)))
        return backupFailed;

    explainFailure(QStringLiteral("数据库已备份到 %1，但备份日期没有记下。")
                       .arg(QDir::toNativeSeparators(fileIn(targetFolder))),
                   [&] {
                       Query day(connection->db);
                       day.setSql(QStringLiteral("update tb_rqb set rq= :rq "));
                       day.bindDate(QStringLiteral("rq"), Clock::today());
                       day.exec();
                   });
    return {Outcome::Done, QStringLiteral("备份成功！")};
}
