/*
 * Reads and writes the page dump that hands a browser page to the capture program. compose()
 * encodes the address and the page text as GBK, each followed by "@". write() checks the size and
 * replaces the file as a whole, and read() loads a bounded file back. Both directions pass through
 * normaliseLineBreaks, so written and read dumps alike have CR LF breaks, and parts() cuts them at
 * the marker.
 */
#include "dumpfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "boundedfile.h"
#include "gbktext.h"
#include "paths.h"

namespace {

const QByteArray partMark = QByteArrayLiteral("@");

// Error texts travel as UTF-8, as the failure box reads them.
std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

} // namespace

namespace DumpFile {

QString captureFolder()
{
    return Paths::programFilesFile(QStringLiteral("brevlin7"));
}

QString path()
{
    return QDir(captureFolder()).filePath(QLatin1String(FileName));
}

QByteArray read(const QString &filePath)
{
    QByteArray bytes;
    try {
        // A TooLarge failure becomes DumpFileTooLarge, so a caller can tell an oversized dump
        // apart; every other read failure becomes a plain DumpFileError with the same message.
        bytes = BoundedFile::read(filePath, BoundedFile::handOverLimit);
    } catch (const BoundedFile::ReadError &error) {
        const std::string message = utf8(error.message());
        if (error.reason() == BoundedFile::ReadError::Reason::TooLarge)
            throw DumpFileTooLarge(message);
        throw DumpFileError(message);
    }
    return normaliseLineBreaks(bytes);
}

QByteArray normaliseLineBreaks(const QByteArray &text)
{
    // CR and LF never occur inside a GBK character, so the bytes can be walked one by one.
    QByteArray out;
    out.reserve(text.size() + text.size() / 16);
    const qsizetype size = text.size();
    // Each lone CR, lone LF or CR LF pair yields exactly one CR LF: "a\rb\r\nc\n" becomes
    // "a\r\nb\r\nc\r\n". A CR followed by LF skips that LF, so a pair is never doubled.
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text.at(i);
        if (c == '\r') {
            if (i + 1 < size && text.at(i + 1) == '\n')
                ++i;
            out += "\r\n";
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

QList<QByteArray> parts(const QByteArray &text)
{
    return SplitText(text, partMark, 1);
}

QByteArray compose(const QString &address, const QString &pageText)
{
    QString safeAddress = address;
    // The two values are guarded differently: an "@" in the address becomes the percent escape
    // "%40", while one in the page text becomes the full-width sign, so neither can add a part.
    safeAddress.replace(QLatin1Char('@'), QLatin1String("%40"));
    QString safeText = pageText;
    safeText.replace(QLatin1Char('@'), QChar(0xFF20));
    return normaliseLineBreaks(Gbk::encode(safeAddress) + partMark + Gbk::encode(safeText) +
                               partMark);
}

void write(const QString &filePath, const QString &address, const QString &pageText)
{
    const QByteArray bytes = compose(address, pageText);
    // The capture program would turn it away.
    if (bytes.size() > BoundedFile::handOverLimit) {
        throw DumpFileTooLarge(utf8(QStringLiteral("The page is larger than %1 bytes and cannot "
                                                   "be handed over in \"%2\".")
                                        .arg(BoundedFile::handOverLimit)
                                        .arg(QDir::toNativeSeparators(filePath))));
    }
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!QDir().mkpath(folder)) {
        throw DumpFileError(utf8(QStringLiteral("The folder \"%1\" cannot be made.")
                                     .arg(QDir::toNativeSeparators(folder))));
    }
    // The capture program must never read half a dump.
    QSaveFile file(filePath);
    // QSaveFile writes to a temporary file and only commit() replaces the target; when a step
    // fails the file is left uncommitted and the previous dump stays in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw DumpFileError(utf8(QStringLiteral("The page dump \"%1\" cannot be written: %2")
                                     .arg(QDir::toNativeSeparators(filePath), file.errorString())));
    }
}

} // namespace DumpFile
