#pragma once

#include <QColor>
#include <QVariant>

class DataSet;

// Text colours of the order grids. A row of the list takes the colour of its own state; every
// row of the merge view's item grid takes the colour of the list's current row.
class OrderRowColours {
public:
    static QColor refundOrClosed() { return QColor(255, 0, 0); }        // red
    static QColor printed() { return QColor(128, 0, 128); }             // purple
    static QColor itemsRefundOrClosed() { return QColor(255, 0, 255); } // fuchsia
    static QColor itemsPrinted() { return QColor(0, 255, 255); }        // aqua

    // The colour of a visible row of the order list; a null variant keeps the grid's colour.
    static QVariant listRow(const DataSet &orders, int row);
    // The colour of every item row, from the current row of the order list.
    static QVariant itemRows(const DataSet &orders);
};
