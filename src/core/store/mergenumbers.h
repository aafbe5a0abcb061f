#pragma once

#include <QList>
#include <QStringList>
#include <QtGlobal>

#include "connection.h"

class DataSet;

// Entries of the four navigator trees, fixed first entries included.
struct NavigatorTrees {
    QStringList couriers;  // TreeView1
    QStringList provinces; // TreeView2
    QStringList printing;  // TreeView3
    QStringList shops;     // TreeView4
};

// Merge numbers group the orders of one buyer captured on one day: every row of such a group
// carries one number from the counter qsxh of tb_qsxhb, which only grows.
class MergeNumbers {
public:
    explicit MergeNumbers(const Connection &db);

    // Numbers every group that still holds a row with merge number 0, in capture-date order
    // (groups of one day in the order of their first row). All rows of the group's buyer and
    // day move to the new number, also rows numbered earlier. Rows without a buyer belong to
    // nobody's group: each gets a number of its own. The whole run is one transaction that
    // takes the write lock before the counter is read, so two programs numbering at once
    // never hand one number to two groups. Returns how many numbers were given; throws
    // DatabaseError (nothing is then changed).
    int assign();

    // Rows about to be inserted into tb_ddb can be numbered before they go in, which spares
    // rewriting each of them (and every index holding hbxh) once it is in. They wait in the
    // temporary table merge_incoming (iid: their order of insertion, tbyhm, sjcjrq, hbxh),
    // which this empties and then the caller fills, in the same transaction as
    // assignWithIncoming() and the insert. The rows go in after every row of tb_ddb, in iid
    // order, with the hbxh this left them.
    void prepareIncoming();
    // As assign(), with the waiting rows counted as rows of tb_ddb already in: each one in a
    // group takes its group's number, each one still at 0 without a buyer one of its own. Runs
    // inside the caller's transaction; throws DatabaseError.
    int assignWithIncoming();

    // What the navigator trees list.
    NavigatorTrees loadTrees() const;

    // The groups of a listed order set (hbxh) from the given row on, each once in list
    // order; rows not yet numbered belong to none. With TickedOnly only the ticked rows (sfxz)
    // count.
    enum class Rows { All, TickedOnly };
    // Over the rows read: a paged list is read whole first (DataSet::fetchAll).
    static QList<qint64> groupsInList(const DataSet &orders, int fromRow, Rows rows);

private:
    Connection m_db;
};
