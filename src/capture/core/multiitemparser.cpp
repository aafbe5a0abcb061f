/*
 * Splits a multi-item order block into one row per item. markSeparators puts "@@@" lines at the
 * item boundaries, the joined text is cut there, and each piece runs through the shared Taobao
 * item rules with one RawOrder reused across pieces. The first piece also gives the head line and
 * order number. The last row then supplies the order-level fields.
 */
#include "multiitemparser.h"

#include "gbktext.h"
#include "taobaorules.h"

namespace {

const QByteArray separator("@@@");

// Marks the item boundaries of the block with separator lines.
QList<QByteArray> markSeparators(QList<QByteArray> lines, MultiItemParser parser)
{
    const TaobaoLabels &l = TaobaoLabels::get();
    // The first item ends with the receiver line.
    if (parser != MultiItemParser::Gwc) {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (Gbk::contains(lines.at(i), l.receiver)) {
                lines.insert(i + 1, separator);
                break;
            }
        }
    }
    // Further items are separated by empty lines, up to the empty line before "发货".
    if (parser != MultiItemParser::Maigwc2) {
        // Each empty line becomes a separator until one that is followed by the ship line, which
        // stays. Consecutive empty lines give empty pieces, and so rows without an item.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!lines.at(i).isEmpty())
                continue;
            if (Gbk::trim(Gbk::line(lines, i + 1)) == l.shipLine)
                break;
            lines[i] = separator;
        }
    }
    return lines;
}

} // namespace

MultiItemOrder ParseMultiItemOrder(const QByteArray &block, MultiItemParser parser,
                                   bool shortStatusWords)
{
    MultiItemOrder result;
    // With no parser the result has no rows and every field stays empty.
    if (parser == MultiItemParser::None)
        return result;

    RuleSet rules;
    rules.layout = parser == MultiItemParser::Gwc ? PageLayout::OldBrowser : PageLayout::NewBrowser;
    rules.userCountInOldLayout = true;
    rules.shortStatusWords = shortStatusWords;

    const QList<QByteArray> pieces =
        SplitText(Gbk::joinLines(markSeparators(Gbk::lines(block), parser)), separator, 3);

    RawOrder order;
    QString orderNumber;
    for (qsizetype index = 0; index < pieces.size(); ++index) {
        const qsizetype k = index + 1;
        // order is declared once outside the loop, so whatever resetItem does not clear carries
        // into later pieces; the order number is kept apart from piece 1.
        order.resetItem();
        const QList<QByteArray> lines = Gbk::lines(Gbk::trim(pieces.at(index)));
        if (k == 1) {
            ParseHeadLine(Gbk::line(lines, 0), order);
            order.goodsName = Gbk::trim(Gbk::line(lines, 1));
            orderNumber = Gbk::decode(order.orderNumber);
        } else {
            order.goodsName = Gbk::trim(Gbk::line(lines, 0));
        }
        // The receiver fields come from the first piece only.
        rules.receiverParts = k == 1;
        for (const QByteArray &line : lines)
            ApplyItemRules(line, order, rules);

        // Rows are taken as they are parsed, each with the order values known by then.
        ParsedOrder row = ToParsedOrder(order);
        // For order number 123 and three pieces the rows are 123, 123_2 and 123_3.
        row.orderNumber =
            k == 1 ? orderNumber : orderNumber + QLatin1Char('_') + QString::number(k);
        result.rows.append(row);
    }

    if (!result.rows.isEmpty()) {
        const ParsedOrder &last = result.rows.constLast();
        MultiItemFields &f = result.fields;
        f.orderNumber = orderNumber;
        f.dealTime = last.dealTime;
        f.dealDate = last.dealDate;
        f.buyer = last.buyer;
        f.buyerChoice = last.buyerChoice;
        f.courier = last.courier;
        f.address = last.address;
        f.province = last.province;
        f.city = last.city;
        f.district = last.district;
        f.postcode = last.postcode;
        f.receiverName = last.receiverName;
        f.telephone = last.telephone;
        f.mobile = last.mobile;
    }
    return result;
}
