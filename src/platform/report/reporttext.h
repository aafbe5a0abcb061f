#pragma once

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include "reporttemplate.h"

// Text measurement shared by the preparer, the renderer and the designer, so that every device
// breaks and places lines alike. Text is measured in hundredths of a millimetre with unhinted
// fonts, which makes widths independent of the screen or printer resolution.
class ReportText {
public:
    // Drawing units per millimetre: painters draw text scaled to this unit.
    static constexpr double UnitsPerMm = 100.0;
    // Room between a text and the edge of its item.
    static constexpr double PaddingMm = 0.5;
    // Height of a line as a multiple of the font size, the same for every font so that a
    // layout made with one family keeps its lines with another.
    static constexpr double LineFactor = 1.2;
    // The smallest size a text shrinks to for want of height, unless its item says otherwise.
    static constexpr double LegibleMinimumPt = 6;
    // Below this a line is not shrunk further, whatever its width.
    static constexpr double SmallestPt = 1;

    // CRLF, a lone CR and LF all end a line; the result holds LF only.
    static QString normalizeBreaks(const QString &text);

    // The font in drawing units. Windows family names without an installed font are mapped
    // to the Noto CJK faces. A Chinese face comes after a Latin one, which draws the digits
    // and Latin letters: the PDF writer cannot give the CJK face's Latin glyphs back as text.
    static QFont qfont(const ReportFont &font);

    // Lines of a text in an area of the given width: at every break, and, with wrap, where
    // a line would be wider than the area.
    static QStringList layoutLines(const QString &text, const ReportFont &font, double widthMm,
                                   bool wrap);

    // Lines of a text as its item shows them, and the size they are drawn at.
    struct Fitted {
        QStringList lines;
        double sizePt = 0;
        int leftOut = 0; // entries not shown at all
    };
    // Lays a text out in an area by the item's fit. With growsDown the height is no limit.
    // Without shrinking this is layoutLines at the font's own size. Where the lines are too
    // many even at the smallest size, the breaks inside the entries give way to blanks; where
    // they are still too many, whole entries that fit are shown and then the count of the
    // rest; when not even the first entry fits, as much of it as fits, cut with "……".
    static Fitted fitLines(const QString &text, const ReportFont &font, const QSizeF &areaMm,
                           bool wrap, const TextFit &fit, bool growsDown);

    static double lineHeightMm(const ReportFont &font);
    // From a line's top to its baseline.
    static double baselineMm(const ReportFont &font);
    static double textWidthMm(const QString &line, const ReportFont &font);
    // The area inside the padding of an item's rectangle.
    static QRectF contentRect(const QRectF &itemRect);
    // The height an item needs to show all of its lines.
    static double neededHeightMm(int lineCount, const ReportFont &font);
    // The height a growing item takes for its lines: what its lines need, and the margin its
    // design left around them (design font and height).
    static double grownHeightMm(int lineCount, const ReportFont &drawn, const ReportFont &design,
                                double designHeightMm);
};
