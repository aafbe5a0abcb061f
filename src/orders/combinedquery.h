#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "orderlistquery.h"

class DataSet;

// The boxes of the combined query, as typed.
struct CombinedQueryConditions {
    QString receiverName; // edit2, prefix
    QString phone;        // edit3, telephone or mobile, exact
    QString orderNumber;  // edit4, prefix
    QString province;     // ComboBox1, exact
    QString product;      // edit5, prefix
    QString waybill;      // edit6, exact
    QString buyerMessage; // edit7, prefix
    QString sellerNote;   // edit8, prefix
    QString status;       // ComboBox2, exact
    QString buyerShop;    // edit9, prefix
    QString dateFrom;     // edit10
    QString dateTo;       // edit11
};

// The statement of the combined query over tb_ddb. Prefix conditions bind the typed text
// followed by "%": wildcards the user types keep their meaning, while every value is bound,
// so no text changes the statement itself. The receiver-name condition is always there.
class CombinedQuery {
public:
    using Statement = OrderListQuery::Statement;

    // Throws InvalidDateError when a filled date box does not hold a date.
    static Statement build(const CombinedQueryConditions &conditions);
    // Checks the dates first, so an unreadable one leaves the data set untouched; then
    // closes it, puts the statement in and opens it.
    static void run(const CombinedQueryConditions &conditions, DataSet &orders);
};
