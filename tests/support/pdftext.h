#pragma once

#include <QList>
#include <QRectF>
#include <QString>

// The text of a PDF as a reader finds it for search and copy, read by pdftotext
// (poppler-utils); with keepLayout, lines as they stand on the page. A text naming the failure
// when the tool is missing or fails, so that a comparison shows why.
QString pdfText(const QString &file, bool keepLayout = false);

// A word as pdftotext finds it on a page: its text and its box in points from the page's
// top-left corner.
struct PdfWord {
    int page = 0;
    QString text;
    QRectF rectPt;
};

// Every word of a PDF with its box (pdftotext -bbox); empty when the tool is missing or fails.
QList<PdfWord> pdfWords(const QString &file);
