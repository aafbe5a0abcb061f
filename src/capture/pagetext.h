#pragma once

#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QList>
#include <QString>

// A scratch file could not be written or read.
class ScratchFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The scratch files of the PaiPai capture in <ProgramFiles>/nvsoft: the page text of the deal
// list ("nv.txt") and of one deal page ("nv2.txt"), each holding one page text in GBK
// followed by CR LF.
namespace ScratchFile {

inline constexpr auto DealList = "nv.txt";
inline constexpr auto DealPage = "nv2.txt";

QString path(const QString &name);

// Replaces the file with the page text and a line break, creating the folders when they
// are missing. Without a document (no text) the file is left empty. Throws ScratchFileError.
void write(const QString &name, const std::optional<QString> &pageText);

// The lines of the file in GBK bytes. Throws ScratchFileError when it cannot be read.
QList<QByteArray> readLines(const QString &name);

} // namespace ScratchFile
