#pragma once

#include <QString>
#include <QVariantMap>

// The shipping mode of the shipping window's radio buttons.
enum class ShippingMode { Online, TimeLimited, SelfArranged, NoLogistics };

// The short name of a mode in the runs' questions.
QString modeName(ShippingMode mode);

// What one order's walk over the shipping page does: the values put into the page and the
// buttons (by ordinal, counted over the forms' elements of tag "button") that are clicked.
struct ConsignWalk {
    ShippingMode mode = ShippingMode::SelfArranged;
    QString remark;            // into "goodsRemark"
    QString waybill;           // kddh
    QString courierName;       // kdmc
    int selectOrdinal = 0;     // online: the courier's select button; 0 none
    int confirmOrdinal = 0;    // online: its confirm button; self-arranged and none: the button
    QString inputId;           // the waybill input filled before the confirm click
    bool otherCompany = false; // self-arranged through the other-company list
    QString otherCode;         // its code in that list
    QString otherName;         // "logis:LeText": the courier name for code OTHER, else empty

    // The argument handed to the page function, every value a JSON value.
    QVariantMap toScriptArgument() const;
};

// The result of the walk.
struct ConsignWalkResult {
    bool hasRemark = false; // the page holds "goodsRemark"; without it the walk did nothing
    QList<int> clicked;     // ordinals clicked, in order
    int buttons = 0;        // buttons counted
    int errors = 0;         // elements whose handling failed; the walk went on
    QString firstError;     // the page's word on the first of them
};

// function(walk): the walk in the page, one try/catch per element.
QString consignWalkScript();
ConsignWalkResult consignWalkResult(const QVariant &scriptResult);
