#pragma once

#include <stdexcept>

#include <QByteArray>
#include <QList>
#include <QString>

// A scratch file could not be read.
class ScratchFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The scratch files of the PaiPai capture in <ProgramFiles>/nvsoft: the page text of the deal
// list ("nv.txt") and of one deal page ("nv2.txt"), each one page text in GBK followed by
// CR LF. The browser writes them (WebBrowser::SavePageText, SavePageText2); the capture reads
// them back here, line by line, as the parsers take them.
namespace ScratchFile {

inline constexpr auto DealList = "nv.txt";
inline constexpr auto DealPage = "nv2.txt";

QString path(const QString &name);

// The lines of the file in GBK bytes. Only a regular file of at most
// BoundedFile::handOverLimit bytes is read. Throws ScratchFileError when it cannot be read.
QList<QByteArray> readLines(const QString &name);

} // namespace ScratchFile
