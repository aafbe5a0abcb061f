/*
 * Turns PaiPai page texts, read as GBK bytes, into capture data. A deal list is cut into "<Deal>"
 * records. Each record is read line by line for its tagged values, as a single-item or multi-item
 * deal by its count of "<Name>" lines. PaipaiDeal::row maps one item, with the deal's values, to a
 * CapturedRow. A deal page gives the postcode, courier, waybill and the buyer's shipping choice,
 * and a page's first line gives the shop. The list's request path and its random serial number are
 * built here too.
 */
#include "paipaiparser.h"

#include <QRandomGenerator>

#include "capturedrow.h"
#include "gbktext.h"
#include "pinyin.h"
#include "rounding.h"
#include "taobaoparser.h"

namespace {

QByteArray gbk(const char *utf8)
{
    return Gbk::encode(QString::fromUtf8(utf8));
}

// The page labels, encoded to GBK once on first use and shared by every parser here.
struct Labels {
    QByteArray welcome = gbk("欢迎您，");
    QByteArray logout = gbk("[退出]");
    QByteArray loginFirst = gbk("请先登录，再执行该操作");
    QByteArray favourites = gbk("我的拍拍收藏");
    QByteArray receiverInfo = gbk("收货信息：");
    QByteArray copyReceiver = gbk("[复制收货信息]");
    QByteArray courier = gbk("物流公司：");
    QByteArray courierSite = gbk("(网址：");
    QByteArray waybill = gbk("运单号：");
    QByteArray trackWaybill = gbk("查询物流信息");
    QByteArray fullComma = gbk("，");
    QByteArray express = gbk("（快递）");
    QByteArray freeShipping = gbk("（免运费）");
    QByteArray surfaceMail = gbk("（平邮）");

    static const Labels &get()
    {
        static const Labels labels;
        return labels;
    }
};

const QByteArray cdata = "<![CDATA[";
constexpr int cdataLength = 9;

QString text(const QByteArray &bytes)
{
    return Gbk::decode(bytes);
}

// Trim(Copy(line, p + t, q − p − t)) for the opening tag at p and its closing tag at q.
QByteArray tagValue(const QByteArray &line, const QByteArray &tag)
{
    // Positions count from 1, with 0 for absent, as PaipaiGreetingShop's check relies on. For
    // "<Price>12.5</Price>", p is 1, t is 7 and q is 12, so the copy takes 4 bytes: "12.5".
    const int p = Gbk::pos(line, tag);
    QByteArray closing = tag;
    // The closing tag is made by putting "/" after the "<": "<Price>" gives "</Price>".
    closing.insert(1, '/');
    const int q = Gbk::pos(line, closing);
    const int t = int(tag.size());
    return Gbk::trim(Gbk::copy(line, p + t, q - p - t));
}

// What follows "<![CDATA[" on the line after the tag's, at most limit bytes (whole
// characters), trimmed; limit < 0 takes the rest of the line.
QByteArray sectionValue(const QList<QByteArray> &lines, qsizetype tagLine, int limit = -1)
{
    const QByteArray next = Gbk::line(lines, tagLine + 1);
    const int c = Gbk::pos(next, cdata);
    return Gbk::trim(Gbk::copy(next, c + cdataLength, limit < 0 ? int(next.size()) : limit));
}

QString numberOrZero(const QByteArray &value)
{
    // An absent tag value becomes "0" rather than an empty text.
    return value.isEmpty() ? QStringLiteral("0") : text(value);
}

double numberValue(const QString &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Text that does not parse as a number counts as 0.
    return ok ? number : 0;
}

QString numberText(double value)
{
    // Up to 15 significant digits with no trailing zeros: 35.0 is written as "35".
    return QString::number(value, 'g', 15);
}

// The receiver's address: the whole value without blanks, and the province, city and district
// of its blank-separated parts.
void readAddress(const QByteArray &value, PaipaiDeal &deal)
{
    deal.address = text(Gbk::trim(Gbk::replaceAll(value, " ", QByteArray())));
    const QList<QByteArray> pieces = SplitText(value, " ", 1);
    deal.province.clear();
    deal.city.clear();
    deal.district.clear();
    // Three or four pieces fill province, city and district, and a fourth piece is not used. Two
    // fill province and city, one only the province. Any other count leaves all three empty, as
    // they were cleared above.
    if (pieces.size() == 3 || pieces.size() == 4) {
        deal.province = text(Gbk::trim(pieces.at(0)));
        deal.city = text(Gbk::trim(pieces.at(1)));
        deal.district = text(Gbk::trim(pieces.at(2)));
    } else if (pieces.size() == 2) {
        deal.province = text(Gbk::trim(pieces.at(0)));
        deal.city = text(Gbk::trim(pieces.at(1)));
    } else if (pieces.size() == 1) {
        deal.province = text(Gbk::trim(pieces.at(0)));
    }
}

// The deal values of a line that both deal shapes read alike. Returns true when the line set
// one of them.
struct DealWalk {
    bool idSeen = false, uinSeen = false, receiverSeen = false;
};

void readDealLine(const QList<QByteArray> &lines, qsizetype index, PaipaiDeal &deal, DealWalk &walk)
{
    const QByteArray line = Gbk::trim(lines.at(index));
    // ID, Uin and the first "<Name>" are taken only at their first occurrence, tracked by
    // DealWalk, so a later goods "<Name>" never replaces the receiver. The other tags are read at
    // every occurrence, and the last one wins.
    if (!walk.idSeen && Gbk::contains(line, "<ID>")) {
        walk.idSeen = true;
        deal.dealNumber = text(tagValue(line, "<ID>"));
    }
    if (Gbk::contains(line, "<DealTime>"))
        deal.dealTime = text(tagValue(line, "<DealTime>"));
    if (!walk.uinSeen && Gbk::contains(line, "<Uin>")) {
        walk.uinSeen = true;
        deal.buyerNumber = text(tagValue(line, "<Uin>"));
    }
    // Section values are cut to a byte limit (50 for the nickname, 60 for the receiver, 40 for
    // each phone), counted in whole GBK characters.
    if (Gbk::contains(line, "<Nickname>"))
        deal.nickname = text(sectionValue(lines, index, 50));
    if (!walk.receiverSeen && Gbk::contains(line, "<Name>")) {
        walk.receiverSeen = true;
        deal.receiverName = text(sectionValue(lines, index, 60));
    }
    if (Gbk::contains(line, "<Phone>"))
        deal.telephone = text(sectionValue(lines, index, 40));
    if (Gbk::contains(line, "<Mobile>"))
        deal.mobile = text(sectionValue(lines, index, 40));
}

} // namespace

QString PaipaiGreetingShop(const QByteArray &pageText)
{
    const Labels &labels = Labels::get();
    const QByteArray first = Gbk::line(Gbk::lines(pageText), 0);
    const int p2 = Gbk::pos(first, labels.logout);
    const int p1 = Gbk::pos(first, labels.welcome);
    // Without the greeting the shop stays as it was.
    if (p1 == 0 || p2 == 0)
        return {};
    // The shop is what lies between the welcome text and the logout link on the first line.
    const int t = int(labels.welcome.size());
    return text(Gbk::trim(Gbk::copy(first, p1 + t, p2 - p1 - t)));
}

QString PaipaiDealListPath(int page, int serialNumber)
{
    // Only the page number and the serial number vary; the rest of the query is fixed.
    return QStringLiteral(
               "/cgi-bin/trade_deal_list/sold?consignee=&item_name=&deal_id=&deal_state=2"
               "&after_sale=&eval_state=&time_type=&start_time=&end_time=&uin="
               "&note_type=&is_history=0&start_page=") +
           QString::number(page) + QStringLiteral("&serial_no=") + QString::number(serialNumber) +
           QStringLiteral("&t=3.1182682997012839&page_size%20=%2015&g_tk=7438351947&g_ty=j126");
}

int PaipaiSerialNumber()
{
    // bounded(900000) gives 0 to 899999, so the number lies between 99999 and 999998.
    return 99999 + int(QRandomGenerator::global()->bounded(900000));
}

DealListState PaipaiListState(const QList<QByteArray> &lines)
{
    const Labels &labels = Labels::get();
    // With 22 lines or fewer, only the first line is checked for the login prompt before NoDeals
    // is returned. A longer list is searched whole for the prompt before it counts as Deals, and
    // an empty list gives NoDeals.
    for (const QByteArray &line : lines) {
        if (Gbk::contains(line, labels.loginFirst))
            return DealListState::NotLoggedIn;
        if (lines.size() <= 22)
            return DealListState::NoDeals;
    }
    return lines.size() <= 22 ? DealListState::NoDeals : DealListState::Deals;
}

QList<QByteArray> PaipaiDealRecords(const QByteArray &listText)
{
    QList<QByteArray> pieces = SplitText(listText, "<Deal>", 10);
    // The text before the first "<Deal>" is not a record and is dropped.
    pieces.removeFirst();
    return pieces;
}

QString PaipaiStatusText(const QString &stateCode, const QString &afterSaleCode)
{
    if (stateCode == QLatin1String("0"))
        return QStringLiteral("等待买家付款");
    if (stateCode == QLatin1String("1"))
        return QStringLiteral("买家已付款，等待卖家发货");
    // State 2 reads as a refund in progress when the after-sale code is 7, otherwise as shipped
    // and awaiting the buyer.
    if (stateCode == QLatin1String("2"))
        return afterSaleCode == QLatin1String("7") ? QStringLiteral("退款中的订单")
                                                   : QStringLiteral("卖家已发货，等待买家确认");
    if (stateCode == QLatin1String("3") || stateCode == QLatin1String("4") ||
        stateCode == QLatin1String("6"))
        return QStringLiteral("交易成功");
    if (stateCode == QLatin1String("7"))
        return QStringLiteral("交易关闭");
    // An unknown state gives an empty status.
    return {};
}

int CountNameLines(const QByteArray &record)
{
    int count = 0;
    for (const QByteArray &line : Gbk::lines(record))
        count += Gbk::contains(line, "<Name>") ? 1 : 0;
    return count;
}

PaipaiDeal ParsePaipaiSingleDeal(const QByteArray &record)
{
    PaipaiDeal deal;
    PaipaiItem item;
    item.rowNumber.clear();
    const QList<QByteArray> lines = Gbk::lines(record);
    DealWalk walk;
    bool totalSeen = false;
    QByteArray total, fee, quantity, price;
    int names = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = Gbk::trim(lines.at(i));
        // The receiver's "<Name>" is read with the deal values; the second is the goods.
        const bool nameLine = Gbk::contains(line, "<Name>");
        if (nameLine)
            ++names;
        readDealLine(lines, i, deal, walk);
        // Only the first "<TotalPrice>" counts; price, quantity and fee take their last
        // occurrence.
        if (!totalSeen && Gbk::contains(line, "<TotalPrice>")) {
            totalSeen = true;
            total = tagValue(line, "<TotalPrice>");
        }
        // The goods name is taken without a byte limit, unlike the receiver's.
        if (nameLine && names == 2)
            item.goodsName = text(sectionValue(lines, i));
        if (Gbk::contains(line, "<Price>"))
            price = tagValue(line, "<Price>");
        if (Gbk::contains(line, "<ItemCount>"))
            quantity = tagValue(line, "<ItemCount>");
        if (Gbk::contains(line, "<Fee>"))
            fee = tagValue(line, "<Fee>");
        if (Gbk::contains(line, "<Postscript>"))
            item.buyerMessage = text(sectionValue(lines, i));
        if (Gbk::contains(line, "<AfterSale>"))
            item.afterSaleCode = text(tagValue(line, "<AfterSale>"));
        if (Gbk::contains(line, "<State>"))
            deal.stateCode = text(tagValue(line, "<State>"));
        if (Gbk::contains(line, "<Address>"))
            readAddress(sectionValue(lines, i, 40), deal);
    }
    item.rowNumber = deal.dealNumber;
    // Missing price, quantity, fee or total count as 0. Discount example: price 10, quantity 3,
    // total 28 and fee 5 give 30 − (28 − 5) = 7.
    item.unitPrice = numberOrZero(price);
    item.quantity = numberOrZero(quantity);
    item.courierFee = numberOrZero(fee);
    item.total = numberOrZero(total);
    // What the buyer was let off: the goods' price less what was paid for them.
    item.discount = RoundTo(4, numberValue(item.unitPrice) * numberValue(item.quantity) -
                                   (numberValue(item.total) - numberValue(item.courierFee)));
    deal.items << item;
    return deal;
}

PaipaiDeal ParsePaipaiMultiItemDeal(const QByteArray &record)
{
    PaipaiDeal deal;
    deal.multiItem = true;
    const QList<QByteArray> lines = Gbk::lines(record);
    DealWalk walk;
    qsizetype wpaLine = -1;
    qsizetype receiverLine = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = Gbk::trim(lines.at(i));
        // The first "<Name>" line marks the receiver. The header walk stops at the first "<Wpa>"
        // line, so goods "<Name>" lines after it are not read as deal values.
        if (receiverLine < 0 && Gbk::contains(line, "<Name>"))
            receiverLine = i;
        readDealLine(lines, i, deal, walk);
        if (Gbk::contains(line, "<State>"))
            deal.stateCode = text(tagValue(line, "<State>"));
        if (Gbk::contains(line, "<Address>"))
            readAddress(sectionValue(lines, i, 40), deal);
        if (Gbk::contains(line, "<Wpa>")) {
            wpaLine = i;
            break;
        }
    }

    // The items follow the "<Wpa>" line; a deal without one has them after its receiver.
    const qsizetype itemsFrom = (wpaLine >= 0 ? wpaLine : receiverLine) + 1;
    // With neither a "<Wpa>" nor a "<Name>" line, itemsFrom is 0 and the whole record is searched
    // for items.
    const QList<QByteArray> rest = lines.mid(itemsFrom);
    const QList<QByteArray> pieces = SplitText(Gbk::joinLines(rest), "<Name>", 6);
    QString message; // an item without a postscript keeps the one before it
    // Piece 0 is what precedes the first goods "<Name>" and is skipped. Each further piece is one
    // item whose first line carries its name after "<![CDATA[".
    for (qsizetype j = 1; j < pieces.size(); ++j) {
        PaipaiItem item;
        const QList<QByteArray> itemLines = Gbk::lines(Gbk::trim(pieces.at(j)));
        const QByteArray first = Gbk::trim(Gbk::line(itemLines, 0));
        const int c = Gbk::pos(first, cdata);
        item.goodsName = text(Gbk::trim(Gbk::copy(first, c + cdataLength, int(first.size()))));
        QByteArray price, quantity, fee;
        for (qsizetype i = 0; i < itemLines.size(); ++i) {
            const QByteArray line = Gbk::trim(itemLines.at(i));
            if (Gbk::contains(line, "<Price>"))
                price = tagValue(line, "<Price>");
            if (Gbk::contains(line, "<ItemCount>"))
                quantity = tagValue(line, "<ItemCount>");
            if (Gbk::contains(line, "<Fee>"))
                fee = tagValue(line, "<Fee>");
            if (Gbk::contains(line, "<Postscript>"))
                message = text(sectionValue(itemLines, i));
            if (Gbk::contains(line, "<AfterSale>"))
                item.afterSaleCode = text(tagValue(line, "<AfterSale>"));
        }
        item.buyerMessage = message;
        item.unitPrice = numberOrZero(price);
        item.quantity = numberOrZero(quantity);
        item.courierFee = numberOrZero(fee);
        // The item total is computed, not read: quantity 2 at 15 with fee 5 gives "35".
        item.total = numberText(numberValue(item.quantity) * numberValue(item.unitPrice) +
                                numberValue(item.courierFee));
        // Row numbers follow the deal number: D, D_2, D_3 for three items.
        item.rowNumber =
            j == 1 ? deal.dealNumber : deal.dealNumber + QLatin1Char('_') + QString::number(j);
        deal.items << item;
    }
    return deal;
}

PaipaiDeal ParsePaipaiDeal(const QByteArray &record)
{
    // A single deal has two "<Name>" lines, the receiver's and the goods'. Three or more mean at
    // least two goods, which the multi-item reader handles.
    return CountNameLines(record) >= 3 ? ParsePaipaiMultiItemDeal(record)
                                       : ParsePaipaiSingleDeal(record);
}

// One CapturedRow per item. The deal's buyer, receiver and date values repeat on each, the status
// text comes from the deal's state with the item's after-sale code, and the paid amount equals the
// rounded total.
CapturedRow PaipaiDeal::row(const PaipaiItem &item, const QString &shop,
                            const QDate &captureDay) const
{
    CapturedRow row;
    row.ddh = item.rowNumber;
    row.sfxz = multiItem;
    row.tbyhm = buyer();
    row.sfrdz = address;
    row.sfsf = province;
    row.sfsq = city;
    row.sfdq = district;
    row.sfrxm = receiverName;
    row.bz = item.buyerMessage;
    row.cpmc = item.goodsName;
    row.sjh = mobile;
    row.dhhm = telephone;
    row.xsdj = RoundTo(4, numberValue(item.unitPrice));
    row.ddzt = PaipaiStatusText(stateCode, item.afterSaleCode);
    row.gmsl = numberValue(item.quantity);
    row.hjje = RoundTo(4, numberValue(item.total));
    row.cjrq = dealTime;
    row.kdfy = RoundTo(4, numberValue(item.courierFee));
    row.zzk = item.discount;
    row.sjcjrq = captureDay;
    row.mcdp = shop;
    // The flags are derived from the status text, so an unknown state code gives the flags of an
    // empty status.
    const StatusFlagValues flags = StatusFlags(row.ddzt);
    row.sffk = flags.sffk;
    row.sffh = flags.sffh;
    row.sfthth = flags.sfthth;
    row.sfhf = flags.sfhf;
    row.sfgb = flags.sfgb;
    row.sfdy = false;
    row.cppy = PinyinInitials(item.goodsName);
    row.dcjrq = DealDate(dealTime);
    row.zrealje = row.hjje;
    return row;
}

PaipaiDealPage ParsePaipaiDealPage(const QByteArray &pageText)
{
    const Labels &labels = Labels::get();
    // Only the second part, after the favourites label, is read; a page without the label gives
    // all fields empty.
    const QList<QByteArray> parts = SplitText(pageText, labels.favourites, 13);
    PaipaiDealPage page;
    if (parts.size() < 2)
        return page;
    const auto between = [](const QByteArray &line, const QByteArray &from,
                            const QByteArray &to) -> QByteArray {
        const int p = Gbk::pos(line, from);
        const int q = Gbk::pos(line, to);
        // Both markers must be on the line; otherwise the value is empty.
        if (p == 0 || q == 0)
            return {};
        const int t = int(from.size());
        return Gbk::trim(Gbk::copy(line, p + t, q - p - t));
    };
    for (const QByteArray &raw : Gbk::lines(parts.at(1))) {
        const QByteArray line = Gbk::trim(raw);
        if (Gbk::contains(line, labels.receiverInfo) && Gbk::contains(line, labels.copyReceiver)) {
            // The receiver info is cut at full-width commas, and its fifth piece is the postcode;
            // fewer than five pieces clear it.
            const QList<QByteArray> pieces = SplitText(
                between(line, labels.receiverInfo, labels.copyReceiver), labels.fullComma, 3);
            page.postcode = pieces.size() >= 5 ? text(pieces.at(4)) : QString();
        }
        if (Gbk::contains(line, labels.courier) && Gbk::contains(line, labels.courierSite))
            page.courier = text(between(line, labels.courier, labels.courierSite));
        if (Gbk::contains(line, labels.waybill) && Gbk::contains(line, labels.trackWaybill))
            page.waybillNumber = text(between(line, labels.waybill, labels.trackWaybill));
        // These checks run in this order on every line, so a later line, or the surface-mail label
        // on the same line, overrides an earlier match.
        if (Gbk::contains(line, labels.express))
            page.buyerChoice = QStringLiteral("快递");
        if (Gbk::contains(line, labels.freeShipping))
            page.buyerChoice = QStringLiteral("无需物流");
        if (Gbk::contains(line, labels.surfaceMail))
            page.buyerChoice = QStringLiteral("平邮");
    }
    return page;
}
