#pragma once

#include <QObject>

#include "orders/treefilterquery.h"

class QTreeWidget;
class TFormmain;
class Tdbhouse;

// The navigator trees as list filters: a click on a node of TreeView1 (couriers), TreeView2
// (provinces), TreeView3 (print state) or TreeView4 (selling shops) requeries the order list
// with the node's condition, the query tab's dates, the active status tab and the view. The
// filter lasts until the next statement of the list.
class NavigatorFilter : public QObject {
    Q_OBJECT
public:
    NavigatorFilter(TFormmain &window, Tdbhouse &dbhouse, QObject *parent = nullptr);

    QTreeWidget *tree(NavigatorTree tree) const { return m_trees[int(tree)]; }

    // A click on a tree: filters by the selected node; nothing without one.
    void TreeViewClick(NavigatorTree tree);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TFormmain &m_window;
    Tdbhouse &m_dbhouse;
    QTreeWidget *m_trees[4] = {};
};
