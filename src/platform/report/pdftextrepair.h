#pragma once

#include <QByteArray>
#include <QString>

// Mends the text a PDF from Qt's PDF writer gives back on search and copy. The writer maps each
// glyph of an embedded font back to the first character that the font draws with it; the Noto
// CJK faces draw many common characters with the glyph of a Kangxi radical or of a radical
// supplement, which comes first, so "人" came back as "⼈" and "门" as "⻔". Each font's
// glyph-to-text map is rewritten to the character Chinese text uses.
class PdfTextRepair {
public:
    // The PDF with its glyph-to-text maps mended. A PDF with nothing to mend, or not laid out
    // as Qt writes one (a cross-reference table, unfiltered maps), comes back unchanged.
    static QByteArray repaired(const QByteArray &pdf);
    // Mends a PDF file in place, keeping its permissions. False with an error text when the
    // file cannot be read or written.
    static bool repairFile(const QString &fileName, QString *error = nullptr);
    // The character a glyph shared by several characters is read back as.
    static char32_t preferredReading(char32_t codePoint);
};
