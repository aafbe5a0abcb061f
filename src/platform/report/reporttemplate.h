#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// A font as a template stores it: sizes in points, so that a layout keeps its size on every
// device.
struct ReportFont {
    QString family = QStringLiteral("宋体");
    double sizePt = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const ReportFont &) const = default;
};

// What a text does when it does not fit its item. Without shrinking, lines wrap (or not) and
// what overflows is drawn outside the item or cut by its clip. With shrinking, a text that may
// not wrap shrinks until its widest line fits, down to minSizePt; past that, an item that grows
// downwards wraps it at that size and grows, and a fixed item shrinks it further, so that a
// value is never cut. Lines too many for the height shrink down to minSizePt; past that, only
// whole lines that fit are shown, and a last line gives the count of lines left out:
// overflowText with the count in place of "%1", or the engine's own. A first line too long to
// fit whole is shown as far as it fits, ending in "……", so that the box never shows the count
// alone.
//
// An entry is what the count counts. By default every line break ends one; a text whose entries
// hold breaks of their own (an item's attributes ending in a lone CR, with the buyer's
// message in them on several lines) names the break that ends an entry. Where its entries do not
// fit as they stand, the breaks inside an entry give way to blanks before any entry is left out.
struct TextFit {
    enum class EntryEnd {
        AnyBreak, // CRLF, a lone CR or LF
        Cr,       // a lone CR
        CrLf,
    };

    bool shrink = false;
    double minSizePt = 0; // 0: the engine's legible minimum
    QString overflowText;
    EntryEnd entryEnd = EntryEnd::AnyBreak;

    bool operator==(const TextFit &) const = default;
};

// Paper, margins and the print offset of a template. Lengths in millimetres.
struct PageSetup {
    enum class Orientation { Portrait, Landscape };

    QString paper = QStringLiteral("A4"); // a known paper name, or "Custom"
    double widthMm = 210;                 // the paper as it is named, before orientation
    double heightMm = 297;
    Orientation orientation = Orientation::Portrait;
    QMarginsF marginsMm{10, 10, 10, 10};
    // Moves everything printed, to line up with a pre-printed form in a given printer.
    QPointF offsetMm;
    // A picture of the pre-printed form, shown under the layout in the designer only.
    QByteArray backgroundImage;
    double backgroundOpacity = 0.5;

    // The page as printed: width and height after orientation.
    QSizeF pageSizeMm() const;
    // The part of the page inside the margins, in page millimetres.
    QRectF printableRectMm() const;

    // Known paper sizes (portrait): A3, A4, A5, B5 and Letter; an empty size for others.
    static QSizeF paperSizeMm(const QString &paper);
    static QStringList paperNames();

    bool operator==(const PageSetup &) const = default;
};

// One thing drawn in a band: a text, a field, a line, a frame or a picture. The rectangle is in
// millimetres from the band's top-left corner; a line runs from the top-left to the
// bottom-right corner of its rectangle (horizontal with no height, vertical with no width).
struct ReportItem {
    enum class Kind { Text, Field, Line, Frame, Image };
    enum Border {
        NoBorder = 0,
        LeftBorder = 1,
        TopBorder = 2,
        RightBorder = 4,
        BottomBorder = 8,
        AllBorders = 15
    };

    Kind kind = Kind::Text;
    QString name;
    QRectF rectMm;

    // Text: shown as written, expressions in square brackets replaced ("[qkdst_s.sfrxm]").
    QString text;
    // Field: a column of a report dataset, with an optional format ("yyyy-MM-dd", "0.00", "qty").
    QString dataSet;
    QString field;
    QString format;

    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    bool clip = false;
    bool stretch = false; // grows downwards to show all its lines
    TextFit fit;
    int borders = NoBorder;

    double lineWidthMm = 0.2;
    QColor textColor = Qt::black;
    QColor lineColor = Qt::black;
    QColor fillColor; // invalid: no fill

    QByteArray imageData; // PNG or JPEG bytes
    bool keepAspect = true;

    bool isText() const { return kind == Kind::Text || kind == Kind::Field; }
    // The text as the designer shows it: a field as its bracket expression.
    QString designText() const;

    bool operator==(const ReportItem &) const = default;
};

// A horizontal strip of the page that the report prints once, once a page, or once a record.
struct ReportBand {
    // In the order the bands stand on a page.
    enum class Type {
        Title,
        PageHeader,
        MasterHeader,
        MasterData,
        DetailHeader,
        DetailData,
        DetailFooter,
        MasterFooter,
        Summary,
        PageFooter,
    };

    Type type = Type::MasterData;
    QString name;
    double heightMm = 10;
    // Data bands: the report dataset whose rows the band prints.
    QString dataSet;
    // Detail band: fields whose values tie a detail row to its master row ("tbyhm;rq"). Left
    // empty when the detail dataset already follows its master.
    QStringList masterFields;
    bool newPageAfter = false;    // master band: each record starts on a new page
    bool keepTogether = false;    // master band: a record with its details is not split
    bool stretch = false;         // grows to hold stretched items, over pages if need be
    bool repeatOnNewPage = false; // headers: printed again at the top of every continued page
    QList<ReportItem> items;

    bool isDataBand() const { return type == Type::MasterData || type == Type::DetailData; }
    static QString typeCaption(Type type);

    bool operator==(const ReportBand &) const = default;
};

// A report layout: page set-up and bands with their items.
struct ReportTemplate {
    QString title;
    PageSetup page;
    QList<ReportBand> bands;

    // The band of a type, or nullptr; a template holds at most one band of each type.
    const ReportBand *band(ReportBand::Type type) const;
    ReportBand *band(ReportBand::Type type);
    // Index in bands where a band of the type belongs, keeping the page order.
    int insertionIndex(ReportBand::Type type) const;
    // Every report dataset the template names.
    QStringList dataSetNames() const;
    // A name for a new item that no item of the template has yet ("Text3").
    QString uniqueItemName(const QString &stem) const;

    bool operator==(const ReportTemplate &) const = default;
};
