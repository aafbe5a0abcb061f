#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "gbkcodec.h"

// Marketplace page text is handled as GBK bytes (code page 936): a Chinese character or a
// full-width mark is two bytes, an ASCII character one. Positions are 1-based byte positions
// and a failed search gives 0, so the cut rules of the parsers can be written in bytes.
//
// Character boundaries: a search only matches where a character starts (so "市" is never
// found across the second byte of one character and the first byte of the next), and a cut
// never splits a character: a byte position that falls inside a character counts as that
// character's start. So a cut that starts inside a character keeps it whole, a cut that ends
// inside one leaves it out, and the bytes dropped after a split marker end where a character
// starts. Boundaries are found by walking from the start of the text, so every function
// assumes its text starts on a boundary.
// Gbk::encode and Gbk::decode convert to and from Unicode (platform/gbkcodec.h).
namespace Gbk {

// Length in bytes of the character starting at the 0-based index (1 or 2).
int charLength(const QByteArray &text, qsizetype index);

// Position of the first occurrence of needle that starts on a character boundary at or after
// byte position from; 0 when there is none or needle is empty.
int pos(const QByteArray &text, const QByteArray &needle, int from = 1);
inline bool contains(const QByteArray &text, const QByteArray &needle)
{
    return pos(text, needle) != 0;
}

// Copy(text, start, count) with the usual clamping: a start below 1 counts as 1, a count of 0
// or less or a start past the end gives empty text, a count past the end stops at the end.
QByteArray copy(const QByteArray &text, int start, int count);
// The bytes from start to the end.
QByteArray rest(const QByteArray &text, int start);

// Strips leading and trailing bytes of value 32 or less.
QByteArray trim(const QByteArray &text);

// Replaces every occurrence of what (on character boundaries) by with.
QByteArray replaceAll(const QByteArray &text, const QByteArray &what, const QByteArray &with);

// Lines split at CR, LF or CR LF; a break at the very end adds no line; no text, no lines.
QList<QByteArray> lines(const QByteArray &text);
// The line at index, or empty text past the last line.
QByteArray line(const QList<QByteArray> &lines, qsizetype index);
// Each line followed by CR LF.
QByteArray joinLines(const QList<QByteArray> &lines);

} // namespace Gbk

// Cuts text at every occurrence of marker. At each found position dropCount bytes are
// removed: a drop count larger than the marker also removes the bytes after it, a smaller one
// leaves the marker's tail at the head of the next piece. The removal ends at a character
// start and takes at least the marker's first character, so the cut always moves on.
// k occurrences give k + 1 pieces; empty text gives one empty piece.
QList<QByteArray> SplitText(const QByteArray &text, const QByteArray &marker, int dropCount);
