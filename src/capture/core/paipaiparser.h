#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

struct CapturedRow;

// The PaiPai sold-deal list and deal pages, read as page text in GBK bytes. Pure functions:
// no browser, no database. The deal list is the browser's drawing of the list's XML answer:
// one node per line, a character-data value on the line after its tag.

// The shop of the greeting on the first line, between "欢迎您，" and "[退出]", trimmed. Empty
// when the line lacks either marker.
QString PaipaiGreetingShop(const QByteArray &pageText);

// Path and query of one page of the deals awaiting shipment, on the seller host. The query is
// the marketplace's own, fixed but for the page and the serial number.
QString PaipaiDealListPath(int page, int serialNumber);
// A fresh serial number of a list request, 99999 to 999998.
int PaipaiSerialNumber();

enum class DealListState {
    Deals,       // a page of deals
    NotLoggedIn, // the marketplace asks for a login
    NoDeals      // 22 lines or fewer: the end of the list
};
// Lines are tested from the first: the login text ends the walk, and with 22 lines or fewer
// the first line alone decides.
DealListState PaipaiListState(const QList<QByteArray> &lines);

// The deal records of a list text: the pieces after each "<Deal>" (the 4 bytes after it are
// dropped with it).
QList<QByteArray> PaipaiDealRecords(const QByteArray &listText);

// Status text of a deal's state code and an item's after-sale code; empty for an unknown state.
QString PaipaiStatusText(const QString &stateCode, const QString &afterSaleCode);

struct PaipaiItem {
    QString rowNumber; // ddh: the deal number, "_" and the position from the second item on
    QString goodsName;
    QString unitPrice = QStringLiteral("0");
    QString quantity = QStringLiteral("0");
    QString courierFee = QStringLiteral("0");
    QString total = QStringLiteral("0");
    QString afterSaleCode;
    QString buyerMessage;
    double discount = 0; // zzk
};

struct PaipaiDeal {
    bool multiItem = false; // three or more "<Name>" lines: one ticked row per item
    QString dealNumber, dealTime, buyerNumber, nickname, receiverName, telephone, mobile, stateCode,
        address, province, city, district;
    QList<PaipaiItem> items;

    QString buyer() const { return buyerNumber + QLatin1Char('_') + nickname; }
    // The row of an item as the capture stores it on captureDay for the shop.
    CapturedRow row(const PaipaiItem &item, const QString &shop, const QDate &captureDay) const;
};

int CountNameLines(const QByteArray &record);
// A record with one item (two "<Name>" lines: the receiver and the goods).
PaipaiDeal ParsePaipaiSingleDeal(const QByteArray &record);
// A record with several items after its "<Wpa>" line. Without that line the items start after
// the receiver's "<Name>".
PaipaiDeal ParsePaipaiMultiItemDeal(const QByteArray &record);
// Either of the two, by the count of "<Name>" lines.
PaipaiDeal ParsePaipaiDeal(const QByteArray &record);

// What a deal page adds to the rows of its deal.
struct PaipaiDealPage {
    QString postcode, courier, waybillNumber, buyerChoice;
};
// The deal page's text after "我的拍拍收藏"; nothing without it.
PaipaiDealPage ParsePaipaiDealPage(const QByteArray &pageText);

// Deal numbers longer than this (in GBK bytes) are stored but their pages are not visited.
inline constexpr int PaipaiVisitedNumberLimit = 28;
