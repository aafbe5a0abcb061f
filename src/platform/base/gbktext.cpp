#include "gbktext.h"

#include <algorithm>
#include <cstring>

namespace {

bool isLeadByte(uchar byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}

bool isTrailByte(uchar byte)
{
    return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

// Gbk::charLength on raw bytes, for the walks below that step through every character.
inline qsizetype lengthAt(const char *data, qsizetype size, qsizetype index)
{
    return index + 1 < size && isLeadByte(uchar(data[index])) && isTrailByte(uchar(data[index + 1]))
               ? 2
               : 1;
}

// A boundary at or before the 0-based index and not before the boundary from, found without
// walking from the start: a byte that cannot lead a pair always ends a character (it stands
// alone or closes a pair), so the next byte starts one.
inline qsizetype nearBoundary(const char *data, qsizetype from, qsizetype index)
{
    qsizetype b = index;
    while (b > from && isLeadByte(uchar(data[b - 1])))
        --b;
    return b;
}

// The last character boundary at or before the 0-based index, walking from a known
// boundary at or before it.
qsizetype boundaryAtOrBefore(const QByteArray &text, qsizetype fromBoundary, qsizetype index)
{
    const char *data = text.constData();
    const qsizetype size = text.size();
    qsizetype b = fromBoundary < index ? nearBoundary(data, fromBoundary, index) : fromBoundary;
    while (b < index) {
        const qsizetype next = b + lengthAt(data, size, b);
        if (next > index)
            break;
        b = next;
    }
    return b;
}

// 0-based index of the first match of needle on a boundary at or after the boundary from;
// -1 when there is none. Candidates are found by their first byte; a walk over the
// characters just before each one tells whether it starts a character.
qsizetype findOnBoundary(const QByteArray &text, const QByteArray &needle, qsizetype from)
{
    const qsizetype needleSize = needle.size();
    if (needleSize == 0)
        return -1;
    const char *data = text.constData();
    const char *wanted = needle.constData();
    const qsizetype size = text.size();
    const qsizetype lastStart = size - needleSize; // the last index a match can start at
    qsizetype boundary = from;
    qsizetype searchFrom = from;
    while (searchFrom <= lastStart) {
        const auto *hit = static_cast<const char *>(
            std::memchr(data + searchFrom, wanted[0], size_t(lastStart - searchFrom + 1)));
        if (!hit)
            return -1;
        const qsizetype candidate = hit - data;
        if (boundary < candidate)
            boundary = nearBoundary(data, boundary, candidate);
        while (boundary < candidate)
            boundary += lengthAt(data, size, boundary);
        if (boundary == candidate) {
            if (std::memcmp(hit + 1, wanted + 1, size_t(needleSize - 1)) == 0)
                return candidate;
            searchFrom = candidate + 1;
        } else {
            // The candidate began inside a character; go on from the next character.
            searchFrom = boundary;
        }
    }
    return -1;
}

} // namespace

namespace Gbk {

int charLength(const QByteArray &text, qsizetype index)
{
    return int(lengthAt(text.constData(), text.size(), index));
}

int pos(const QByteArray &text, const QByteArray &needle, int from)
{
    const qsizetype start = boundaryAtOrBefore(text, 0, qMax(from, 1) - 1);
    if (start >= text.size())
        return 0;
    return int(findOnBoundary(text, needle, start) + 1);
}

QByteArray copy(const QByteArray &text, int start, int count)
{
    const qsizetype first = qMax(start, 1) - 1;
    if (count <= 0 || first >= text.size())
        return {};
    const qsizetype end = qMin<qsizetype>(text.size(), first + count);
    const qsizetype from = boundaryAtOrBefore(text, 0, first);
    const qsizetype to = boundaryAtOrBefore(text, from, end);
    return to > from ? text.mid(from, to - from) : QByteArray();
}

QByteArray rest(const QByteArray &text, int start)
{
    return copy(text, start, int(qMax<qsizetype>(text.size(), 1)));
}

QByteArray trim(const QByteArray &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && uchar(text.at(first)) <= 32)
        ++first;
    while (last > first && uchar(text.at(last - 1)) <= 32)
        --last;
    return text.mid(first, last - first);
}

QByteArray replaceAll(const QByteArray &text, const QByteArray &what, const QByteArray &with)
{
    if (what.isEmpty())
        return text;
    QByteArray out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype found = findOnBoundary(text, what, from);
        if (found < 0)
            break;
        out += text.mid(from, found - from);
        out += with;
        from = found + what.size();
    }
    out += text.mid(from);
    return out;
}

QList<QByteArray> lines(const QByteArray &text)
{
    QList<QByteArray> result;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text.at(i);
        if (c != '\r' && c != '\n')
            continue;
        result.append(text.mid(start, i - start));
        if (c == '\r' && i + 1 < size && text.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        result.append(text.mid(start));
    return result;
}

QByteArray line(const QList<QByteArray> &lines, qsizetype index)
{
    return index >= 0 && index < lines.size() ? lines.at(index) : QByteArray();
}

QByteArray joinLines(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

} // namespace Gbk

QList<QByteArray> SplitText(const QByteArray &text, const QByteArray &marker, int dropCount)
{
    QList<QByteArray> pieces;
    qsizetype rest = 0; // always a character boundary
    for (;;) {
        const qsizetype found = findOnBoundary(text, marker, rest);
        if (found < 0)
            break;
        pieces.append(text.mid(rest, found - rest));
        rest = boundaryAtOrBefore(text, found, qMin<qsizetype>(found + dropCount, text.size()));
        if (rest <= found)
            rest = found + Gbk::charLength(text, found);
    }
    pieces.append(text.mid(rest));
    return pieces;
}
