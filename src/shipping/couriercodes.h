#pragma once

#include <QList>
#include <QString>

// How the marketplace's shipping page names a courier.
struct CourierCode {
    QString onlineCode;       // suffix of "onlineMailNo" when booked online; empty: not offered
    int offset = 17;          // offline button: offline base ordinal + offset
    QString offlineCode;      // suffix of "offlineMailNo", or the other-company code
    bool otherCompany = true; // offset 17: chosen in the other-company list
};

// The courier code of an order's courier name (kdmc). Some names compare after upper-casing
// their ASCII letters, the others exactly; a name in no row is another company, code OTHER.
CourierCode courierCodeFor(const QString &kdmc);

// One code that the courier ranking recognises on the shipping page, and the courier name
// stored for it.
struct RecognisedCourier {
    QString code;
    QString kdmc;
};

// The codes in the order the ranking compares them.
const QList<RecognisedCourier> &recognisedCouriers();

// Upper-cases the ASCII letters a to z only.
QString asciiUpper(const QString &text);
