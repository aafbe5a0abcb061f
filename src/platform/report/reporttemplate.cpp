/*
 * Gives the report template types their behaviour: page size after orientation, the printable area
 * and known paper sizes for PageSetup, an item's text as the designer shows it, and the names of
 * band types. On ReportTemplate it finds a band by type, finds where a new band belongs in page
 * order, collects dataset names and finds an unused item name. Name comparisons here ignore case.
 */
#include "reporttemplate.h"

#include <QSet>

QSizeF PageSetup::pageSizeMm() const
{
    // A landscape page swaps the named sizes, so A4 gives 297×210.
    if (orientation == Orientation::Landscape)
        return QSizeF(heightMm, widthMm);
    return QSizeF(widthMm, heightMm);
}

QRectF PageSetup::printableRectMm() const
{
    const QSizeF size = pageSizeMm();
    // For example, A4 portrait with 10 mm margins gives x 10, y 10, width 190 and height 277.
    return QRectF(QPointF(0, 0), size).marginsRemoved(marginsMm);
}

QSizeF PageSetup::paperSizeMm(const QString &paper)
{
    // Paper names match without regard to case, so "letter" also works. "Custom" and any unknown
    // name give an empty size.
    const QString name = paper.toUpper();
    if (name == QLatin1String("A3"))
        return QSizeF(297, 420);
    if (name == QLatin1String("A4"))
        return QSizeF(210, 297);
    if (name == QLatin1String("A5"))
        return QSizeF(148, 210);
    if (name == QLatin1String("B5"))
        return QSizeF(176, 250);
    if (name == QLatin1String("LETTER"))
        return QSizeF(215.9, 279.4);
    return QSizeF();
}

QStringList PageSetup::paperNames()
{
    return {QStringLiteral("A3"), QStringLiteral("A4"),     QStringLiteral("A5"),
            QStringLiteral("B5"), QStringLiteral("Letter"), QStringLiteral("Custom")};
}

QString ReportItem::designText() const
{
    // For example, dataSet "orders", field "date" and format "yyyy-MM-dd" give
    // "[orders.date|yyyy-MM-dd]". Without a format, the "|" part is left out.
    if (kind == Kind::Field) {
        QString text = QLatin1Char('[') + dataSet + QLatin1Char('.') + field;
        if (!format.isEmpty())
            text += QLatin1Char('|') + format;
        return text + QLatin1Char(']');
    }
    return text;
}

QString ReportBand::typeCaption(Type type)
{
    switch (type) {
    case Type::Title:
        return QStringLiteral("报表标题");
    case Type::PageHeader:
        return QStringLiteral("页眉");
    case Type::MasterHeader:
        return QStringLiteral("主项表头");
    case Type::MasterData:
        return QStringLiteral("主项数据");
    case Type::DetailHeader:
        return QStringLiteral("明细表头");
    case Type::DetailData:
        return QStringLiteral("明细数据");
    case Type::DetailFooter:
        return QStringLiteral("明细合计");
    case Type::MasterFooter:
        return QStringLiteral("主项合计");
    case Type::Summary:
        return QStringLiteral("报表合计");
    case Type::PageFooter:
        return QStringLiteral("页脚");
    }
    // A value outside the enum gets an empty caption.
    return {};
}

const ReportBand *ReportTemplate::band(ReportBand::Type type) const
{
    // Returns the first band of the type, or nullptr when there is none.
    for (const ReportBand &b : bands) {
        if (b.type == type)
            return &b;
    }
    return nullptr;
}

ReportBand *ReportTemplate::band(ReportBand::Type type)
{
    for (ReportBand &b : bands) {
        if (b.type == type)
            return &b;
    }
    return nullptr;
}

int ReportTemplate::insertionIndex(ReportBand::Type type) const
{
    int index = 0;
    // This depends on bands already being in enum order. A new band goes after every band of the
    // same or an earlier type; for example, MasterHeader goes in at index 2 in Title, PageHeader,
    // MasterData.
    while (index < bands.size() && bands.at(index).type <= type)
        ++index;
    return index;
}

QStringList ReportTemplate::dataSetNames() const
{
    QStringList names;
    auto add = [&names](const QString &name) {
        // Empty names are skipped, and the first spelling of a name is kept. Bands' datasets come
        // before their items' datasets, in template order.
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
            names << name;
    };
    for (const ReportBand &b : bands) {
        add(b.dataSet);
        for (const ReportItem &item : b.items)
            add(item.dataSet);
    }
    return names;
}

QString ReportTemplate::uniqueItemName(const QString &stem) const
{
    QSet<QString> used;
    for (const ReportBand &b : bands) {
        for (const ReportItem &item : b.items)
            used.insert(item.name.toLower());
    }
    // The loop always ends, since only a finite set of names is taken. For example, stem "Text"
    // with "text1" and "Text2" already used gives "Text3".
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n);
        if (!used.contains(name.toLower()))
            return name;
    }
}
