#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "inputerror.h"

class DataSet;

// The ten status tabs of the order list, in the order they stand on screen.
enum class StatusTab {
    All,
    NotPrinted,
    Printed,
    Unpaid,
    Paid,
    Shipped,
    Refund,
    Exchange,
    Held,
    Closed
};

// A date box held text that is not a date.
class InvalidDateError : public InputError {
public:
    explicit InvalidDateError(const QString &text);
    QString text() const { return m_text; }

private:
    QString m_text;
};

// What the order-list page shows: read from its controls at the moment of a refresh.
struct OrderListFilter {
    QString dateFrom; // text of the start date box
    QString dateTo;   // text of the end date box
    QString buyer;    // exact buyer name; empty: no condition
    QString product;  // exact product name; empty: no condition
    StatusTab tab = StatusTab::All;
    bool mergeView = false; // one row per buyer and capture date
};

// The common order-list statement: all rows of tb_ddb in the capture-date range that meet
// the buyer, product and status conditions, ordered by merge number and iid. In the merge
// view each (buyer, capture date) group is listed once, by its first row that meets them.
class OrderListQuery {
public:
    struct Statement {
        QStringList lines;
        QList<QPair<QString, QVariant>> params; // stored values, in order of use
    };

    // Throws InvalidDateError when a date box does not hold a date.
    static Statement build(const OrderListFilter &filter);

    // Closes the data set, puts the statement into it and opens it. When building fails the
    // data set stays closed, so no view shows rows of an earlier filter.
    static void run(const OrderListFilter &filter, DataSet &orders);
    // Puts a built statement into a data set and opens it.
    static void open(const Statement &statement, DataSet &orders);

    // Reads the text of a date box: "yyyy-MM-dd" or "yyyy-M-d", optionally with a time.
    // Throws InvalidDateError.
    static QDateTime parseDateText(const QString &text);

    // The condition a status tab adds: fragment (" and sfdy= :sfdy"), parameter and value.
    // "全部" adds none: an empty fragment.
    struct StatusCondition {
        QString fragment;
        QString param;
        QVariant value;
    };
    static StatusCondition statusCondition(StatusTab tab);

    // Object name and caption of a status tab ("tabx1", "全部").
    static QString tabName(StatusTab tab);
    static QString tabCaption(StatusTab tab);
    static QList<StatusTab> allTabs();
};
