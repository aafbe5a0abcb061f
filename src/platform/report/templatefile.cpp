/*
 * Converts report templates to and from a versioned JSON document, and reads and writes them as
 * files. Each part of a template has a writer (pageObject, bandObject, itemObject) and a reader
 * (pageOf, bandOf, itemOf). Writers round millimetres to hundredths and skip many values equal to
 * a default-constructed struct; readers fill absent keys from those same defaults. Readers throw
 * the local Invalid on the first malformed value, and fromJson catches it and turns it into a
 * TemplateError; read and write add file handling around fromJson and toJson.
 */
#include "templatefile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace {

// A malformed template: carries the reason up to fromJson.
struct Invalid {
    // Text for the user, placed unchanged in TemplateError::detail when fromJson catches the
    // exception.
    QString reason;
};

// Keeps two decimal places so the file shows 12.35 rather than float noise, e.g. 12.3456 becomes
// 1234.56, rounds to 1235, then back to 12.35.
double rounded(double mm)
{
    return std::round(mm * 100.0) / 100.0;
}

// One table drives both directions of the band-type mapping. A type with no row here is written as
// an empty string, and bandTypeOf rejects that on reading it back.
const struct {
    ReportBand::Type type;
    const char *name;
} BandTypes[] = {
    {ReportBand::Type::Title, "title"},
    {ReportBand::Type::PageHeader, "pageHeader"},
    {ReportBand::Type::MasterHeader, "masterHeader"},
    {ReportBand::Type::MasterData, "masterData"},
    {ReportBand::Type::DetailHeader, "detailHeader"},
    {ReportBand::Type::DetailData, "detailData"},
    {ReportBand::Type::DetailFooter, "detailFooter"},
    {ReportBand::Type::MasterFooter, "masterFooter"},
    {ReportBand::Type::Summary, "summary"},
    {ReportBand::Type::PageFooter, "pageFooter"},
};

// Same two-way mapping for item kinds, used by itemKindName and itemKindOf.
const struct {
    ReportItem::Kind kind;
    const char *name;
} ItemKinds[] = {
    {ReportItem::Kind::Text, "text"},   {ReportItem::Kind::Field, "field"},
    {ReportItem::Kind::Line, "line"},   {ReportItem::Kind::Frame, "frame"},
    {ReportItem::Kind::Image, "image"},
};

// Maps each border bit to its word; bordersName writes words in this row order and bordersOf ORs
// the bits back.
const struct {
    int border;
    const char *name;
} BorderNames[] = {
    {ReportItem::LeftBorder, "left"},
    {ReportItem::TopBorder, "top"},
    {ReportItem::RightBorder, "right"},
    {ReportItem::BottomBorder, "bottom"},
};

// Linear search of the table; an unlisted type yields an empty name.
QString bandTypeName(ReportBand::Type type)
{
    for (const auto &t : BandTypes) {
        if (t.type == type)
            return QLatin1String(t.name);
    }
    return {};
}

// Match is exact and case-sensitive; an absent "type" key reaches here as an empty string and
// throws.
ReportBand::Type bandTypeOf(const QString &name)
{
    for (const auto &t : BandTypes) {
        if (name == QLatin1String(t.name))
            return t.type;
    }
    throw Invalid{QStringLiteral("未知的栏类型“%1”").arg(name)};
}

QString itemKindName(ReportItem::Kind kind)
{
    for (const auto &k : ItemKinds) {
        if (k.kind == kind)
            return QLatin1String(k.name);
    }
    return {};
}

// An absent or unknown "kind" throws, so every loaded item has a listed kind.
ReportItem::Kind itemKindOf(const QString &name)
{
    for (const auto &k : ItemKinds) {
        if (name == QLatin1String(k.name))
            return k.kind;
    }
    throw Invalid{QStringLiteral("未知的项目类型“%1”").arg(name)};
}

// Opaque colours are written as #rrggbb; any other alpha uses #aarrggbb so transparency survives a
// round trip.
QString colourName(const QColor &colour)
{
    return colour.alpha() == 255 ? colour.name(QColor::HexRgb) : colour.name(QColor::HexArgb);
}

// Only an absent key takes the fallback. A present value that does not parse as a colour throws; a
// non-string value converts to an empty string and fails to parse.
QColor colourOf(const QJsonValue &value, const QColor &fallback)
{
    if (value.isUndefined())
        return fallback;
    const QColor colour = QColor::fromString(value.toString());
    if (!colour.isValid())
        throw Invalid{QStringLiteral("颜色“%1”无效").arg(value.toString())};
    return colour;
}

// Absent gives the fallback; a value that is not a JSON number (for example the string "12") or is
// not finite throws with the key's name.
double number(const QJsonObject &object, const char *key, double fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return fallback;
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        throw Invalid{QStringLiteral("“%1”不是数值").arg(QLatin1String(key))};
    return value.toDouble();
}

// Like number, but rejects negatives; zero is accepted.
double length(const QJsonObject &object, const char *key, double fallback)
{
    const double value = number(object, key, fallback);
    if (value < 0)
        throw Invalid{QStringLiteral("“%1”不能为负数").arg(QLatin1String(key))};
    return value;
}

// Always writes two words, horizontal then vertical, e.g. AlignRight|AlignVCenter gives "right
// middle". Flags are tested in a fixed order, so only the first matching flag of each axis is
// kept; left and top need no test because they start as the result.
QString alignmentName(Qt::Alignment alignment)
{
    QString h = QStringLiteral("left");
    if (alignment & Qt::AlignHCenter)
        h = QStringLiteral("center");
    else if (alignment & Qt::AlignRight)
        h = QStringLiteral("right");
    else if (alignment & Qt::AlignJustify)
        h = QStringLiteral("justify");
    QString v = QStringLiteral("top");
    if (alignment & Qt::AlignVCenter)
        v = QStringLiteral("middle");
    else if (alignment & Qt::AlignBottom)
        v = QStringLiteral("bottom");
    return h + QLatin1Char(' ') + v;
}

// Words may come in any order and a later word of the same axis replaces an earlier one, e.g.
// "bottom center" gives AlignHCenter|AlignBottom. An empty string gives left and top; any unknown
// word throws.
Qt::Alignment alignmentOf(const QString &text)
{
    Qt::Alignment h = Qt::AlignLeft;
    Qt::Alignment v = Qt::AlignTop;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        if (word == QLatin1String("left"))
            h = Qt::AlignLeft;
        else if (word == QLatin1String("center"))
            h = Qt::AlignHCenter;
        else if (word == QLatin1String("right"))
            h = Qt::AlignRight;
        else if (word == QLatin1String("justify"))
            h = Qt::AlignJustify;
        else if (word == QLatin1String("top"))
            v = Qt::AlignTop;
        else if (word == QLatin1String("middle"))
            v = Qt::AlignVCenter;
        else if (word == QLatin1String("bottom"))
            v = Qt::AlignBottom;
        else
            throw Invalid{QStringLiteral("未知的对齐方式“%1”").arg(word)};
    }
    return h | v;
}

// All four bits give "all"; otherwise the set bits become space-separated words, and no bits give
// an empty string.
QString bordersName(int borders)
{
    if (borders == ReportItem::AllBorders)
        return QStringLiteral("all");
    QStringList names;
    for (const auto &b : BorderNames) {
        if (borders & b.border)
            names << QLatin1String(b.name);
    }
    return names.join(QLatin1Char(' '));
}

// "all" is only recognised as the whole text, so "all left" throws. An absent key arrives as an
// empty string and gives NoBorder; repeated words are harmless because bits are ORed, e.g. "top
// left top" gives TopBorder|LeftBorder.
int bordersOf(const QString &text)
{
    if (text == QLatin1String("all"))
        return ReportItem::AllBorders;
    int borders = ReportItem::NoBorder;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        bool known = false;
        for (const auto &b : BorderNames) {
            if (word == QLatin1String(b.name)) {
                borders |= b.border;
                known = true;
            }
        }
        if (!known)
            throw Invalid{QStringLiteral("未知的边框“%1”").arg(word)};
    }
    return borders;
}

// Family and size are always written; bold, italic and underline only when true, so their absence
// reads back as false.
QJsonObject fontObject(const ReportFont &font)
{
    QJsonObject object;
    object.insert(QStringLiteral("family"), font.family);
    object.insert(QStringLiteral("size"), rounded(font.sizePt));
    if (font.bold)
        object.insert(QStringLiteral("bold"), true);
    if (font.italic)
        object.insert(QStringLiteral("italic"), true);
    if (font.underline)
        object.insert(QStringLiteral("underline"), true);
    return object;
}

// Starts from a default ReportFont, so an absent family or size keeps the default.
ReportFont fontOf(const QJsonObject &object)
{
    ReportFont font;
    font.family = object.value(QStringLiteral("family")).toString(font.family);
    font.sizePt = number(object, "size", font.sizePt);
    // The size must lie in (0, 400] points; this also applies when the size came from the default.
    if (font.sizePt <= 0 || font.sizePt > 400)
        throw Invalid{QStringLiteral("字号 %1 无效").arg(font.sizePt)};
    font.bold = object.value(QStringLiteral("bold")).toBool();
    font.italic = object.value(QStringLiteral("italic")).toBool();
    font.underline = object.value(QStringLiteral("underline")).toBool();
    return font;
}

// Which keys are written depends on the kind: text only for Text, data source only for Field, text
// styling only where isText() holds, line settings for every kind but Image, and image data only
// for Image. Most optional keys are written only when they differ from a default ReportItem, which
// itemOf uses as its fallback.
QJsonObject itemObject(const ReportItem &item)
{
    const ReportItem defaults;
    QJsonObject object;
    object.insert(QStringLiteral("kind"), itemKindName(item.kind));
    object.insert(QStringLiteral("name"), item.name);
    object.insert(QStringLiteral("x"), rounded(item.rectMm.x()));
    object.insert(QStringLiteral("y"), rounded(item.rectMm.y()));
    object.insert(QStringLiteral("width"), rounded(item.rectMm.width()));
    object.insert(QStringLiteral("height"), rounded(item.rectMm.height()));
    if (item.kind == ReportItem::Kind::Text)
        object.insert(QStringLiteral("text"), item.text);
    if (item.kind == ReportItem::Kind::Field) {
        object.insert(QStringLiteral("dataSet"), item.dataSet);
        object.insert(QStringLiteral("field"), item.field);
        if (!item.format.isEmpty())
            object.insert(QStringLiteral("format"), item.format);
    }
    // The font is written whole for text-like items, even when it equals the default.
    if (item.isText()) {
        object.insert(QStringLiteral("font"), fontObject(item.font));
        if (item.alignment != defaults.alignment)
            object.insert(QStringLiteral("align"), alignmentName(item.alignment));
        if (item.wordWrap != defaults.wordWrap)
            object.insert(QStringLiteral("wordWrap"), item.wordWrap);
        if (item.clip)
            object.insert(QStringLiteral("clip"), true);
        if (item.stretch)
            object.insert(QStringLiteral("stretch"), true);
        if (item.fit.shrink)
            object.insert(QStringLiteral("shrinkToFit"), true);
        if (item.fit.minSizePt > 0)
            object.insert(QStringLiteral("minFontSize"), rounded(item.fit.minSizePt));
        if (!item.fit.overflowText.isEmpty())
            object.insert(QStringLiteral("overflowText"), item.fit.overflowText);
        // The default entry end writes no key; itemOf reads an absent key as that default.
        if (item.fit.entryEnd == TextFit::EntryEnd::Cr)
            object.insert(QStringLiteral("entryEnd"), QStringLiteral("cr"));
        else if (item.fit.entryEnd == TextFit::EntryEnd::CrLf)
            object.insert(QStringLiteral("entryEnd"), QStringLiteral("crlf"));
        if (item.borders != ReportItem::NoBorder)
            object.insert(QStringLiteral("borders"), bordersName(item.borders));
        if (item.textColor != defaults.textColor)
            object.insert(QStringLiteral("textColor"), colourName(item.textColor));
    }
    if (item.kind != ReportItem::Kind::Image) {
        if (item.lineWidthMm != defaults.lineWidthMm)
            object.insert(QStringLiteral("lineWidth"), rounded(item.lineWidthMm));
        if (item.lineColor != defaults.lineColor)
            object.insert(QStringLiteral("lineColor"), colourName(item.lineColor));
    }
    // An invalid colour means no fill and writes no key; itemOf reads an absent key back as an
    // invalid colour.
    if (item.fillColor.isValid())
        object.insert(QStringLiteral("fillColor"), colourName(item.fillColor));
    // Image bytes are stored as base64 in a Latin-1 string.
    if (item.kind == ReportItem::Kind::Image) {
        object.insert(QStringLiteral("image"), QString::fromLatin1(item.imageData.toBase64()));
        if (item.keepAspect != defaults.keepAspect)
            object.insert(QStringLiteral("keepAspect"), item.keepAspect);
    }
    return object;
}

// Reads every key whatever the kind, so keys for other kinds are taken if present; each absent key
// keeps the value of a default ReportItem. The first malformed value throws and ends loading of
// the whole template.
ReportItem itemOf(const QJsonObject &object)
{
    ReportItem item;
    item.kind = itemKindOf(object.value(QStringLiteral("kind")).toString());
    item.name = object.value(QStringLiteral("name")).toString();
    // x and y may be negative; width and height may not.
    item.rectMm = QRectF(number(object, "x", 0), number(object, "y", 0), length(object, "width", 0),
                         length(object, "height", 0));
    item.text = object.value(QStringLiteral("text")).toString();
    item.dataSet = object.value(QStringLiteral("dataSet")).toString();
    item.field = object.value(QStringLiteral("field")).toString();
    item.format = object.value(QStringLiteral("format")).toString();
    // A Field item must name both its data set and its field; the item's name goes into the
    // message.
    if (item.kind == ReportItem::Kind::Field && (item.dataSet.isEmpty() || item.field.isEmpty()))
        throw Invalid{QStringLiteral("字段项目“%1”没有数据集或字段").arg(item.name)};
    // The font is only replaced when the key exists, so fontOf is never run on an empty object.
    if (object.contains(QStringLiteral("font")))
        item.font = fontOf(object.value(QStringLiteral("font")).toObject());
    if (object.contains(QStringLiteral("align")))
        item.alignment = alignmentOf(object.value(QStringLiteral("align")).toString());
    item.wordWrap = object.value(QStringLiteral("wordWrap")).toBool(item.wordWrap);
    item.clip = object.value(QStringLiteral("clip")).toBool(item.clip);
    item.stretch = object.value(QStringLiteral("stretch")).toBool(item.stretch);
    item.fit.shrink = object.value(QStringLiteral("shrinkToFit")).toBool(item.fit.shrink);
    // Absent gives 0, which itemObject treats as unset and does not write.
    item.fit.minSizePt = length(object, "minFontSize", 0);
    item.fit.overflowText = object.value(QStringLiteral("overflowText")).toString();
    // Absent or empty keeps the default entry end; only "cr" and "crlf" are accepted otherwise.
    const QString entryEnd = object.value(QStringLiteral("entryEnd")).toString();
    if (entryEnd == QLatin1String("cr"))
        item.fit.entryEnd = TextFit::EntryEnd::Cr;
    else if (entryEnd == QLatin1String("crlf"))
        item.fit.entryEnd = TextFit::EntryEnd::CrLf;
    else if (!entryEnd.isEmpty())
        throw Invalid{QStringLiteral("项目“%1”的条目结束符“%2”无效").arg(item.name, entryEnd)};
    item.borders = bordersOf(object.value(QStringLiteral("borders")).toString());
    item.lineWidthMm = length(object, "lineWidth", item.lineWidthMm);
    item.textColor = colourOf(object.value(QStringLiteral("textColor")), item.textColor);
    item.lineColor = colourOf(object.value(QStringLiteral("lineColor")), item.lineColor);
    item.fillColor = colourOf(object.value(QStringLiteral("fillColor")), QColor());
    // Strict decoding: any character outside base64 makes the decode fail, which throws rather
    // than loading partial bytes.
    if (item.kind == ReportItem::Kind::Image) {
        const auto decoded = QByteArray::fromBase64Encoding(
            object.value(QStringLiteral("image")).toString().toLatin1(),
            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw Invalid{QStringLiteral("图片项目“%1”的图片数据无效").arg(item.name)};
        item.imageData = *decoded;
    }
    item.keepAspect = object.value(QStringLiteral("keepAspect")).toBool(item.keepAspect);
    return item;
}

// Items are written in band order; masterFields is stored as one string joined with ';'.
QJsonObject bandObject(const ReportBand &band)
{
    QJsonObject object;
    object.insert(QStringLiteral("type"), bandTypeName(band.type));
    object.insert(QStringLiteral("name"), band.name);
    object.insert(QStringLiteral("height"), rounded(band.heightMm));
    if (!band.dataSet.isEmpty())
        object.insert(QStringLiteral("dataSet"), band.dataSet);
    if (!band.masterFields.isEmpty())
        object.insert(QStringLiteral("masterFields"), band.masterFields.join(QLatin1Char(';')));
    if (band.newPageAfter)
        object.insert(QStringLiteral("newPageAfter"), true);
    if (band.keepTogether)
        object.insert(QStringLiteral("keepTogether"), true);
    if (band.stretch)
        object.insert(QStringLiteral("stretch"), true);
    if (band.repeatOnNewPage)
        object.insert(QStringLiteral("repeatOnNewPage"), true);
    QJsonArray items;
    for (const ReportItem &item : band.items)
        items.append(itemObject(item));
    object.insert(QStringLiteral("items"), items);
    return object;
}

// masterFields is split on ';', empty parts dropped and each part trimmed, e.g. "id; code;" gives
// ["id", "code"]. An absent "items" key gives an empty band; a non-object entry throws.
ReportBand bandOf(const QJsonObject &object)
{
    ReportBand band;
    band.type = bandTypeOf(object.value(QStringLiteral("type")).toString());
    band.name = object.value(QStringLiteral("name")).toString();
    band.heightMm = length(object, "height", band.heightMm);
    band.dataSet = object.value(QStringLiteral("dataSet")).toString();
    band.masterFields = object.value(QStringLiteral("masterFields"))
                            .toString()
                            .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString &field : band.masterFields)
        field = field.trimmed();
    band.newPageAfter = object.value(QStringLiteral("newPageAfter")).toBool();
    band.keepTogether = object.value(QStringLiteral("keepTogether")).toBool();
    band.stretch = object.value(QStringLiteral("stretch")).toBool();
    band.repeatOnNewPage = object.value(QStringLiteral("repeatOnNewPage")).toBool();
    const QJsonArray items = object.value(QStringLiteral("items")).toArray();
    for (const QJsonValue &item : items) {
        if (!item.isObject())
            throw Invalid{QStringLiteral("栏“%1”的项目格式不正确").arg(band.name)};
        band.items << itemOf(item.toObject());
    }
    return band;
}

// Paper, size, orientation, margins and offset are always written; the background only when there
// is one, and its opacity only when it differs from the default.
QJsonObject pageObject(const PageSetup &page)
{
    const PageSetup defaults;
    QJsonObject object;
    object.insert(QStringLiteral("paper"), page.paper);
    object.insert(QStringLiteral("width"), rounded(page.widthMm));
    object.insert(QStringLiteral("height"), rounded(page.heightMm));
    object.insert(QStringLiteral("orientation"),
                  page.orientation == PageSetup::Orientation::Landscape
                      ? QStringLiteral("landscape")
                      : QStringLiteral("portrait"));
    QJsonObject margins;
    margins.insert(QStringLiteral("left"), rounded(page.marginsMm.left()));
    margins.insert(QStringLiteral("top"), rounded(page.marginsMm.top()));
    margins.insert(QStringLiteral("right"), rounded(page.marginsMm.right()));
    margins.insert(QStringLiteral("bottom"), rounded(page.marginsMm.bottom()));
    object.insert(QStringLiteral("margins"), margins);
    QJsonObject offset;
    offset.insert(QStringLiteral("x"), rounded(page.offsetMm.x()));
    offset.insert(QStringLiteral("y"), rounded(page.offsetMm.y()));
    object.insert(QStringLiteral("offset"), offset);
    if (!page.backgroundImage.isEmpty()) {
        object.insert(QStringLiteral("background"),
                      QString::fromLatin1(page.backgroundImage.toBase64()));
    }
    if (page.backgroundOpacity != defaults.backgroundOpacity)
        object.insert(QStringLiteral("backgroundOpacity"), rounded(page.backgroundOpacity));
    return object;
}

// Width and height must each be at least 1 mm. An absent orientation is read as portrait, and any
// other unknown word throws.
PageSetup pageOf(const QJsonObject &object)
{
    PageSetup page;
    page.paper = object.value(QStringLiteral("paper")).toString(page.paper);
    page.widthMm = length(object, "width", page.widthMm);
    page.heightMm = length(object, "height", page.heightMm);
    if (page.widthMm < 1 || page.heightMm < 1)
        throw Invalid{
            QStringLiteral("纸张大小 %1 × %2 毫米无效").arg(page.widthMm).arg(page.heightMm)};
    const QString orientation = object.value(QStringLiteral("orientation")).toString();
    if (orientation == QLatin1String("landscape"))
        page.orientation = PageSetup::Orientation::Landscape;
    else if (orientation.isEmpty() || orientation == QLatin1String("portrait"))
        page.orientation = PageSetup::Orientation::Portrait;
    else
        throw Invalid{QStringLiteral("未知的纸张方向“%1”").arg(orientation)};
    // An absent "margins" object becomes an empty object, so all four margins default to 0; they
    // must not be negative.
    const QJsonObject margins = object.value(QStringLiteral("margins")).toObject();
    page.marginsMm = QMarginsF(length(margins, "left", 0), length(margins, "top", 0),
                               length(margins, "right", 0), length(margins, "bottom", 0));
    const QJsonObject offset = object.value(QStringLiteral("offset")).toObject();
    // The offset may be negative, so number is used instead of length.
    page.offsetMm = QPointF(number(offset, "x", 0), number(offset, "y", 0));
    if (object.contains(QStringLiteral("background"))) {
        const auto decoded = QByteArray::fromBase64Encoding(
            object.value(QStringLiteral("background")).toString().toLatin1(),
            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw Invalid{QStringLiteral("背景图片数据无效")};
        page.backgroundImage = *decoded;
    }
    page.backgroundOpacity = number(object, "backgroundOpacity", page.backgroundOpacity);
    return page;
}

// Each band type may occur at most once, and any detail band needs a MasterData band, e.g.
// [masterData, detailData] passes while [detailHeader] alone throws. Duplicates are checked first,
// so the first repeated type is the one reported.
void checkBands(const QList<ReportBand> &bands)
{
    QList<ReportBand::Type> seen;
    for (const ReportBand &band : bands) {
        if (seen.contains(band.type)) {
            throw Invalid{
                QStringLiteral("“%1”栏只能有一个").arg(ReportBand::typeCaption(band.type))};
        }
        seen << band.type;
    }
    const bool detailPart = seen.contains(ReportBand::Type::DetailData) ||
                            seen.contains(ReportBand::Type::DetailHeader) ||
                            seen.contains(ReportBand::Type::DetailFooter);
    if (detailPart && !seen.contains(ReportBand::Type::MasterData))
        throw Invalid{QStringLiteral("明细栏需要主项数据栏")};
}

} // namespace

// Builds the user message from code, path and detail; the last return covers a code value outside
// the enumerators.
QString TemplateError::text() const
{
    switch (code) {
    case Code::None:
        return {};
    case Code::Missing:
        return QStringLiteral("报表模板没有找到！\n%1").arg(path);
    case Code::Unreadable:
        return QStringLiteral("报表模板无法读取：%1\n%2").arg(path, detail);
    case Code::NotOurFormat:
        return QStringLiteral("不是本程序的报表模板：%1").arg(path);
    case Code::NewerVersion:
        return QStringLiteral("报表模板是较新版本的程序保存的（%1），本程序无法打开：%2")
            .arg(detail, path);
    case Code::Invalid:
        return QStringLiteral("报表模板有错误（%1）：%2").arg(detail, path);
    case Code::WriteFailed:
        return QStringLiteral("报表模板无法保存：%1\n%2").arg(path, detail);
    }
    return {};
}

// The root holds the format tag, the version, an optional title, the page and the bands in list
// order, written as indented JSON.
QByteArray TemplateFile::toJson(const ReportTemplate &layout)
{
    QJsonObject root;
    root.insert(QStringLiteral("format"), QLatin1String(FormatTag));
    root.insert(QStringLiteral("version"), Version);
    if (!layout.title.isEmpty())
        root.insert(QStringLiteral("title"), layout.title);
    root.insert(QStringLiteral("page"), pageObject(layout.page));
    QJsonArray bands;
    for (const ReportBand &band : layout.bands)
        bands.append(bandObject(band));
    root.insert(QStringLiteral("bands"), bands);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Checks run in order: parse error, non-object root or wrong format tag gives NotOurFormat; a
// version above Version gives NewerVersion; anything thrown while reading gives Invalid. *result
// is assigned only after every check passes, so a failure leaves it unchanged. On success *error
// becomes a default TemplateError.
bool TemplateFile::fromJson(const QByteArray &json, ReportTemplate *result, TemplateError *error)
{
    TemplateError failure;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Taken before the check; for a document that is not an object it is empty and the isObject
    // test rejects it.
    const QJsonObject root = document.object();
    if (parseError.error != QJsonParseError::NoError || !document.isObject() ||
        root.value(QStringLiteral("format")).toString() != QLatin1String(FormatTag)) {
        failure.code = TemplateError::Code::NotOurFormat;
        if (error)
            *error = failure;
        return false;
    }
    // An absent or non-numeric version reads as 0, which passes the newer-version test and is then
    // rejected inside the try as Invalid.
    const int version = root.value(QStringLiteral("version")).toInt(0);
    if (version > Version) {
        failure.code = TemplateError::Code::NewerVersion;
        failure.detail = QStringLiteral("版本 %1").arg(version);
        if (error)
            *error = failure;
        return false;
    }
    try {
        if (version < 1)
            throw Invalid{QStringLiteral("没有版本号")};
        ReportTemplate layout;
        layout.title = root.value(QStringLiteral("title")).toString();
        layout.page = pageOf(root.value(QStringLiteral("page")).toObject());
        const QJsonArray bands = root.value(QStringLiteral("bands")).toArray();
        for (const QJsonValue &band : bands) {
            if (!band.isObject())
                throw Invalid{QStringLiteral("栏的格式不正确")};
            layout.bands << bandOf(band.toObject());
        }
        checkBands(layout.bands);
        // Sorting after checkBands makes the order in the file irrelevant: loaded templates hold
        // their bands in Type enum order.
        std::stable_sort(layout.bands.begin(), layout.bands.end(),
                         [](const ReportBand &a, const ReportBand &b) { return a.type < b.type; });
        if (result)
            *result = layout;
    } catch (const Invalid &invalid) {
        failure.code = TemplateError::Code::Invalid;
        failure.detail = invalid.reason;
        if (error)
            *error = failure;
        return false;
    }
    if (error)
        *error = failure;
    return true;
}

// A path that is not a regular file, a directory included, counts as Missing; an open failure
// gives Unreadable with the system's message; anything else is judged by fromJson.
bool TemplateFile::read(const QString &path, ReportTemplate *result, TemplateError *error)
{
    TemplateError failure;
    failure.path = path;
    QFile file(path);
    if (!QFileInfo(path).isFile()) {
        failure.code = TemplateError::Code::Missing;
    } else if (!file.open(QIODevice::ReadOnly)) {
        failure.code = TemplateError::Code::Unreadable;
        failure.detail = file.errorString();
    } else if (fromJson(file.readAll(), result, &failure)) {
        if (error)
            *error = {};
        return true;
    }
    // fromJson replaces the whole TemplateError and so clears the path set above; it is put back
    // here.
    failure.path = path;
    if (error)
        *error = failure;
    return false;
}

bool TemplateFile::write(const QString &path, const ReportTemplate &layout, TemplateError *error)
{
    // Written whole or not at all, so a failed save never leaves half a template behind.
    QSaveFile file(path);
    // Short-circuits: write runs only after a successful open, and commit only after a write that
    // did not return -1; if commit is never reached the QSaveFile discards its temporary file.
    if (file.open(QIODevice::WriteOnly) && file.write(toJson(layout)) >= 0 && file.commit()) {
        if (error)
            *error = {};
        return true;
    }
    // Every failing step reports WriteFailed, with the QSaveFile's error text as the detail.
    if (error) {
        error->code = TemplateError::Code::WriteFailed;
        error->path = path;
        error->detail = file.errorString();
    }
    return false;
}
