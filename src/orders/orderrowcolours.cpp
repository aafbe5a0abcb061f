/*
 * Chooses the text colour of order grid rows from a row's sfdy, sfthth and ddzt fields. listRow
 * reads the row it is given, and itemRows reads the list's current row. Both rank a refund or
 * closed trade above printed.
 */
#include "orderrowcolours.h"

#include <QString>

#include "dataset.h"

namespace {

struct RowState {
    bool printed = false;
    bool refundOrClosed = false;
};

RowState stateOf(const DataSet &orders, int row)
{
    RowState state;
    // A row outside the rows read so far, such as -1 when there is no current row, keeps the
    // default state and gets no colour.
    if (row < 0 || row >= orders.rowsRead())
        return state;
    // A statement without these fields (none of the list's) leaves the row uncoloured.
    auto value = [&](const char *field) {
        return orders.value(row, orders.fieldIndex(QString::fromLatin1(field)));
    };
    state.printed = value("sfdy").toBool();
    // Either sfthth "是" or ddzt "交易关闭" alone is enough to count as refund or closed.
    state.refundOrClosed = value("sfthth").toString() == QStringLiteral("是") ||
                           value("ddzt").toString() == QStringLiteral("交易关闭");
    return state;
}

} // namespace

QVariant OrderRowColours::listRow(const DataSet &orders, int row)
{
    const RowState state = stateOf(orders, row);
    // Refund and closed trade win over printed.
    if (state.refundOrClosed)
        return refundOrClosed();
    if (state.printed)
        return printed();
    return {};
}

QVariant OrderRowColours::itemRows(const DataSet &orders)
{
    // A closed list gives a null variant, which keeps the grid's colour.
    if (!orders.isOpen())
        return {};
    const RowState state = stateOf(orders, orders.currentRow());
    if (state.refundOrClosed)
        return itemsRefundOrClosed();
    if (state.printed)
        return itemsPrinted();
    return {};
}
