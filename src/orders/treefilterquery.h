#pragma once

#include <optional>

#include <QString>

#include "orderlistquery.h"

class DataSet;

// The four navigator trees, TreeView1 to TreeView4.
enum class NavigatorTree { Courier, Province, PrintState, Shop };

// The order-list statement of a click on a navigator-tree node: the common statement's date
// range, status condition, merge grouping and order, with the node's condition in place of the
// buyer and product filters. In the merge view every condition stands inside the sub-select,
// as in the common statement, so a group is listed by its first row that meets them all.
class TreeFilterQuery {
public:
    // The fixed first node of a tree ("全部快递"); empty for the print-state tree.
    static QString fixedNode(NavigatorTree tree);
    static QString neverPrintedNode();     // "都未打印过的订单"
    static QString printedUnshippedNode(); // "已打印未发货订单"

    // True when a click on the node filters the list: any node of the courier, province and
    // shop trees, the two nodes of the print-state tree.
    static bool isNode(NavigatorTree tree, const QString &node);

    // The statement for a node of a tree with the list's dates, status tab and view; nothing
    // when the node means nothing to the tree. Throws InvalidDateError.
    static std::optional<OrderListQuery::Statement> build(NavigatorTree tree, const QString &node,
                                                          const OrderListFilter &filter);

    // Closes the list, builds the statement and opens it; false, with the list untouched, when
    // the node means nothing. A failed build leaves the list closed.
    static bool run(NavigatorTree tree, const QString &node, const OrderListFilter &filter,
                    DataSet &orders);
};
