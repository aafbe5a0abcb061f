#include "reporttext.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>
#include <QTextOption>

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
    e.font = QFont(font.family);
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
