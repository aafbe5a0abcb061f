#pragma once

#include <QString>

// The text of a PDF as a reader finds it for search and copy, read by pdftotext
// (poppler-utils); with keepLayout, lines as they stand on the page. A text naming the failure
// when the tool is missing or fails, so that a comparison shows why.
QString pdfText(const QString &file, bool keepLayout = false);
