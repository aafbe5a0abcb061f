#pragma once

#include <QtGlobal>

#include "connection.h"

class DataSet;

// The statements of the order list's own commands.
class OrderListStore {
public:
    // The items of a merge group into the item grid: every row that carries the merge number,
    // ordered by buyer and iid. A row not yet numbered (0) stands alone: only that row is
    // loaded, since merge number 0 would reach every unnumbered row.
    static void loadGroupItems(DataSet &items, qint64 mergeNumber, qint64 iid);

    // Ticks or unticks every listed row of the order list (sfxz), and only those, in one
    // transaction, then returns to the first row. The rows change in place, without a requery.
    // On failure nothing is written, the list is read again and the error is thrown; when the
    // list cannot be read again either, the error says so as well.
    static void tickListed(DataSet &orders, const Connection &db, bool ticked);

private:
    static void openGroupItems(DataSet &items, qint64 mergeNumber, qint64 iid);
    static void tickRows(DataSet &orders, const Connection &db, bool ticked);
};
