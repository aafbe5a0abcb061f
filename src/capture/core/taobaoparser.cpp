/*
 * Turns the text of the Taobao orders-awaiting-shipment page into parsed orders. ReadPageText
 * accepts the browser's text only when it holds the order-number label, and CutOrderBlocks cuts
 * that text into one block per order. ParseOrderBlock hands a block with two or more item lines to
 * a multi-item parser. Otherwise it reads the head line and the goods-name line, then passes every
 * line through the label rules of taobaorules. The numeric accessors and DealDate turn the cut
 * texts into the values a row stores, with 0 or today when a text cannot be read.
 */
#include "taobaoparser.h"

#include <charconv>
#include <cmath>
#include <optional>

#include <QRegularExpression>
#include <QTime>

#include "clock.h"
#include "gbktext.h"
#include "rounding.h"
#include "taobaorules.h"

namespace {

// A number as the row stores it: C-locale text, 0 when the text is not a number. Prices and
// quantities are plain digits with an optional fraction, read here without QString::toDouble.
double numberValue(const QString &text)
{
    const QStringView trimmed = QStringView(text).trimmed();
    char digits[32];
    qsizetype length = 0;
    bool plain = !trimmed.isEmpty() && trimmed.size() <= qsizetype(sizeof digits);
    bool point = false;
    for (qsizetype i = 0; plain && i < trimmed.size(); ++i) {
        const char16_t c = trimmed.at(i).unicode();
        if (c == u'.' && !point && i > 0 && i + 1 < trimmed.size())
            point = true;
        else if (c < u'0' || c > u'9')
            plain = false;
        // The character is copied even when it ends the walk; digits is then not read, since plain
        // is false.
        digits[length++] = char(c);
    }
    if (plain) {
        double value = 0;
        const auto result = std::from_chars(digits, digits + length, value);
        if (result.ec == std::errc() && result.ptr == digits + length)
            return value;
    }
    // Anything the fast path did not read: 0 when it is not a number or not finite, e.g. "abc" or
    // "inf".
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

} // namespace

PageLayout LayoutForBrowserVersion(double ieVersion)
{
    // Version 6 or lower, e.g. 6.0, reads the old layout; 6.5 and above read the new one.
    return ieVersion <= 6 ? PageLayout::OldBrowser : PageLayout::NewBrowser;
}

QString PaidAwaitingShipment()
{
    return QStringLiteral("买家已付款，等待卖家发货");
}

double ParsedOrder::unitPriceValue() const
{
    // Rounded to four decimals; lineAmount multiplies by this rounded value rather than by the raw
    // text.
    return RoundTo(4, numberValue(unitPrice));
}

double ParsedOrder::quantityValue() const
{
    return numberValue(quantity);
}

double ParsedOrder::lineAmount() const
{
    // For example quantity "3" and price "1.25" give 3.75, and a quantity that is not a number
    // gives 0.
    return RoundTo(4, quantityValue() * unitPriceValue());
}

QString ParsedOrder::rowCourier() const
{
    return courier == QStringLiteral("未选物流公司") ? buyerChoice : courier;
}

std::optional<QByteArray> ReadPageText(const QString &browserText)
{
    // Both an empty text and a text without the order-number label give nullopt.
    if (browserText.isEmpty())
        return std::nullopt;
    QByteArray text = Gbk::encode(browserText);
    if (!Gbk::contains(text, TaobaoLabels::get().orderNumber))
        return std::nullopt;
    return text;
}

QString ReadShopName(const QByteArray &pageText)
{
    const TaobaoLabels &l = TaobaoLabels::get();
    const QByteArray first = Gbk::line(Gbk::lines(pageText), 0);
    // Gbk::pos gives 1-based byte positions, 0 when absent. The greeting is six GBK bytes, so the
    // name starts at p1 + 6. In "您好，abc！退出" p1 is 1 and p2 is 10, so the copy is 3 bytes, "abc". A
    // logout marker before the greeting's end also gives an empty name.
    const int p1 = Gbk::pos(first, l.greeting);
    const int p2 = Gbk::pos(first, l.logout);
    if (p1 == 0 || p2 == 0 || p2 < p1 + 6)
        return QLatin1String("");
    return Gbk::decode(Gbk::copy(first, p1 + 6, p2 - p1 - 6));
}

QList<QByteArray> CutOrderBlocks(const QByteArray &pageText)
{
    // Fewer than three pieces means that no order follows the search form.
    const QList<QByteArray> pieces = SplitText(pageText, TaobaoLabels::get().orderNumber, 10);
    // Piece 0 is the page head, piece 1 the search form's label.
    if (pieces.size() < 3)
        return {};
    return pieces.mid(2);
}

int CountItemLines(const QByteArray &block)
{
    const TaobaoLabels &l = TaobaoLabels::get();
    int count = 0;
    for (const QByteArray &line : Gbk::lines(block)) {
        if (Gbk::contains(line, l.times) && !Gbk::contains(line, l.notCounted))
            ++count;
    }
    return count;
}

MultiItemParser MultiItemParserFor(int itemLines, PageLayout layout)
{
    // E.g. 1 line gives None; 2 lines give Gwc in the old layout and Maigwc2 in the new; 3 or more
    // in the new layout give Maild.
    if (itemLines < 2)
        return MultiItemParser::None;
    if (layout == PageLayout::OldBrowser)
        return MultiItemParser::Gwc;
    return itemLines == 2 ? MultiItemParser::Maigwc2 : MultiItemParser::Maild;
}

OrderBlock ParseOrderBlock(const QByteArray &block, const ParseOptions &options)
{
    OrderBlock result;
    result.itemLines = CountItemLines(block);
    result.handOver = MultiItemParserFor(result.itemLines, options.layout);
    // A handed-over block keeps order at its default; only itemLines and handOver are filled.
    if (result.handOver != MultiItemParser::None)
        return result;

    const QList<QByteArray> lines = Gbk::lines(block);
    RawOrder raw;
    ParseHeadLine(Gbk::line(lines, 0), raw);
    raw.goodsName = Gbk::trim(Gbk::line(lines, 1));
    // Only layout and the short-status flag come from the options; the rule set's other fields
    // keep their defaults.
    RuleSet rules;
    rules.layout = options.layout;
    rules.shortStatusWords = options.shortStatusWords;
    for (const QByteArray &line : lines)
        ApplyItemRules(line, raw, rules);
    result.order = ToParsedOrder(raw);
    return result;
}

namespace {

int twoDigits(QStringView text, qsizetype at)
{
    // -1 when either character is not a digit; the caller checks the length before any call.
    const char16_t tens = text.at(at).unicode(), ones = text.at(at + 1).unicode();
    if (tens < u'0' || tens > u'9' || ones < u'0' || ones > u'9')
        return -1;
    return (tens - u'0') * 10 + (ones - u'0');
}

// The page's own form "yyyy-MM-dd HH:mm" (or with seconds), read without the expression below.
std::optional<QDate> pageDealDate(QStringView text)
{
    // Length 16 is "yyyy-MM-dd HH:mm" and 19 adds ":ss"; each separator is checked at its fixed
    // place.
    if ((text.size() != 16 && text.size() != 19) || text.at(4) != u'-' || text.at(7) != u'-' ||
        text.at(10) != u' ' || text.at(13) != u':' || (text.size() == 19 && text.at(16) != u':'))
        return std::nullopt;
    const int century = twoDigits(text, 0), year = twoDigits(text, 2);
    const int month = twoDigits(text, 5), day = twoDigits(text, 8);
    const int hour = twoDigits(text, 11), minute = twoDigits(text, 14);
    const int second = text.size() == 19 ? twoDigits(text, 17) : 0;
    if (century < 0 || year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    // The year is read as two pairs of digits, e.g. "12" and "34" give 12 × 100 + 34 = 1234.
    const QDate date(century * 100 + year, month, day);
    if (!date.isValid() || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    return date;
}

} // namespace

QDate DealDate(const QString &dealTime)
{
    if (const std::optional<QDate> date = pageDealDate(dealTime))
        return *date;
    // The program's formats "yyyy-MM-dd" and "H:mm:ss", read leniently: the page gives the
    // deal time to the minute.
    static const QRegularExpression format(QStringLiteral(
        "^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"));
    // Fields may have one or two digits and surrounding blanks, and the time part is optional; a
    // missing seconds group reads as 0.
    const QRegularExpressionMatch match = format.match(dealTime);
    if (match.hasMatch()) {
        const QDate day(match.captured(1).toInt(), match.captured(2).toInt(),
                        match.captured(3).toInt());
        // A time that matches the pattern but is out of range, such as 25:00, makes the whole text
        // unreadable.
        const bool timeOk = match.captured(4).isEmpty() ||
                            QTime::isValid(match.captured(4).toInt(), match.captured(5).toInt(),
                                           match.captured(6).toInt());
        if (day.isValid() && timeOk)
            return day;
    }
    // An unreadable text falls back to today's date from Clock.
    return Clock::today();
}
