#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QStringList>

#include "preparedreport.h"

// The floor of writing prepared pages to PDF: Qt's own PDF writer and painter, with nothing of
// the report engine between.
namespace BarePdf {

// The pages drawn again by a bare QPdfWriter and QPainter: each text's laid-out lines in its
// font and place, each line and frame, one PDF page per prepared page.
inline void write(const QString &path, const PreparedReport &report)
{
    QPdfWriter pdf(path);
    pdf.setResolution(300);
    const double dotsPerMm = 300 / 25.4;
    QPainter painter;
    bool first = true;
    // One font object per look, as any writer of many pages keeps them.
    QHash<QString, QFont> fonts;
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
                const QString key = item.font.family + QString::number(item.font.sizePt) +
                                    QLatin1Char(item.font.bold ? 'b' : 'n');
                auto font = fonts.find(key);
                if (font == fonts.end()) {
                    QFont made(item.font.family);
                    made.setPointSizeF(item.font.sizePt);
                    made.setBold(item.font.bold);
                    font = fonts.insert(key, made);
                }
                painter.setFont(*font);
                // The lines are laid out already: each is drawn as it stands.
                const QStringList lines =
                    item.lines.isEmpty() ? QStringList{item.text} : item.lines;
                const double height = painter.fontMetrics().height();
                double y = box.top() + painter.fontMetrics().ascent();
                for (const QString &line : lines) {
                    painter.drawText(QPointF(box.left(), y), line);
                    y += height;
                }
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
