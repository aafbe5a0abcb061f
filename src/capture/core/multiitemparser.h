#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include "taobaoparser.h"

// The order-level values of a multi-item order, shared by all its rows.
struct MultiItemFields {
    QString orderNumber;
    QString dealTime;
    QDate dealDate;
    QString buyer;
    QString buyerChoice;
    QString courier;
    QString address, province, city, district, postcode, receiverName, telephone, mobile;
};

struct MultiItemOrder {
    MultiItemFields fields;
    // One row per piece of the block, in order: the order number for the first, then the
    // number, "_" and the piece's position (a piece without an item still takes its position
    // and gives a row with quantity 0 and price 0).
    QList<ParsedOrder> rows;
};

// Cuts a Taobao order block with two or more item lines into one row per item, by the rules
// of the given parser (the one ParseOrderBlock named). Every order-level value starts empty,
// so nothing of an earlier order reaches this one's rows. shortStatusWords: the capture
// program's reading of the buyer's status in the old layout.
MultiItemOrder ParseMultiItemOrder(const QByteArray &block, MultiItemParser parser,
                                   bool shortStatusWords = false);
