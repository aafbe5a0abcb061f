#pragma once

#include <QByteArray>
#include <QString>

// Conversion between Unicode and GBK (Windows code page 936), the encoding of marketplace page
// text, page dumps and files written by the old Windows programs.
namespace Gbk {

// Unicode to GBK; a character that GBK lacks becomes "?", as the Windows conversion writes it.
// Throws std::runtime_error when ICU's converter is missing.
QByteArray encode(const QString &text);

// GBK to Unicode; a byte sequence that is not GBK becomes the replacement character. When ok
// is given it tells whether every byte was GBK. Throws std::runtime_error when ICU's converter
// is missing.
QString decode(const QByteArray &bytes, bool *ok = nullptr);

} // namespace Gbk
