#pragma once

#include <functional>

#include <QImage>
#include <QList>
#include <QString>

#include "preparedreport.h"

class QPainter;
class QPagedPaintDevice;

// Paints prepared pages. Preview, printer, PDF and images all paint through here, so what the
// preview shows is what prints.
class ReportRenderer {
public:
    struct Options {
        // Items painted with a highlight (found text in the preview).
        QList<int> highlighted;
        // Texts whose page count is not known yet show this instead.
        QString unknownPageCount = QStringLiteral("?");
    };

    // Paints a page with its top-left corner at the painter's origin, at the given number of
    // device pixels per millimetre. Does not paint the paper.
    static void paintPage(QPainter *painter, const PreparedPage &page, double pixelsPerMm,
                          const Options &options);
    static void paintPage(QPainter *painter, const PreparedPage &page, double pixelsPerMm);
    // Paints one item; the painter's unit is a hundredth of a millimetre.
    static void paintItem(QPainter *painter, const PreparedItem &item, bool highlighted = false,
                          const QString &unknownPageCount = QStringLiteral("?"));

    // A page as a picture on white paper.
    static QImage pageImage(const PreparedPage &page, double dotsPerInch);

    // Paints pages (all when none are given) onto a paged device, each page at its own size
    // with nothing left out at the edges. False when the device cannot be painted on.
    static bool paintPages(QPagedPaintDevice *device, const PreparedReport &report,
                           const QList<int> &pages, int copies = 1, bool collate = true,
                           const std::function<void(int page)> &painted = {});
    static bool writePdf(const PreparedReport &report, const QString &fileName,
                         QString *error = nullptr);
};
