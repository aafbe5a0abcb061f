#pragma once

#include <stdexcept>

#include <QByteArray>
#include <QString>

// Files that another program hands over (the page dump, the page-text scratch files) are read
// only when they are regular files of bounded size: a FIFO or a device at their path would
// make a read wait for ever, and a file of any size would be read whole into memory.
namespace BoundedFile {

// The largest hand-over file read or written: far above any marketplace page.
inline constexpr qint64 handOverLimit = 64 * 1024 * 1024;

// Why a file was not read.
class ReadError : public std::runtime_error {
public:
    enum class Reason {
        CannotOpen, // missing, no permission, ...
        NotRegular, // a FIFO, socket, device or folder
        TooLarge,   // more than the limit
        ReadFailed
    };
    ReadError(Reason reason, const QString &message);
    Reason reason() const { return m_reason; }
    QString message() const { return m_message; }

private:
    Reason m_reason;
    QString m_message;
};

// A regular file of at most limit bytes, opened for reading piece by piece (for files too
// large to hold whole). Refused as read() refuses; throws ReadError.
class Reader {
public:
    Reader(const QString &path, qint64 limit);
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // The size when opened.
    qint64 size() const { return m_size; }
    // Reads up to max bytes at the current position; 0 at the end. A file that grows past
    // the limit while it is read is refused (TooLarge).
    qint64 read(char *data, qint64 max);
    // Reads up to max bytes at offset, without moving the current position.
    qint64 readAt(qint64 offset, char *data, qint64 max);

private:
    [[noreturn]] void fail(ReadError::Reason reason, int error) const;
    [[noreturn]] void tooLarge() const;

    QString m_path;
    qint64 m_limit;
    qint64 m_size = 0;
    qint64 m_read = 0;
    // Closed also when the constructor refuses the file.
    struct Descriptor {
        int fd = -1;
        Descriptor() = default;
        Descriptor(const Descriptor &) = delete;
        Descriptor &operator=(const Descriptor &) = delete;
        ~Descriptor();
    } m_file;
};

// The whole content of the regular file at path, at most limit bytes. Never blocks on the
// file: it is opened without waiting for a writer and refused unless it is a regular file.
// Throws ReadError.
QByteArray read(const QString &path, qint64 limit);

} // namespace BoundedFile
