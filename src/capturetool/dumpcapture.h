#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "connection.h"

// The capture program's run on a page dump, without windows: the dump must be the marketplace's
// logistics list; its orders are stored as the main program's capture of that list stores
// them, with the capture program's differences: only the rows of the last run without an
// address are removed first, the old page layout also knows a buyer by "旺旺" or "手机" alone,
// and each multi-item order removes the run's rows without quantity and price as part of its
// own unit.
class DumpCapture {
public:
    enum class Outcome {
        TooFewParts,      // fewer than three parts: nothing happens
        NotLogisticsList, // the address is not the logistics list: nothing happens
        NoOrderLabel,     // no order number on the page: the run tables were emptied
        Stored            // the orders are stored
    };

    // "请到淘宝发货网页采集订单或者您现在还没有订单"
    static QString wrongPageMessage();
    // Scheme, logistics host and path of the logistics list; the dump's address must hold it.
    static QString logisticsListAddress();

    // The dump's bytes, line breaks already made CR LF (DumpFile::read).
    explicit DumpCapture(const QByteArray &dump);

    // TooFewParts, NotLogisticsList, or Stored when the dump can be captured.
    Outcome check() const;
    // The shop nick of the greeting line ("您好，" nick "！退出"); empty when the line lacks
    // either mark.
    QString shopNick() const;

    // Empties the run tables and stores the page's orders, each as one unit, taking shop as
    // their selling shop. ieVersion chooses the page layout. The statements are prepared once
    // for the page. Orders stored before a failure stay; the failure is thrown as a
    // DatabaseError whose user text names the database file and says which orders were not
    // stored.
    Outcome store(const Connection &db, const QString &shop, double ieVersion);

    int ordersSeen() const { return m_orders; }
    int rowsStored() const { return m_rowsStored; }
    int duplicates() const { return m_duplicates; }

private:
    QList<QByteArray> m_parts;
    int m_orders = 0;
    int m_rowsStored = 0;
    int m_duplicates = 0;
};
