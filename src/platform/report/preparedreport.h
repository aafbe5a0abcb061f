#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include "reporttemplate.h"

// One thing drawn on a prepared page, in millimetres from the page's top-left corner with the
// print offset already applied. Tests read pages through these items.
struct PreparedItem {
    enum class Kind { Text, Line, Frame, Image };

    Kind kind = Kind::Text;
    QString name; // the template item it was made from
    QRectF rectMm;

    // Text: the resolved text with LF line breaks (a text whose fit names the break that ends
    // its entries keeps its own breaks), and its lines as laid out.
    QString text;
    QStringList lines;
    // The font as drawn: its size is the template's, or smaller where the text was shrunk to
    // fit.
    ReportFont font;
    double designSizePt = 0; // the template's size, which fitting starts from
    TextFit fit;
    bool stretch = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    bool clip = false;
    int borders = ReportItem::NoBorder;

    double lineWidthMm = 0.2;
    QColor textColor = Qt::black;
    QColor lineColor = Qt::black;
    QColor fillColor;

    QImage image;
    bool keepAspect = true;

    // An item with the kind, place and look of a template item; its text and picture are
    // left to the caller.
    static PreparedItem fromTemplate(const ReportItem &item);
};

struct PreparedPage {
    QSizeF sizeMm;
    QList<PreparedItem> items;

    // Texts of the page's text items, in drawing order.
    QStringList texts() const;
    // The first text item made from a template item, or nullptr.
    const PreparedItem *item(const QString &name) const;
    QList<const PreparedItem *> itemsNamed(const QString &name) const;
};

// The pages of a report as prepared for preview, printing and PDF.
struct PreparedReport {
    QList<PreparedPage> pages;

    int pageCount() const { return int(pages.size()); }

    // Where a text occurs, searching forwards from (page, item) exclusive; false when nowhere.
    bool find(const QString &text, int *page, int *item,
              Qt::CaseSensitivity cs = Qt::CaseInsensitive) const;
};
