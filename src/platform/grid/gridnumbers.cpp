/*
 * Helpers for showing numbers whole: which field kinds count as numbers, and a font shrunk until a
 * text fits a width.
 */
#include "gridnumbers.h"

#include <QFontMetrics>

namespace GridNumbers {

bool isNumberKind(FieldKind kind)
{
    return kind == FieldKind::Currency || kind == FieldKind::Double || kind == FieldKind::Integer ||
           kind == FieldKind::Counter;
}

QFont fitted(const QFont &font, const QString &text, int width)
{
    const int advance = QFontMetrics(font).horizontalAdvance(text);
    // Text that already fits, or has no width at all, keeps the font.
    if (advance <= width || advance <= 0)
        return font;
    // Text does not scale quite in step with the font size: shrink again until it fits.
    qreal factor = qreal(qMax(1, width)) / advance;
    QFont small = font;
    for (int tries = 0; tries < 8; ++tries) {
        small = font;
        // Fonts set in pixels scale their pixel size instead.
        if (font.pointSizeF() > 0)
            small.setPointSizeF(qMax(1.0, font.pointSizeF() * factor));
        else
            small.setPixelSize(qMax(1, int(font.pixelSize() * factor)));
        if (QFontMetrics(small).horizontalAdvance(text) <= width)
            break;
        factor *= 0.92;
    }
    return small;
}

} // namespace GridNumbers
