#include "reporttext.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

struct FontEntry {
    QFont font;
    double ascent = 0;  // units
    double descent = 0; // units
};

void installSubstitutions()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Templates name the fonts of a Chinese Windows desktop; fontconfig would otherwise pick a
    // Latin face and leave the Chinese glyphs to a per-character fallback.
    const QStringList families = QFontDatabase::families();
    auto install = [&families](const QStringList &names, const QString &substitute) {
        if (!families.contains(substitute))
            return;
        for (const QString &name : names) {
            if (!families.contains(name))
                QFont::insertSubstitution(name, substitute);
        }
    };
    install({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("新宋体"),
             QStringLiteral("NSimSun"), QStringLiteral("仿宋"), QStringLiteral("仿宋_GB2312"),
             QStringLiteral("FangSong"), QStringLiteral("楷体"), QStringLiteral("楷体_GB2312"),
             QStringLiteral("KaiTi")},
            QStringLiteral("Noto Serif CJK SC"));
    install({QStringLiteral("黑体"), QStringLiteral("SimHei"), QStringLiteral("微软雅黑"),
             QStringLiteral("Microsoft YaHei"), QStringLiteral("幼圆")},
            QStringLiteral("Noto Sans CJK SC"));
}

// The families a template's font is drawn with. Qt's PDF writer maps a glyph back to text
// through the font's character map only, so glyphs the shaper substitutes (the Noto CJK
// faces give digits after Latin letters other glyphs) come out of the PDF as nothing. A Latin
// face first draws digits and Latin letters with glyphs that map back plainly; its digits are
// as narrow as those of the Windows faces the templates were laid out with.
QStringList familiesOf(const QString &family)
{
    const QString face = QFont::substitute(family);
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(face);
    if (!systems.contains(QFontDatabase::SimplifiedChinese) &&
        !systems.contains(QFontDatabase::TraditionalChinese) &&
        !systems.contains(QFontDatabase::Japanese))
        return {family};
    const bool serif = face.contains(QLatin1String("Serif"), Qt::CaseInsensitive) ||
                       face.contains(QLatin1String("Song"), Qt::CaseInsensitive) ||
                       face.contains(QLatin1String("Ming"), Qt::CaseInsensitive);
    if (serif)
        return {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif"), face};
    return {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"), face};
}

const FontEntry &entry(const ReportFont &font)
{
    static QHash<QString, FontEntry> cache;
    const QString key = font.family + QLatin1Char('\x1f') + QString::number(font.sizePt) +
                        QLatin1Char(font.bold ? 'b' : '-') + QLatin1Char(font.italic ? 'i' : '-') +
                        QLatin1Char(font.underline ? 'u' : '-');
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    installSubstitutions();
    FontEntry e;
    e.font.setFamilies(familiesOf(font.family));
    e.font.setPixelSize(
        std::max(1, int(std::lround(font.sizePt * 25.4 / 72.0 * ReportText::UnitsPerMm))));
    e.font.setBold(font.bold);
    e.font.setItalic(font.italic);
    e.font.setUnderline(font.underline);
    e.font.setHintingPreference(QFont::PreferNoHinting);
    e.font.setStyleStrategy(QFont::PreferOutline);
    const QFontMetricsF metrics(e.font);
    e.ascent = metrics.ascent();
    e.descent = metrics.descent();
    return *cache.insert(key, e);
}

double emMm(const ReportFont &font)
{
    return font.sizePt * 25.4 / 72.0;
}

// A line shortened until it holds the cut mark at its end and still fits the width.
QString cutLine(QString line, const ReportFont &font, double widthMm)
{
    const QString mark = QStringLiteral("……");
    if (widthMm > 0) {
        while (!line.isEmpty() && ReportText::textWidthMm(line + mark, font) > widthMm + 1e-6)
            line.chop(line.size() > 1 && line.back().isLowSurrogate() ? 2 : 1);
    }
    return line + mark;
}

// The entries of a text, each with LF for the breaks it holds itself.
QStringList entriesOf(const QString &text, TextFit::EntryEnd end)
{
    if (end == TextFit::EntryEnd::AnyBreak)
        return ReportText::normalizeBreaks(text).split(QLatin1Char('\n'));
    QStringList entries;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('\r'))
            continue;
        const bool crlf = i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n');
        if (crlf != (end == TextFit::EntryEnd::CrLf)) {
            if (crlf)
                ++i;
            continue;
        }
        entries << ReportText::normalizeBreaks(text.mid(start, i - start));
        if (crlf)
            ++i;
        start = i + 1;
    }
    entries << ReportText::normalizeBreaks(text.mid(start));
    return entries;
}

} // namespace

QString ReportText::normalizeBreaks(const QString &text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

QFont ReportText::qfont(const ReportFont &font)
{
    return entry(font).font;
}

QStringList ReportText::layoutLines(const QString &text, const ReportFont &font, double widthMm,
                                    bool wrap)
{
    const QStringList paragraphs = normalizeBreaks(text).split(QLatin1Char('\n'));
    if (!wrap || widthMm <= 0)
        return paragraphs;
    const FontEntry &e = entry(font);
    const double width = widthMm * UnitsPerMm;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QStringList lines;
    for (const QString &paragraph : paragraphs) {
        if (paragraph.isEmpty()) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, e.font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            QString part = paragraph.mid(line.textStart(), line.textLength());
            while (part.size() > 1 && part.back().isSpace())
                part.chop(1);
            lines << part;
        }
        layout.endLayout();
    }
    return lines;
}

double ReportText::lineHeightMm(const ReportFont &font)
{
    return emMm(font) * LineFactor;
}

double ReportText::baselineMm(const ReportFont &font)
{
    const FontEntry &e = entry(font);
    // Centre the font's own ascent and descent in the line box.
    const double ascent = e.ascent / UnitsPerMm;
    const double descent = e.descent / UnitsPerMm;
    return (lineHeightMm(font) - (ascent + descent)) / 2 + ascent;
}

double ReportText::textWidthMm(const QString &line, const ReportFont &font)
{
    return QFontMetricsF(entry(font).font).horizontalAdvance(line) / UnitsPerMm;
}

QRectF ReportText::contentRect(const QRectF &itemRect)
{
    const double padding = std::min(PaddingMm, itemRect.width() / 4);
    return itemRect.adjusted(padding, 0, -padding, 0);
}

double ReportText::neededHeightMm(int lineCount, const ReportFont &font)
{
    return lineCount * lineHeightMm(font);
}

double ReportText::grownHeightMm(int lineCount, const ReportFont &drawn, const ReportFont &design,
                                 double designHeightMm)
{
    // The room the design leaves beside the whole lines it holds: a cell of one line keeps its
    // margins above and below when it grows.
    const double designLine = lineHeightMm(design);
    double spare = 0;
    if (designLine > 0 && designHeightMm >= designLine) {
        const double whole = std::floor(designHeightMm / designLine + 1e-6);
        spare = std::max(0.0, designHeightMm - whole * designLine);
    }
    return neededHeightMm(lineCount, drawn) + spare;
}

ReportText::Fitted ReportText::fitLines(const QString &text, const ReportFont &font,
                                        const QSizeF &areaMm, bool wrap, const TextFit &fit,
                                        bool growsDown)
{
    Fitted result;
    result.sizePt = font.sizePt;
    if (!fit.shrink) {
        result.lines = layoutLines(text, font, areaMm.width(), wrap);
        return result;
    }
    QStringList entries = entriesOf(text, fit.entryEnd);
    // Breaks at the end of a text hold no line worth room.
    while (entries.size() > 1 && entries.back().isEmpty())
        entries.removeLast();
    QStringList paragraphs = entries.join(QLatin1Char('\n')).split(QLatin1Char('\n'));
    while (paragraphs.size() > 1 && paragraphs.back().isEmpty())
        paragraphs.removeLast();
    ReportFont sized = font;
    const double width = areaMm.width();
    const double height = areaMm.height();
    const double floorPt =
        std::min(font.sizePt, fit.minSizePt > 0 ? fit.minSizePt : LegibleMinimumPt);
    auto fits = [height](qsizetype count, const ReportFont &f) {
        return neededHeightMm(int(count), f) <= height + 1e-6;
    };

    // A line that may not wrap shrinks until it fits, but not below the floor: widths follow
    // the size closely, and the few steps after the first make up for rounding.
    if (!wrap && width > 0) {
        auto widest = [&paragraphs](const ReportFont &f) {
            double most = 0;
            for (const QString &paragraph : std::as_const(paragraphs))
                most = std::max(most, textWidthMm(paragraph, f));
            return most;
        };
        auto shrinkTo = [&](double lowest) {
            for (double most = widest(sized); most > width && sized.sizePt > lowest;
                 most = widest(sized)) {
                const double scaled = std::floor(sized.sizePt * width / most * 10) / 10;
                sized.sizePt = std::max(lowest, std::min(scaled, sized.sizePt - 0.1));
            }
        };
        shrinkTo(floorPt);
        if (widest(sized) > width) {
            // Still too wide at the smallest legible size: an item that grows takes the value
            // on more lines; a fixed box has no room for them and keeps it whole, smaller.
            if (growsDown) {
                result.lines = layoutLines(paragraphs.join(QLatin1Char('\n')), sized, width, true);
                result.sizePt = sized.sizePt;
                return result;
            }
            shrinkTo(SmallestPt);
        }
    }

    QStringList lines = layoutLines(paragraphs.join(QLatin1Char('\n')), sized, width, wrap);
    if (growsDown || height <= 0 || fits(lines.size(), sized)) {
        result.lines = lines;
        result.sizePt = sized.sizePt;
        return result;
    }

    // Smaller, down to the floor, until the lines fit the height.
    const ReportFont widthFitted = sized;
    auto shrinkToHeight = [&](const QString &whole) {
        ReportFont f = widthFitted;
        lines = layoutLines(whole, f, width, wrap);
        const double heightFloorPt = std::min(f.sizePt, floorPt);
        while (!fits(lines.size(), f) && f.sizePt > heightFloorPt) {
            f.sizePt = std::max(heightFloorPt, f.sizePt - 0.5);
            lines = layoutLines(whole, f, width, wrap);
        }
        return f;
    };
    sized = shrinkToHeight(paragraphs.join(QLatin1Char('\n')));
    if (!fits(lines.size(), sized)) {
        // Entries whose own breaks take the room: the breaks give way to blanks, so that the
        // lines run the box's width and no entry is left out for the sake of its short lines.
        const bool ownBreaks = std::any_of(entries.cbegin(), entries.cend(), [](const QString &e) {
            return e.contains(QLatin1Char('\n'));
        });
        if (ownBreaks) {
            for (QString &entry : entries)
                entry.replace(QLatin1Char('\n'), QLatin1Char(' '));
            sized = shrinkToHeight(entries.join(QLatin1Char('\n')));
        }
    }
    result.sizePt = sized.sizePt;
    if (fits(lines.size(), sized)) {
        result.lines = lines;
        return result;
    }

    // Still too many: whole entries that fit, and a last line that says how many are not
    // shown. An entry is one item of the text (a line of goods, an item's attributes), so none
    // is shown in part and none is lost without a word.
    const int capacity = int(std::floor(height / lineHeightMm(sized) + 1e-6));
    QList<QStringList> laidOut;
    for (const QString &entry : std::as_const(entries))
        laidOut << layoutLines(entry, sized, width, wrap);
    QList<int> before{0}; // lines of the entries before each index
    for (const QStringList &part : std::as_const(laidOut))
        before << before.back() + int(part.size());
    auto leftOutFrom = [&entries](int from) {
        int count = 0;
        for (int i = from; i < entries.size(); ++i)
            count += entries.at(i).trimmed().isEmpty() ? 0 : 1;
        return count;
    };
    const QString overflow =
        fit.overflowText.isEmpty() ? QStringLiteral("……另有 %1 行") : fit.overflowText;
    auto noteFor = [&](int kept) {
        const int leftOut = leftOutFrom(kept);
        if (leftOut == 0)
            return QStringList();
        const QString note =
            overflow.contains(QLatin1String("%1")) ? overflow.arg(leftOut) : overflow;
        return layoutLines(note, sized, width, wrap);
    };
    int kept = int(entries.size());
    QStringList note = noteFor(kept);
    while (kept > 0 && before.at(kept) + note.size() > capacity) {
        --kept;
        note = noteFor(kept);
    }
    if (kept == 0) {
        // Not even the first entry fits whole. A box that showed only the count would hide
        // everything, so the first entry is shown as far as it fits, cut visibly.
        const QStringList rest = noteFor(1);
        const int room = capacity - int(rest.size());
        if (room >= 1 && !laidOut.isEmpty()) {
            QStringList part = laidOut.first().mid(0, room);
            part.last() = cutLine(part.last(), sized, width);
            result.lines << part << rest;
            result.leftOut = leftOutFrom(1);
            return result;
        }
    }
    for (int i = 0; i < kept; ++i)
        result.lines << laidOut.at(i);
    result.leftOut = leftOutFrom(kept);
    result.lines << note.mid(0, std::max(0, capacity - int(result.lines.size())));
    return result;
}
