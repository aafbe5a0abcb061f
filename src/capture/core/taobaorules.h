#pragma once

#include <QByteArray>

#include "taobaoparser.h"

// The field rules of the Taobao logistics list in GBK bytes, shared by the single-item and
// the multi-item parsers. Used inside the capture library only.

// The labels of the page in GBK.
struct TaobaoLabels {
    TaobaoLabels();
    QByteArray orderNumber, created, colour, heightAge, laptopBagSize, heightStage, ageRange,
        shoeSize, size, package, userCount, times, productCode, buyerChoice, courier, buyerMessage,
        receiver, colon, notCounted, greeting, logout, comma, nbsp, shipLine;
    QByteArray statusWords[4]; // "旺旺在线", "旺旺离线", "手机在线", "手机离线"
    QByteArray shortStatusWords[2]; // "旺旺", "手机"
    QByteArray province, city, prefecture, area, county, district, noDistrict;
    QByteArray beijing, tianjin, shanghai, chongqing;
    QByteArray innerMongolia, guangxi, regions[6]; // removed from the receiver text
    QByteArray courierNotChosen;

    static const TaobaoLabels &get();
};

// Working values of one order (or one item of a multi-item order), in bytes.
struct RawOrder {
    QByteArray orderNumber, dealTime;
    // Item values.
    QByteArray goodsName, colour, size, package, unitPrice = "0", quantity = "0", productCode,
                                                 buyerMessage;
    // Order values.
    QByteArray buyerChoice, courier, buyer, receiverText, province, city, district, address,
        postcode, receiverName, telephone, mobile;

    void resetItem(); // item values only
};

struct RuleSet {
    PageLayout layout = PageLayout::NewBrowser;
    bool userCountInOldLayout = false; // the multi-item parsers read "支持用户数：" in both
    bool shortStatusWords = false;
    bool receiverParts = true; // receiver text, region cut and receiver parts of a receiver line
};

// Order number (first 14 bytes) and deal time (16 bytes after "创建时间：") of a head line.
void ParseHeadLine(const QByteArray &line, RawOrder &order);
// Applies the item rules to one line; a later call overwrites what an earlier one set.
void ApplyItemRules(const QByteArray &line, RawOrder &order, const RuleSet &rules);
// The region cut and the receiver parts of the receiver text.
void CutReceiverText(RawOrder &order);

// The texts of a parsed row, with the number defaults and the deal date.
ParsedOrder ToParsedOrder(const RawOrder &order);
