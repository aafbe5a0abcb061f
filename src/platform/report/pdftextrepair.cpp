/*
 * Rewrites the ToUnicode maps inside a PDF so that text read back from it gives the characters
 * Chinese text holds wherever a font draws two characters with one glyph. repairFile reads the
 * file and passes the bytes to repaired. That function reads the last cross-reference table, finds
 * each uncompressed ToUnicode stream, and asks mendedMap for a new body. mendedMap parses the map
 * with tokens and readMappings, runs each target character through preferredReading, and writes
 * every mapping back as a single-code entry. repaired then splices in the new streams and lengths
 * and writes a new cross-reference table with shifted offsets. Any structure it does not expect
 * leaves the bytes unchanged.
 */
#include "pdftextrepair.h"

#include <QFile>
#include <QList>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

// Radical supplement characters and the ideograph each stands for, where the Noto CJK faces
// draw both with one glyph. The Kangxi radicals need no table: their compatibility
// decomposition is the ideograph.
constexpr std::pair<char32_t, char32_t> RadicalSupplement[] = {
    {0x2E82, 0x4E5B},  {0x2E83, 0x4E5A},  {0x2E85, 0x4EBB},  {0x2E87, 0x20628}, {0x2E89, 0x5202},
    {0x2E8B, 0x353E},  {0x2E8D, 0x2D544}, {0x2E8E, 0x5140},  {0x2E8F, 0x5C23},  {0x2E90, 0x5C22},
    {0x2E92, 0x5DF3},  {0x2E93, 0x5E7A},  {0x2E94, 0x5F51},  {0x2E95, 0x5F50},  {0x2E96, 0x5FC4},
    {0x2E98, 0x624C},  {0x2E99, 0x6535},  {0x2E9B, 0x65E1},  {0x2E9E, 0x6B7A},  {0x2E9F, 0x6BCD},
    {0x2EA0, 0x6C11},  {0x2EA1, 0x6C35},  {0x2EA3, 0x706C},  {0x2EA4, 0x722B},  {0x2EA6, 0x4E2C},
    {0x2EA8, 0x72AD},  {0x2EA9, 0x248E9}, {0x2EAB, 0x7F52},  {0x2EAD, 0x793B},  {0x2EAE, 0x25AD7},
    {0x2EAF, 0x7CF9},  {0x2EB0, 0x7E9F},  {0x2EB1, 0x7F53},  {0x2EB3, 0x34C1},  {0x2EB9, 0x8002},
    {0x2EBA, 0x8080},  {0x2EBD, 0x26951}, {0x2EBE, 0x8279},  {0x2EC1, 0x864E},  {0x2EC2, 0x8864},
    {0x2EC3, 0x8980},  {0x2EC5, 0x89C1},  {0x2EC6, 0x89D2},  {0x2EC7, 0x278B2}, {0x2EC8, 0x8BA0},
    {0x2EC9, 0x8D1D},  {0x2ECA, 0x27FB7}, {0x2ECB, 0x8F66},  {0x2ECC, 0x8FB6},  {0x2ED0, 0x9485},
    {0x2ED1, 0x9577},  {0x2ED2, 0x9578},  {0x2ED3, 0x957F},  {0x2ED4, 0x95E8},  {0x2ED5, 0x28E0F},
    {0x2ED6, 0x961D},  {0x2ED8, 0x9752},  {0x2ED9, 0x97E6},  {0x2EDA, 0x9875},  {0x2EDB, 0x98CE},
    {0x2EDC, 0x98DE},  {0x2EDD, 0x98DF},  {0x2EDE, 0x2967F}, {0x2EDF, 0x98E0},  {0x2EE0, 0x9963},
    {0x2EE1, 0x29810}, {0x2EE2, 0x9A6C},  {0x2EE3, 0x9AA8},  {0x2EE4, 0x9B3C},  {0x2EE5, 0x9C7C},
    {0x2EE6, 0x9E1F},  {0x2EE7, 0x5364},  {0x2EE8, 0x9EA6},  {0x2EE9, 0x9EC4},  {0x2EEA, 0x9EFE},
    {0x2EEB, 0x6589},  {0x2EEC, 0x9F50},  {0x2EEE, 0x9F7F},  {0x2EEF, 0x7ADC},  {0x2EF0, 0x9F99},
    {0x2EF1, 0x9F9C},  {0x2EF2, 0x4E80},  {0x2EF3, 0x9F9F},
};

// Other glyphs the faces share, read back as the character Chinese text holds.
constexpr std::pair<char32_t, char32_t> SharedMarks[] = {
    {0x0009, 0x0020},                   // the space is drawn with the tab's glyph
    {0x2003, 0x3000},                   // ideographic space
    {0x2329, 0x3008},                   // angle brackets
    {0x232A, 0x3009}, {0x301C, 0xFF5E}, // fullwidth tilde
};

// One source code of a map and the text it reads as, after ranges have been expanded.
struct Mapping {
    uint code = 0;
    QString text;
};

uint hexValue(const QByteArray &hex, bool *ok)
{
    return hex.toUInt(ok, 16);
}

// Reads each group of four hex digits as one UTF-16 unit, so "4E2D" gives one character and an
// eight-digit surrogate pair gives two units. Empty input, or a length that is not a multiple of
// four, fails. The loop stops at the first group that does not parse.
QString textOfHex(const QByteArray &hex, bool *ok)
{
    *ok = hex.size() % 4 == 0 && !hex.isEmpty();
    QString text;
    for (qsizetype i = 0; *ok && i < hex.size(); i += 4)
        text += QChar(char16_t(hexValue(hex.mid(i, 4), ok)));
    return text;
}

// The inverse of textOfHex: every UTF-16 unit becomes four upper-case digits padded with zeros, so
// a space becomes "0020".
QByteArray hexOfText(const QString &text)
{
    QByteArray hex;
    for (QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).toUpper().rightJustified(4, '0');
    return hex;
}

// Tokens of a map's body: hex strings, "[", "]" and words.
QList<QByteArray> tokens(const QByteArray &body)
{
    // Hex strings keep their angle brackets so readMappings can tell them from words. A '<'
    // without a closing '>' empties the whole result, which readMappings accepts as a map with no
    // mappings, so such a map is left alone.
    QList<QByteArray> result;
    qsizetype i = 0;
    while (i < body.size()) {
        const char c = body.at(i);
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            ++i;
        } else if (c == '<') {
            const qsizetype end = body.indexOf('>', i);
            if (end < 0)
                return {};
            result << body.mid(i, end - i + 1);
            i = end + 1;
        } else if (c == '[' || c == ']') {
            result << body.mid(i, 1);
            ++i;
        } else {
            qsizetype end = i;
            while (end < body.size() && !QByteArrayLiteral(" \n\r\t<[]").contains(body.at(end)))
                ++end;
            result << body.mid(i, end - i);
            i = end;
        }
    }
    return result;
}

QByteArray inner(const QByteArray &hexToken)
{
    return hexToken.mid(1, hexToken.size() - 2);
}

// The mappings of a map body; false when it holds something this reader does not know.
bool readMappings(const QByteArray &body, QList<Mapping> *mappings)
{
    // Walks the tokens in one pass. Begin and end words switch the section, and outside a section
    // every token, such as the count, is skipped. Each bfchar entry is two hex tokens. Each
    // bfrange entry is a first and a last code followed by either an array with one string per
    // code or a single start string.
    const QList<QByteArray> t = tokens(body);
    enum class Section { None, Range, Char } section = Section::None;
    bool ok = true;
    for (qsizetype i = 0; i < t.size();) {
        const QByteArray &token = t.at(i);
        if (token == "beginbfrange") {
            section = Section::Range;
            ++i;
        } else if (token == "beginbfchar") {
            section = Section::Char;
            ++i;
        } else if (token == "endbfrange" || token == "endbfchar") {
            section = Section::None;
            ++i;
        } else if (section == Section::None) {
            ++i; // the count before a section
        } else if (section == Section::Char) {
            if (i + 1 >= t.size() || !token.startsWith('<') || !t.at(i + 1).startsWith('<'))
                return false;
            Mapping m;
            m.code = hexValue(inner(token), &ok);
            if (!ok)
                return false;
            m.text = textOfHex(inner(t.at(i + 1)), &ok);
            if (!ok)
                return false;
            *mappings << m;
            i += 2;
        } else {
            if (i + 2 >= t.size() || !token.startsWith('<') || !t.at(i + 1).startsWith('<'))
                return false;
            const uint first = hexValue(inner(token), &ok);
            const uint last = ok ? hexValue(inner(t.at(i + 1)), &ok) : 0;
            if (!ok || last < first)
                return false;
            // An array must hold exactly last − first + 1 strings followed by ']'; fewer strings
            // or a missing bracket rejects the whole map.
            if (t.at(i + 2) == "[") {
                qsizetype j = i + 3;
                for (uint code = first; code <= last; ++code, ++j) {
                    if (j >= t.size() || !t.at(j).startsWith('<'))
                        return false;
                    *mappings << Mapping{code, textOfHex(inner(t.at(j)), &ok)};
                    if (!ok)
                        return false;
                }
                if (j >= t.size() || t.at(j) != "]")
                    return false;
                i = j + 1;
            } else {
                const QString start = textOfHex(inner(t.at(i + 2)), &ok);
                if (!ok)
                    return false;
                // Without an array, only the last UTF-16 unit of the start string counts up:
                // <0010> <0012> <0041> gives 0x10 → A, 0x11 → B and 0x12 → C.
                for (uint code = first; code <= last; ++code) {
                    QString text = start;
                    text.back() = QChar(char16_t(text.back().unicode() + (code - first)));
                    *mappings << Mapping{code, text};
                }
                i += 3;
            }
        }
    }
    return true;
}

// The map with shared glyphs read back as preferred; empty when it needs no change.
QByteArray mendedMap(const QByteArray &map)
{
    // The rewrite covers everything from the first section's count up to "endcmap", so the header
    // and the closing lines stay as they were. The Latin-1 view has one character per byte, so its
    // offsets also index the bytes.
    static const QRegularExpression sectionStart(QStringLiteral("\\d+\\s+beginbf(range|char)"));
    const QString latin = QString::fromLatin1(map);
    const QRegularExpressionMatch start = sectionStart.match(latin);
    const qsizetype end = map.indexOf("endcmap");
    if (!start.hasMatch() || end < start.capturedStart())
        return {};
    QList<Mapping> mappings;
    if (!readMappings(map.mid(start.capturedStart(), end - start.capturedStart()), &mappings))
        return {};
    bool changed = false;
    for (Mapping &m : mappings) {
        QString text;
        // Each code point is mapped on its own. A mapping can change length when a surrogate pair
        // becomes a single unit, or the reverse.
        for (char32_t c : m.text.toUcs4()) {
            const char32_t preferred = PdfTextRepair::preferredReading(c);
            changed = changed || preferred != c;
            text += QString::fromUcs4(&preferred, 1);
        }
        m.text = text;
    }
    if (!changed)
        return {};
    QByteArray body;
    // Every mapping, including those that came from ranges, is written as a bfchar entry, at most
    // 100 per section: 250 mappings give sections of 100, 100 and 50. Codes are written as at
    // least four upper-case hex digits.
    for (qsizetype i = 0; i < mappings.size(); i += 100) {
        const qsizetype count = std::min<qsizetype>(100, mappings.size() - i);
        body += QByteArray::number(count) + " beginbfchar\n";
        for (qsizetype j = i; j < i + count; ++j) {
            body += '<' +
                    QByteArray::number(mappings.at(j).code, 16).toUpper().rightJustified(4, '0') +
                    "> <" + hexOfText(mappings.at(j).text) + ">\n";
        }
        body += "endbfchar\n";
    }
    return map.left(start.capturedStart()) + body + map.mid(end);
}

struct Replacement {
    qsizetype start = 0;
    qsizetype length = 0;
    QByteArray bytes;
};

} // namespace

char32_t PdfTextRepair::preferredReading(char32_t codePoint)
{
    // Kangxi radicals are resolved by NFKC normalisation, and a result of more than one code point
    // keeps the radical. Other characters are looked up in the two tables, and anything not listed
    // comes back unchanged.
    if (codePoint >= 0x2F00 && codePoint <= 0x2FD5) {
        const QList<uint> ideograph =
            QString::fromUcs4(&codePoint, 1).normalized(QString::NormalizationForm_KC).toUcs4();
        return ideograph.size() == 1 ? char32_t(ideograph.first()) : codePoint;
    }
    for (const auto &[shared, preferred] : RadicalSupplement) {
        if (shared == codePoint)
            return preferred;
    }
    for (const auto &[shared, preferred] : SharedMarks) {
        if (shared == codePoint)
            return preferred;
    }
    return codePoint;
}

QByteArray PdfTextRepair::repaired(const QByteArray &pdf)
{
    // The cross-reference table: "xref", then sections of "first count" and 20-byte entries.
    const qsizetype startXref = pdf.lastIndexOf("startxref");
    if (startXref < 0)
        return pdf;
    bool ok = false;
    const qsizetype xref =
        pdf.mid(startXref + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || xref <= 0 || xref >= startXref || !pdf.mid(xref).startsWith("xref"))
        return pdf;
    const qsizetype trailer = pdf.indexOf("trailer", xref);
    if (trailer < 0)
        return pdf;
    const QList<QByteArray> lines = pdf.mid(xref, trailer - xref).split('\n');
    QMap<int, qsizetype> offsets; // object number -> offset, objects in use
    QMap<int, QByteArray> generations;
    QList<std::pair<int, int>> sections;
    // Starts at 1 to skip the "xref" line. Each section header must hold two non-negative numbers,
    // with all of its entries before the trailer; blank lines between sections are skipped.
    for (int i = 1; i < lines.size();) {
        const QList<QByteArray> head = lines.at(i).simplified().split(' ');
        if (lines.at(i).trimmed().isEmpty()) {
            ++i;
            continue;
        }
        if (head.size() != 2)
            return pdf;
        const int first = head.at(0).toInt(&ok);
        const int count = ok ? head.at(1).toInt(&ok) : 0;
        if (!ok || first < 0 || count < 0 || i + count >= lines.size())
            return pdf;
        sections << std::pair{first, count};
        for (int k = 0; k < count; ++k) {
            const QList<QByteArray> entry = lines.value(i + 1 + k).simplified().split(' ');
            if (entry.size() != 3)
                return pdf;
            // Only in-use entries get an offset. Free entries keep just their generation so the
            // table can be written back in the same shape.
            if (entry.at(2) == "n")
                offsets.insert(first + k, entry.at(0).toLongLong());
            generations.insert(first + k, entry.at(1));
        }
        i += 1 + count;
    }

    // Only references with generation 0 are collected, and each object is taken once however many
    // fonts point at it.
    static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode\\s+(\\d+)\\s+0\\s+R"));
    static const QRegularExpression lengthKey(QStringLiteral("/Length\\s+(\\d+)(\\s+\\d+\\s+R)?"));
    const QString latin = QString::fromLatin1(pdf);
    QList<int> maps;
    for (auto it = toUnicode.globalMatch(latin); it.hasNext();) {
        const int object = it.next().captured(1).toInt();
        if (!maps.contains(object))
            maps << object;
    }

    QList<Replacement> replacements;
    for (int object : std::as_const(maps)) {
        const qsizetype at = offsets.value(object, -1);
        if (at < 0)
            continue;
        const qsizetype stream = pdf.indexOf("stream", at);
        const qsizetype objectEnd = pdf.indexOf("endobj", at);
        if (stream < 0 || objectEnd < stream)
            continue;
        const QString dictionary = latin.mid(at, stream - at);
        if (dictionary.contains(QLatin1String("/Filter")))
            continue; // a compressed map: not as Qt writes one
        const QRegularExpressionMatch length = lengthKey.match(dictionary);
        // The Length must be a direct number. An indirect one would require rewriting the other
        // object as well, so such maps are skipped.
        if (!length.hasMatch() || length.capturedLength(2) > 0)
            continue;
        // The data begins after "stream" and its line end, which may be CRLF or LF.
        qsizetype dataStart = stream + 6;
        if (pdf.at(dataStart) == '\r')
            ++dataStart;
        if (pdf.at(dataStart) == '\n')
            ++dataStart;
        const qsizetype dataLength = length.captured(1).toLongLong();
        if (dataStart + dataLength > objectEnd)
            continue;
        const QByteArray mended = mendedMap(pdf.mid(dataStart, dataLength));
        if (mended.isEmpty())
            continue;
        // Each map gets two edits: the digits of its Length value, then the stream data. Both lie
        // inside the same object, with Length first.
        replacements << Replacement{at + length.capturedStart(1), length.capturedLength(1),
                                    QByteArray::number(mended.size())};
        replacements << Replacement{dataStart, dataLength, mended};
    }
    if (replacements.isEmpty())
        return pdf;
    // Sorted by position so the copy below walks the file once from start to end.
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement &a, const Replacement &b) { return a.start < b.start; });

    QByteArray result;
    result.reserve(pdf.size() + 4096);
    qsizetype copied = 0;
    for (const Replacement &r : std::as_const(replacements)) {
        result += pdf.mid(copied, r.start - copied);
        result += r.bytes;
        copied = r.start + r.length;
    }
    // Everything from the old table onward is dropped here; the table is rebuilt and the trailer
    // is copied after it.
    result += pdf.mid(copied, xref - copied);
    // Shifts an old offset by the size change of every edit that starts before it. If a map object
    // at offset 1000 grows its stream by 120 bytes and its Length digits change from "500" to
    // "620", an object at 5000 moves to 5120.
    auto moved = [&replacements](qsizetype offset) {
        qsizetype shift = 0;
        for (const Replacement &r : replacements) {
            if (r.start < offset)
                shift += r.bytes.size() - r.length;
        }
        return offset + shift;
    };
    const qsizetype newXref = result.size();
    result += "xref\n";
    for (const auto &[first, count] : std::as_const(sections)) {
        result += QByteArray::number(first) + ' ' + QByteArray::number(count) + '\n';
        for (int k = 0; k < count; ++k) {
            const int object = first + k;
            const QByteArray generation = generations.value(object);
            if (offsets.contains(object)) {
                result += QByteArray::number(moved(offsets.value(object))).rightJustified(10, '0') +
                          ' ' + generation + " n \n";
            } else {
                result += "0000000000 " + generation + " f \n";
            }
        }
    }
    result += pdf.mid(trailer, startXref - trailer);
    // The trailer dictionary is copied as it was, and startxref now points at the new table.
    result += "startxref\n" + QByteArray::number(newXref) + "\n%%EOF\n";
    return result;
}

bool PdfTextRepair::repairFile(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法读取文件：%1").arg(fileName);
        return false;
    }
    const QByteArray pdf = file.readAll();
    file.close();
    const QByteArray mended = repaired(pdf);
    // An unchanged result is not written, so the file is left untouched.
    if (mended == pdf)
        return true;
    // Written over in place, so the file keeps the permissions it was created with.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(mended) != mended.size() || !file.flush()) {
        if (error)
            *error = QStringLiteral("无法写入文件：%1").arg(fileName);
        return false;
    }
    return true;
}
