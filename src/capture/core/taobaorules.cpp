/*
 * Holds the fixed GBK labels of the Taobao page and the rules that fill a RawOrder from one line
 * of an order block. ApplyItemRules tests each line against the labels and cuts values at fixed
 * byte offsets after them. The receiver line goes on to applyReceiverLine, which takes the buyer,
 * the buyer message and, when receiverParts is set, the receiver text. CutReceiverText splits that
 * text into province, city, district, address, postcode, name and phones, and ToParsedOrder
 * decodes the GBK fields into a ParsedOrder. Gbk positions are 1-based byte offsets, 0 meaning not
 * found, and each Chinese character takes two bytes.
 */
#include "taobaorules.h"

#include <algorithm>

#include <QString>

#include "gbktext.h"

namespace {

QByteArray gbk(const QString &text)
{
    return Gbk::encode(text);
}

// Trim(Copy(line, start, rest of the line)): the value after a label that starts the line.
QByteArray restFrom(const QByteArray &line, int start)
{
    return Gbk::trim(Gbk::rest(line, start));
}

// Trim(Copy(line, start, count)).
QByteArray trimmedCopy(const QByteArray &line, int start, int count)
{
    return Gbk::trim(Gbk::copy(line, start, count));
}

void applyReceiverLine(const QByteArray &line, RawOrder &order, const RuleSet &rules)
{
    const TaobaoLabels &l = TaobaoLabels::get();
    QList<QByteArray> words;
    // The two short words are used only when the option is set and the layout is old; otherwise
    // the four full words are.
    if (rules.shortStatusWords && rules.layout == PageLayout::OldBrowser)
        words = {l.shortStatusWords[0], l.shortStatusWords[1]};
    else
        words = {l.statusWords[0], l.statusWords[1], l.statusWords[2], l.statusWords[3]};

    // The buyer ends at the first status word of the list that the line holds.
    for (const QByteArray &word : words) {
        // Words are tried in list order, and the first one the line holds ends the buyer, which is
        // cut from byte 11 up to it.
        if (const int s = Gbk::pos(line, word)) {
            order.buyer = trimmedCopy(line, 11, s - 11);
            break;
        }
    }
    if (rules.layout == PageLayout::NewBrowser) {
        // In the new layout the buyer message is the rest of the line after "买家留言：" and the blank
        // that follows it.
        if (const int p = Gbk::pos(line, l.buyerMessage))
            order.buyerMessage = Gbk::trim(Gbk::rest(line, p + 11));
    }
    // Without receiverParts the receiver text and all its parts keep the values they had.
    if (!rules.receiverParts)
        return;
    // The receiver text starts after the status word; the last word of the list found wins.
    const int b = Gbk::pos(line, l.buyerChoice);
    // No break here, so each word found overwrites the text; the cut starts 8 bytes (a
    // four-character word) after the word and ends before "买家选择：".
    for (const QByteArray &word : words) {
        if (const int s = Gbk::pos(line, word))
            order.receiverText = trimmedCopy(line, s + 8, b - s - 8);
    }
    CutReceiverText(order);
}

void cutRegion(RawOrder &order)
{
    const TaobaoLabels &l = TaobaoLabels::get();
    // Works on a copy: names are removed from r, while order.receiverText stays whole for
    // cutReceiverParts.
    QByteArray r = order.receiverText;

    // Province: the first test that matches decides.
    const auto removeName = [&r](const QByteArray &name) {
        // Removes every occurrence of the name, not only a leading one.
        r = Gbk::replaceAll(r, name, {});
    };
    const auto municipality = [&r, &order](const QByteArray &name) {
        if (!Gbk::contains(r, name))
            return false;
        order.province = name;
        // The name is found anywhere in r, but the cut drops the first four bytes, the length of a
        // two-character name, whatever they hold.
        r = Gbk::rest(r, 5);
        return true;
    };
    const auto region = [&r, &order, &removeName](const QByteArray &name) {
        if (!Gbk::contains(r, name))
            return false;
        order.province = name;
        removeName(name);
        return true;
    };
    const auto provinceMark = [&r, &order, &l, &removeName]() {
        const int p = Gbk::pos(r, l.province);
        if (!p)
            return false;
        // Copies bytes 1 to p + 1, up to and including the two-byte "省"; e.g. "浙江省杭州市..." has p 5
        // and gives "浙江省".
        order.province = Gbk::copy(r, 1, p + 1);
        removeName(order.province);
        return true;
    };
    // provinceMark runs first, so any "省" wins over the named municipalities and regions; the
    // tests stop at the first match, and when none matches the province is a single blank.
    if (!(provinceMark() || municipality(l.beijing) || municipality(l.tianjin) ||
          region(l.innerMongolia) || municipality(l.shanghai) || region(l.guangxi) ||
          municipality(l.chongqing) ||
          std::any_of(std::begin(l.regions), std::end(l.regions), region)))
        order.province = " ";

    // City.
    if (int p = Gbk::pos(r, l.city); p || (p = Gbk::pos(r, l.prefecture))) {
        order.city = Gbk::copy(r, 1, p + 1);
        removeName(order.city);
    } else if (const int q = Gbk::pos(r, l.area)) {
        // "地区" is four bytes, so copying q + 3 bytes ends the city with it.
        order.city = Gbk::copy(r, 1, q + 3);
        removeName(order.city);
    } else {
        order.city = " ";
    }

    // District.
    int p = Gbk::pos(r, l.county);
    if (!p)
        p = Gbk::pos(r, l.district);
    if (!p)
        p = Gbk::pos(r, l.city);
    order.district = p ? Gbk::copy(r, 1, p + 1) : l.noDistrict;
}

void cutReceiverParts(RawOrder &order)
{
    const TaobaoLabels &l = TaobaoLabels::get();
    const QList<QByteArray> pieces = SplitText(order.receiverText, l.comma, 2);
    const qsizetype n = pieces.size();
    // Fewer than two or more than seven pieces at the full-width comma leave all the parts as they
    // were.
    if (n < 2 || n > 7)
        return;
    QByteArray phones;
    // Up to four pieces are address, postcode, name and phones in that order. With two pieces the
    // name keeps its value, and with fewer than four the phones are empty, so the telephone
    // becomes empty and the mobile is cleared.
    if (n <= 4) {
        order.address = pieces.at(0);
        order.postcode = pieces.at(1);
        if (n >= 3)
            order.receiverName = pieces.at(2);
        if (n == 4)
            phones = pieces.at(3);
    } else {
        // The commas inside the address are dropped.
        QByteArray address;
        // With five to seven pieces the last three are postcode, name and phones, and pieces 0 to
        // n - 4 form the address; e.g. six pieces give an address made of pieces 0, 1 and 2.
        for (qsizetype i = 0; i <= n - 4; ++i)
            address += pieces.at(i);
        order.address = address;
        order.postcode = pieces.at(n - 3);
        order.receiverName = pieces.at(n - 2);
        phones = pieces.at(n - 1);
    }
    // The "&nbsp;" text is removed before the phones are split.
    phones = Gbk::trim(Gbk::replaceAll(phones, l.nbsp, {}));
    // The first blank divides telephone from mobile; the telephone copy includes that blank and is
    // then trimmed.
    if (const int p = Gbk::pos(phones, " ")) {
        order.telephone = trimmedCopy(phones, 1, p);
        order.mobile = Gbk::rest(phones, p + 1);
    } else {
        order.telephone = phones;
        order.mobile.clear();
    }
}

QString numberText(const QByteArray &value)
{
    // An empty price or quantity becomes "0", the same value resetItem gives them.
    return value.isEmpty() ? QStringLiteral("0") : Gbk::decode(value);
}

} // namespace

// Each label is encoded to GBK once here; notCounted and nbsp are plain ASCII and are kept as
// written.
TaobaoLabels::TaobaoLabels()
    : orderNumber(gbk(QStringLiteral("订单编号："))), created(gbk(QStringLiteral("创建时间："))),
      colour(gbk(QStringLiteral("颜色分类："))), heightAge(gbk(QStringLiteral("身高/年龄："))),
      laptopBagSize(gbk(QStringLiteral("笔记本包尺寸："))),
      heightStage(gbk(QStringLiteral("身高/阶段："))), ageRange(gbk(QStringLiteral("适用年龄："))),
      shoeSize(gbk(QStringLiteral("运动鞋尺码："))), size(gbk(QStringLiteral("尺码："))),
      package(gbk(QStringLiteral("套餐："))), userCount(gbk(QStringLiteral("支持用户数："))),
      times(gbk(QStringLiteral("×"))), productCode(gbk(QStringLiteral("商家编码："))),
      buyerChoice(gbk(QStringLiteral("买家选择："))), courier(gbk(QStringLiteral("物流公司："))),
      buyerMessage(gbk(QStringLiteral("买家留言："))), receiver(gbk(QStringLiteral("收货信息："))),
      colon(gbk(QStringLiteral("："))), notCounted("*n"), greeting(gbk(QStringLiteral("您好，"))),
      logout(gbk(QStringLiteral("！退出"))), comma(gbk(QStringLiteral("，"))), nbsp("&nbsp;"),
      shipLine(gbk(QStringLiteral("发货"))), statusWords{gbk(QStringLiteral("旺旺在线")),
                                                         gbk(QStringLiteral("旺旺离线")),
                                                         gbk(QStringLiteral("手机在线")),
                                                         gbk(QStringLiteral("手机离线"))},
      shortStatusWords{gbk(QStringLiteral("旺旺")), gbk(QStringLiteral("手机"))},
      province(gbk(QStringLiteral("省"))), city(gbk(QStringLiteral("市"))),
      prefecture(gbk(QStringLiteral("州"))), area(gbk(QStringLiteral("地区"))),
      county(gbk(QStringLiteral("县"))), district(gbk(QStringLiteral("区"))),
      noDistrict(gbk(QStringLiteral("其它区"))), beijing(gbk(QStringLiteral("北京"))),
      tianjin(gbk(QStringLiteral("天津"))), shanghai(gbk(QStringLiteral("上海"))),
      chongqing(gbk(QStringLiteral("重庆"))), innerMongolia(gbk(QStringLiteral("内蒙古自治区"))),
      guangxi(gbk(QStringLiteral("广西壮族自治区"))),
      regions{gbk(QStringLiteral("西藏自治区")),       gbk(QStringLiteral("宁夏回族自治区")),
              gbk(QStringLiteral("新疆维吾尔自治区")), gbk(QStringLiteral("香港特别行政区")),
              gbk(QStringLiteral("澳门特别行政区")),   gbk(QStringLiteral("海外"))},
      courierNotChosen(gbk(QStringLiteral("未选物流公司")))
{
}

const TaobaoLabels &TaobaoLabels::get()
{
    // Built on the first call; C++ runs this initialisation only once, even when threads race to
    // it.
    static const TaobaoLabels labels;
    return labels;
}

void RawOrder::resetItem()
{
    // Clears only the item's own fields and puts price and quantity back to "0"; every field not
    // named here keeps its value.
    goodsName.clear();
    colour.clear();
    size.clear();
    package.clear();
    unitPrice = "0";
    quantity = "0";
    productCode.clear();
    buyerMessage.clear();
}

void ParseHeadLine(const QByteArray &line, RawOrder &order)
{
    // The order number is the first 14 bytes of the trimmed line. The deal time is the 16 bytes
    // after the ten-byte "创建时间：", the length of "yyyy-MM-dd HH:mm".
    const QByteArray head = Gbk::trim(line);
    order.orderNumber = Gbk::copy(head, 1, 14);
    const int p = Gbk::pos(head, TaobaoLabels::get().created);
    order.dealTime = trimmedCopy(head, p + 10, 16);
}

void ApplyItemRules(const QByteArray &line, RawOrder &order, const RuleSet &rules)
{
    const TaobaoLabels &l = TaobaoLabels::get();
    const bool oldLayout = rules.layout == PageLayout::OldBrowser;

    // Every label but "×" ends with the full-width colon: most lines hold neither.
    if (!line.contains(l.colon) && !line.contains(l.times))
        return;

    // Each test runs on its own, and a later match overwrites an earlier one. Each offset is the
    // label's byte length plus one, counted from the line's start: "颜色分类：" is 10 bytes, so the
    // value begins at 11. Only this cut trims the line first.
    if (Gbk::contains(line, l.colour))
        order.colour = restFrom(Gbk::trim(line), 11);
    if (Gbk::contains(line, l.heightAge))
        order.size = restFrom(line, 12);
    if (Gbk::contains(line, l.laptopBagSize))
        order.size = restFrom(line, 15);
    if (Gbk::contains(line, l.heightStage))
        order.size = restFrom(line, 12);
    if (Gbk::contains(line, l.ageRange))
        order.size = restFrom(line, 11);
    if (Gbk::contains(line, l.shoeSize))
        order.size = restFrom(line, 13);
    // Also on a "运动鞋尺码：" line, whose size then starts with "尺码：".
    if (Gbk::contains(line, l.size))
        order.size = restFrom(line, 7);
    if (Gbk::contains(line, l.package))
        order.package = restFrom(line, 7);
    // The user-count label fills size in the new layout, and in the old one only when
    // userCountInOldLayout is set.
    if ((!oldLayout || rules.userCountInOldLayout) && Gbk::contains(line, l.userCount))
        order.size = restFrom(line, 13);
    if (const int p = Gbk::pos(line, l.times)) {
        // The price is everything before "×" and the quantity everything after its two bytes;
        // "12.50 ×2" has "×" at 7, giving "12.50" and "2".
        order.unitPrice = trimmedCopy(line, 1, p - 1);
        order.quantity = Gbk::trim(Gbk::rest(line, p + 2));
    }
    if (Gbk::contains(line, l.productCode))
        order.productCode = restFrom(line, 11);
    // The cuts at p + 11 skip the label and the blank after it.
    if (const int p = Gbk::pos(line, l.buyerChoice)) {
        // The old layout's choice runs to the end of the line; the new one stops at "物流公司：".
        if (oldLayout) {
            order.buyerChoice = Gbk::trim(Gbk::rest(line, p + 11));
        } else {
            const int q = Gbk::pos(line, l.courier);
            order.buyerChoice = trimmedCopy(line, p + 11, q - p - 11);
        }
    }
    if (const int p = Gbk::pos(line, l.courier)) {
        // In the old layout the courier label starts the line; in the new one the courier stops at
        // "买家留言：" when the line holds it.
        if (oldLayout) {
            order.courier = restFrom(line, 11);
        } else if (const int q = Gbk::pos(line, l.buyerMessage)) {
            order.courier = trimmedCopy(line, p + 11, q - p - 11);
        } else {
            order.courier = Gbk::trim(Gbk::rest(line, p + 11));
        }
    }
    // The old layout has the buyer message on its own line; the new layout's message comes from
    // the receiver line.
    if (oldLayout && Gbk::contains(line, l.buyerMessage))
        order.buyerMessage = restFrom(line, 11);
    if (Gbk::contains(line, l.receiver))
        applyReceiverLine(line, order, rules);
}

void CutReceiverText(RawOrder &order)
{
    // Both steps read receiverText, which cutRegion leaves unchanged, and they write different
    // fields.
    cutRegion(order);
    cutReceiverParts(order);
}

ParsedOrder ToParsedOrder(const RawOrder &raw)
{
    ParsedOrder order;
    order.orderNumber = Gbk::decode(raw.orderNumber);
    order.dealTime = Gbk::decode(raw.dealTime);
    // The date comes from the decoded text; an unreadable time gives today.
    order.dealDate = DealDate(order.dealTime);
    order.goodsName = Gbk::decode(raw.goodsName);
    order.colour = Gbk::decode(raw.colour);
    order.size = Gbk::decode(raw.size);
    order.package = Gbk::decode(raw.package);
    order.unitPrice = numberText(raw.unitPrice);
    order.quantity = numberText(raw.quantity);
    order.productCode = Gbk::decode(raw.productCode);
    order.buyerChoice = Gbk::decode(raw.buyerChoice);
    order.courier = Gbk::decode(raw.courier);
    order.buyerMessage = Gbk::decode(raw.buyerMessage);
    order.buyer = Gbk::decode(raw.buyer);
    order.receiverText = Gbk::decode(raw.receiverText);
    order.province = Gbk::decode(raw.province);
    order.city = Gbk::decode(raw.city);
    order.district = Gbk::decode(raw.district);
    order.address = Gbk::decode(raw.address);
    order.postcode = Gbk::decode(raw.postcode);
    order.receiverName = Gbk::decode(raw.receiverName);
    order.telephone = Gbk::decode(raw.telephone);
    order.mobile = Gbk::decode(raw.mobile);
    // Every order on this list has the same status. Fee, real amount and flag are not on the page
    // and get "0", "0" and empty.
    order.statusText = PaidAwaitingShipment();
    order.courierFee = QStringLiteral("0");
    order.realAmount = QStringLiteral("0");
    order.flagColour = QLatin1String("");
    return order;
}
