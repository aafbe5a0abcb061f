/*
 * Turns template items into drawable items and looks up and searches the prepared pages.
 * fromTemplate copies a template item's kind, place and look; text, lines and image are filled in
 * later by whoever lays the page out. PreparedPage's lookups scan its items in drawing order. find
 * walks the pages once round from a given spot, wrapping past the last page.
 */
#include "preparedreport.h"

#include <algorithm>

PreparedItem PreparedItem::fromTemplate(const ReportItem &item)
{
    PreparedItem p;
    // Field items become Text: on a prepared page a field is just the text resolved from it.
    switch (item.kind) {
    case ReportItem::Kind::Text:
    case ReportItem::Kind::Field:
        p.kind = Kind::Text;
        break;
    case ReportItem::Kind::Line:
        p.kind = Kind::Line;
        break;
    case ReportItem::Kind::Frame:
        p.kind = Kind::Frame;
        break;
    case ReportItem::Kind::Image:
        p.kind = Kind::Image;
        break;
    }
    p.name = item.name;
    p.rectMm = item.rectMm;
    p.font = item.font;
    p.designSizePt = item.font.sizePt;
    p.fit = item.fit;
    p.stretch = item.stretch;
    p.alignment = item.alignment;
    p.wordWrap = item.wordWrap;
    p.clip = item.clip;
    p.borders = item.borders;
    p.lineWidthMm = item.lineWidthMm;
    p.textColor = item.textColor;
    p.lineColor = item.lineColor;
    p.fillColor = item.fillColor;
    p.keepAspect = item.keepAspect;
    return p;
}

QStringList PreparedPage::texts() const
{
    QStringList result;
    for (const PreparedItem &item : items) {
        if (item.kind == PreparedItem::Kind::Text)
            result << item.text;
    }
    return result;
}

// Matches items of any kind, not only text items. The pointer points into items, so it goes stale
// once that list is changed.
const PreparedItem *PreparedPage::item(const QString &name) const
{
    for (const PreparedItem &i : items) {
        if (i.name == name)
            return &i;
    }
    return nullptr;
}

QList<const PreparedItem *> PreparedPage::itemsNamed(const QString &name) const
{
    QList<const PreparedItem *> result;
    for (const PreparedItem &i : items) {
        if (i.name == name)
            result << &i;
    }
    return result;
}

bool PreparedReport::find(const QString &text, int *page, int *item, Qt::CaseSensitivity cs) const
{
    if (text.isEmpty() || pages.isEmpty())
        return false;
    // An out-of-range page is pulled into 0..pageCount()-1. An item of -1 starts the search at
    // that page's first item.
    int p = std::clamp(*page, 0, pageCount() - 1);
    int i = *item + 1;
    // One full round over the pages, ending where it began.
    for (int visited = 0; visited <= pageCount(); ++visited) {
        const QList<PreparedItem> &items = pages.at(p).items;
        for (; i < items.size(); ++i) {
            if (items.at(i).kind == PreparedItem::Kind::Text &&
                items.at(i).text.contains(text, cs)) {
                *page = p;
                *item = i;
                return true;
            }
        }
        // Wraps from the last page to page 0; every page after the first is searched from its
        // first item.
        p = (p + 1) % pageCount();
        i = 0;
    }
    return false;
}
