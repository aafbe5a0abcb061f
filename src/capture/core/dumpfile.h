#pragma once

#include <stdexcept>

#include <QByteArray>
#include <QList>
#include <QString>

// The page dump file could not be read or written.
class DumpFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The page dump is larger than any page: it is not read.
class DumpFileTooLarge : public DumpFileError {
public:
    using DumpFileError::DumpFileError;
};

// The page dump "1122.txt" in the capture folder: the hand-over from the browser's context-menu
// entry to the capture program. It is GBK text in parts separated by "@": the address of the
// page the seller was on, the page text (its first line greets the shop), and a last part that
// is not used. Nothing escapes an "@", so one inside the page text ends the page text there.
namespace DumpFile {

inline constexpr auto FileName = "1122.txt";

// The capture folder, <ProgramFiles>/brevlin7.
QString captureFolder();
// The dump file in the capture folder.
QString path();

// The file's bytes with every line break (CR, LF or CR LF) made CR LF. Only a regular file of
// at most BoundedFile::handOverLimit bytes is read, so a FIFO never keeps the reader waiting.
// Throws DumpFileTooLarge for a larger file and DumpFileError for any other failure.
QByteArray read(const QString &filePath);
QByteArray normaliseLineBreaks(const QByteArray &text);

// The parts of a dump, cut at every "@" that starts a character.
QList<QByteArray> parts(const QByteArray &text);

// The dump of a page in GBK with CR LF line breaks. An "@" of the page text is written as the
// full-width "＠", so that a buyer's e-mail address does not end the page text early.
QByteArray compose(const QString &address, const QString &pageText);
// Replaces the file with the dump of a page, creating its folder. Throws DumpFileError, and
// DumpFileTooLarge for a dump that read() would refuse.
void write(const QString &filePath, const QString &address, const QString &pageText);

} // namespace DumpFile
