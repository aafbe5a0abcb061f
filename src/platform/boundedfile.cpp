/*
 * Reads a file through POSIX calls, so that its type and size are checked on the opened descriptor
 * before any byte is read. It then reads in 64 KiB chunks, counted against the limit. Each refusal
 * or failure is thrown as a ReadError with a reason and a message that names the quoted native
 * path.
 */
#include "boundedfile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

namespace {

QString describe(const QString &path)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

namespace BoundedFile {

ReadError::ReadError(Reason reason, const QString &message)
    : std::runtime_error(message.toUtf8().toStdString()), m_reason(reason), m_message(message)
{
}

QByteArray read(const QString &path, qint64 limit)
{
    const auto cannotRead = [&path](ReadError::Reason reason, int error) {
        return ReadError(reason, QStringLiteral("The file %1 cannot be read: %2")
                                     .arg(describe(path), systemError(error)));
    };
    // Opening a FIFO for reading waits for a writer unless it is opened without waiting.
    const QByteArray name = QFile::encodeName(path);
    // O_CLOEXEC keeps the descriptor out of programs this process starts.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw cannotRead(ReadError::Reason::CannotOpen, errno);
    // Closes the descriptor on every way out of read, each throw below included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat status {};
    // The opened descriptor is checked rather than the path, so the file checked is the file that
    // is read.
    if (::fstat(fd, &status) != 0)
        throw cannotRead(ReadError::Reason::CannotOpen, errno);
    if (!S_ISREG(status.st_mode)) {
        throw ReadError(ReadError::Reason::NotRegular,
                        QStringLiteral("The file %1 is not a regular file.").arg(describe(path)));
    }
    const auto tooLarge = [&path, limit] {
        return ReadError(
            ReadError::Reason::TooLarge,
            QStringLiteral("The file %1 is larger than %2 bytes.").arg(describe(path)).arg(limit));
    };
    if (status.st_size > limit)
        throw tooLarge();

    // The file may still grow while it is read: the limit holds for what is read.
    QByteArray bytes;
    // st_size is at most limit here, so the reservation is bounded too.
    bytes.reserve(qsizetype(status.st_size));
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            // A read interrupted by a signal before any data arrived is retried.
            if (errno == EINTR)
                continue;
            throw cannotRead(ReadError::Reason::ReadFailed, errno);
        }
        if (got == 0)
            return bytes;
        // Example: with limit 100, 90 bytes held and a chunk of 20, the sum is 110 and TooLarge is
        // thrown, even though st_size passed the earlier check.
        if (bytes.size() + got > limit)
            throw tooLarge();
        bytes.append(chunk, qsizetype(got));
    }
}

} // namespace BoundedFile
