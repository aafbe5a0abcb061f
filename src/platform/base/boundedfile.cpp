/*
 * Opens a file without waiting, checks on the open descriptor that it is a regular file of at most
 * the limit, then reads it in pieces, throwing ReadError with a reason and a message naming the
 * path. The descriptor lives in a member whose destructor closes it, so a constructor that throws
 * still releases it. read() counts the bytes it returns and refuses once they pass the limit;
 * readAt() clips each request to the limit. The free read() builds on Reader and gathers the whole
 * file.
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

Reader::Reader(const QString &path, qint64 limit) : m_path(path), m_limit(limit)
{
    // Opening a FIFO for reading waits for a writer unless it is opened without waiting.
    const QByteArray name = QFile::encodeName(path);
    m_file.fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_file.fd < 0)
        fail(ReadError::Reason::CannotOpen, errno);
    struct stat status {};
    // fstat on the descriptor checks the very file opened, not whatever the path names by now.
    if (::fstat(m_file.fd, &status) != 0)
        fail(ReadError::Reason::CannotOpen, errno);
    if (!S_ISREG(status.st_mode)) {
        throw ReadError(ReadError::Reason::NotRegular,
                        QStringLiteral("The file %1 is not a regular file.").arg(describe(path)));
    }
    m_size = status.st_size;
    if (m_size > limit)
        tooLarge();
}

Reader::Descriptor::~Descriptor()
{
    if (fd >= 0)
        ::close(fd);
}

void Reader::fail(ReadError::Reason reason, int error) const
{
    throw ReadError(
        reason,
        QStringLiteral("The file %1 cannot be read: %2").arg(describe(m_path), systemError(error)));
}

void Reader::tooLarge() const
{
    throw ReadError(
        ReadError::Reason::TooLarge,
        QStringLiteral("The file %1 is larger than %2 bytes.").arg(describe(m_path)).arg(m_limit));
}

qint64 Reader::read(char *data, qint64 max)
{
    for (;;) {
        const ssize_t got = ::read(m_file.fd, data, size_t(max));
        if (got < 0) {
            // A read broken by a signal is simply retried.
            if (errno == EINTR)
                continue;
            fail(ReadError::Reason::ReadFailed, errno);
        }
        // The file may still grow while it is read: the limit holds for what is read.
        if (m_read + got > m_limit) {
            m_read += got;
            tooLarge();
        }
        m_read += got;
        return got;
    }
}

qint64 Reader::readAt(qint64 offset, char *data, qint64 max)
{
    if (offset >= m_limit)
        return 0;
    // Example: limit 100, offset 90, max 50 reads at most 10 bytes. These bytes are not added to
    // m_read.
    max = qMin(max, m_limit - offset);
    for (;;) {
        const ssize_t got = ::pread(m_file.fd, data, size_t(max), off_t(offset));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail(ReadError::Reason::ReadFailed, errno);
        }
        return got;
    }
}

QByteArray read(const QString &path, qint64 limit)
{
    Reader file(path, limit);
    QByteArray bytes;
    // The size at opening is only a guess; growth past the limit is caught by file.read.
    bytes.reserve(qsizetype(file.size()));
    char chunk[64 * 1024];
    for (;;) {
        const qint64 got = file.read(chunk, sizeof chunk);
        // 0 from read means the end of the file.
        if (got == 0)
            return bytes;
        bytes.append(chunk, qsizetype(got));
    }
}

} // namespace BoundedFile
