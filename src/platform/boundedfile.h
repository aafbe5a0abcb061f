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

// The whole content of the regular file at path, at most limit bytes. Never blocks on the
// file: it is opened without waiting for a writer and refused unless it is a regular file.
// Throws ReadError.
QByteArray read(const QString &path, qint64 limit);

} // namespace BoundedFile
