#pragma once

#include <optional>

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include "statusflags.h"

// The Taobao logistics list ("orders awaiting shipment") read as page text in GBK bytes and
// cut by the fixed labels of that page into orders. Pure functions: no browser, no database.

// The two page-text layouts, chosen by the browser version setting.
enum class PageLayout {
    OldBrowser, // browser version 6 or lower
    NewBrowser  // above 6
};
PageLayout LayoutForBrowserVersion(double ieVersion);

struct ParseOptions {
    PageLayout layout = PageLayout::NewBrowser;
    // The capture program recognises the buyer's online status in the old layout by "旺旺"
    // or "手机" alone instead of the four status words.
    bool shortStatusWords = false;
};

// The multi-item parser a block is handed to, named after its hidden button.
enum class MultiItemParser {
    None,    // a single-item order, parsed here
    Gwc,     // BitBtn18gwc: old layout, two or more item lines
    Maigwc2, // BitBtn18maigwc2: new layout, exactly two item lines
    Maild    // BitBtn18maild: new layout, three or more item lines
};

// The status text every order of the logistics list carries.
QString PaidAwaitingShipment(); // "买家已付款，等待卖家发货"

// One parsed order, or one item row of a multi-item order. All values are texts as cut from
// the page; the column of tb_ddb each one goes to is given beside it.
struct ParsedOrder {
    QString orderNumber;  // ddh (an item row: the order number, "_" and the position)
    QString dealTime;     // cjrq, as on the page
    QDate dealDate;       // dcjrq: the deal time's day, today when it cannot be read
    QString goodsName;    // cpmc
    QString colour;       // ys
    QString size;         // cm
    QString package;      // tcmc
    QString unitPrice;    // xsdj, "0" when missing
    QString quantity;     // gmsl, "0" when missing
    QString productCode;  // cpxhgg and hh
    QString buyerChoice;  // mjxz
    QString courier;      // the courier text; see rowCourier() for kdmc
    QString buyerMessage; // bz
    QString buyer;        // tbyhm
    QString receiverText; // working value: the receiver part of the receiver line
    QString province;     // sfsf
    QString city;         // sfsq
    QString district;     // sfdq
    QString address;      // sfrdz
    QString postcode;     // yzbm
    QString receiverName; // sfrxm
    QString telephone;    // dhhm
    QString mobile;       // sjh
    QString statusText;   // ddzt
    QString courierFee;   // kdfy, "0": not on this page
    QString realAmount;   // zrealje, "0": not on this page
    QString flagColour;   // qzbz, empty: not on this page

    // Values as the row stores them: texts that are not numbers count as 0.
    double unitPriceValue() const; // currency, four decimals
    double quantityValue() const;  // floating point
    double lineAmount() const;     // hjje: quantity × unit price, four decimals
    QString rowCourier() const; // kdmc: the buyer choice when the courier is "未选物流公司"
};

// The result of one order block: either handed to a multi-item parser, or one parsed order.
struct OrderBlock {
    MultiItemParser handOver = MultiItemParser::None;
    int itemLines = 0;
    ParsedOrder order; // set when handOver is None
};

// The browser's page text in GBK bytes. No text (no document) cannot be read, nor a page
// without the order-number label that every logistics list carries (after the marketplace
// login has expired the browser shows its login page instead).
std::optional<QByteArray> ReadPageText(const QString &browserText);

// The shop (marketplace user) name between "您好，" and "！退出" on the first line, untrimmed.
// Empty when either marker is missing, so that callers keep the shop they had.
QString ReadShopName(const QByteArray &pageText);

// The order blocks of a page: the pieces after cutting at "订单编号：", less the first two
// (the page head and the search form). Each block starts with its order number.
QList<QByteArray> CutOrderBlocks(const QByteArray &pageText);

// Lines holding "×" and not "*n".
int CountItemLines(const QByteArray &block);
MultiItemParser MultiItemParserFor(int itemLines, PageLayout layout);

// Parses one order block, or tells which multi-item parser takes it.
OrderBlock ParseOrderBlock(const QByteArray &block, const ParseOptions &options);

// The deal date of a deal time text ("yyyy-MM-dd" with an optional "H:mm" or "H:mm:ss"),
// or today when it cannot be read.
QDate DealDate(const QString &dealTime);
