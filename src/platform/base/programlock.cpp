/*
 * Keeps one running copy per user and program folder by holding an open-file-description lock on a
 * file in the temp folder. claim() opens that file once and keeps the descriptor for the object's
 * life, so the lock lasts until the destructor closes it or the process ends. isHeld() opens the
 * same file separately and only asks whether a write lock could be placed there. Because these
 * locks belong to the open file, a probe from the same process still sees the lock that claim()
 * holds.
 */
#include "programlock.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "handlerguard.h"

namespace {

// A lock on the whole file that belongs to the open file, not to the process: a second open
// in the same process conflicts with it too.
struct flock wholeFile(short type)
{
    // Value-initialised, so l_start and l_len are 0, which locks to the end of the file however
    // long it grows; the F_OFD_ commands also require l_pid to be 0.
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

int openLockFile(const QString &path)
{
    // O_CLOEXEC keeps the descriptor out of any program this one starts, which would otherwise
    // keep the lock alive after this copy ends.
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

QString userName()
{
    // When both variables are empty, the user part of the name is empty, giving "title--hash".
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
    return name;
}

} // namespace

// cleanPath makes "/opt/app/" and "/opt/app" give the same name; 16 of the 40 hex digits of the
// SHA-1 keep 64 bits of the folder's hash.
QString ProgramLock::instanceName(const QString &title, const QString &programFolder)
{
    // Socket names must stay short: the folder goes in as a hash.
    const QByteArray folderHash =
        QCryptographicHash::hash(QDir::cleanPath(programFolder).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    return title + QLatin1Char('-') + userName() + QLatin1Char('-') +
           QString::fromLatin1(folderHash);
}

// Ends in ".run", so it never collides with SingleInstance's ".lock" file built from the same
// name.
ProgramLock::ProgramLock(const QString &title, const QString &programFolder)
    : m_path(QDir::tempPath() + QLatin1Char('/') + instanceName(title, programFolder) +
             QLatin1String(".run"))
{
}

ProgramLock::~ProgramLock()
{
    if (m_file >= 0)
        ::close(m_file);
}

bool ProgramLock::claim()
{
    m_errorString.clear();
    // A repeated claim reuses the open descriptor, and a lock already held through it is simply
    // placed again.
    if (m_file < 0)
        m_file = openLockFile(m_path);
    if (m_file < 0) {
        m_errorString = QStringLiteral("无法确认程序是否已在运行：锁文件“%1”无法创建（%2）。")
                            .arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        reportFailure(std::make_exception_ptr(std::runtime_error(m_errorString.toStdString())));
        return false;
    }
    struct flock lock = wholeFile(F_WRLCK);
    // SETLK does not wait: a held lock fails at once with EAGAIN or EACCES.
    if (::fcntl(m_file, F_OFD_SETLK, &lock) == 0)
        return true;
    // A lock held by another copy is the ordinary "already running" case: m_errorString stays
    // empty, so failed() is false and nothing is reported.
    if (errno != EAGAIN && errno != EACCES) {
        m_errorString = QStringLiteral("无法确认程序是否已在运行：锁文件“%1”无法锁定（%2）。")
                            .arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        reportFailure(std::make_exception_ptr(std::runtime_error(m_errorString.toStdString())));
    }
    return false;
}

bool ProgramLock::isHeld(const QString &title, const QString &programFolder)
{
    const ProgramLock probe(title, programFolder);
    const int file = openLockFile(probe.path());
    if (file < 0)
        return false;
    struct flock lock = wholeFile(F_WRLCK);
    // GETLK sets l_type to F_UNLCK when the write lock could be placed, otherwise it describes the
    // conflicting lock; if fcntl itself fails, the lock counts as not held.
    const bool held = ::fcntl(file, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(file);
    return held;
}
