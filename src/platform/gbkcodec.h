#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

// Text in GBK, the Chinese Windows code page 936: what the marketplace pages are searched in
// and what files written by Windows programs hold. ICU's "windows-936" table does the work,
// so the mapping is that of Windows (0x80 is the euro sign).
namespace GbkCodec {

// Unicode to GBK; a character that GBK lacks becomes "?".
QByteArray encode(const QString &text);
// GBK to Unicode; a byte sequence that is not GBK becomes the replacement character.
QString decode(const QByteArray &bytes);
// GBK to Unicode, or nothing when any byte sequence is not GBK (a cut character at the end
// included), so a caller can tell text it read from bytes it could not.
std::optional<QString> decodeStrict(const QByteArray &bytes);

} // namespace GbkCodec
