#pragma once

#include <QFont>
#include <QString>

#include "sqlvalue.h"

// A number in a grid is never cut: "888005…" reads as another number. Cells and footers that
// show one widen their column to it, and until then draw it in a font small enough to fit.
namespace GridNumbers {

// Amounts, other numbers and counters.
bool isNumberKind(FieldKind kind);

// `font` scaled down so that `text` takes at most `width` pixels; `font` itself when the text
// fits already.
QFont fitted(const QFont &font, const QString &text, int width);

} // namespace GridNumbers
