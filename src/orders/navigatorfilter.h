#pragma once

#include <QObject>

#include "treefilterquery.h"

class QTreeWidget;
class QTreeWidgetItem;
class OrderListPage;
class MainWindow;
class OrderDataModule;

// The navigator trees as list filters: a click on a node of TreeView1 (couriers), TreeView2
// (provinces), TreeView3 (print state) or TreeView4 (selling shops) requeries the order list
// with the node's condition, the query tab's dates, the active status tab and the view. The
// filter lasts until the next statement of the list.
class NavigatorFilter : public QObject {
    Q_OBJECT
public:
    NavigatorFilter(MainWindow &window, OrderListPage &page, OrderDataModule &dataModule,
                    QObject *parent = nullptr);

    QTreeWidget *tree(NavigatorTree tree) const { return m_trees[int(tree)]; }

    // A click on a tree: filters by the selected node; nothing without one.
    void filterByTreeNode(NavigatorTree tree);

    // Node images, numbered as in the trees' image list: a leaf 23, an expanded node 0, a
    // collapsed node with children 22. The trees' nodes are all leaves.
    enum class NodeImage { Expanded = 0, Collapsed = 22, Leaf = 23 };
    static NodeImage nodeImage(const QTreeWidgetItem *node);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void showNodeImage(QTreeWidgetItem *node);

    MainWindow &m_window;
    OrderListPage &m_page;
    OrderDataModule &m_dataModule;
    QTreeWidget *m_trees[4] = {};
};
