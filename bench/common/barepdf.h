#pragma once

#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include "preparedreport.h"

// The floor of writing prepared pages to PDF: Qt's own PDF writer and painter, with nothing of
// the report engine between.
namespace BarePdf {

// The pages drawn again by a bare QPdfWriter and QPainter: each text in its font and box,
// each line and frame, one PDF page per prepared page.
inline void write(const QString &path, const PreparedReport &report)
{
    QPdfWriter pdf(path);
    pdf.setResolution(300);
    const double dotsPerMm = 300 / 25.4;
    QPainter painter;
    bool first = true;
    for (const PreparedPage &page : report.pages) {
        pdf.setPageSize(QPageSize(page.sizeMm, QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF());
        if (first) {
            painter.begin(&pdf);
            first = false;
        } else {
            pdf.newPage();
        }
        for (const PreparedItem &item : page.items) {
            const QRectF box(item.rectMm.x() * dotsPerMm, item.rectMm.y() * dotsPerMm,
                             item.rectMm.width() * dotsPerMm, item.rectMm.height() * dotsPerMm);
            if (item.kind == PreparedItem::Kind::Text) {
                QFont font(item.font.family);
                font.setPointSizeF(item.font.sizePt);
                font.setBold(item.font.bold);
                painter.setFont(font);
                painter.drawText(box, int(item.alignment) | Qt::TextWordWrap, item.text);
            } else if (item.kind != PreparedItem::Kind::Image) {
                painter.drawRect(box);
            } else {
                painter.drawImage(box, item.image);
            }
        }
    }
    if (!first)
        painter.end();
}

} // namespace BarePdf
