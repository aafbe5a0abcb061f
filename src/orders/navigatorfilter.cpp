/*
 * Turns the four navigator trees of the main window into order-list filters and keeps each node's
 * icon matched to its shape. The constructor takes each tree from the window, turns off editing,
 * watches its viewport's events and connects row inserts, expands and collapses to showNodeImage.
 * showNodeImage picks a standard style icon from nodeImage. A left-button release on a viewport
 * reaches eventFilter, which calls filterByTreeNode. That method passes the selected node's text
 * to TreeFilterQuery::run with the page's filter and the order list.
 */
#include "navigatorfilter.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeWidget>

#include "explainederror.h"
#include "handlerguard.h"
#include "mainwindow.h"
#include "orderdatamodule.h"
#include "orderlistpage.h"

NavigatorFilter::NavigatorFilter(MainWindow &window, OrderListPage &listPage,
                                 OrderDataModule &dataModule, QObject *parent)
    : QObject(parent), m_window(window), m_page(listPage), m_dataModule(dataModule)
{
    // The trees are indexed 0 to 3 here, in eventFilter and as NavigatorTree values, so m_trees[i]
    // and NavigatorTree(i) always name the same tree.
    for (int i = 0; i < 4; ++i) {
        m_trees[i] = window.navigatorTree(i);
        m_trees[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // A click anywhere in the tree, on a node or not, acts on the selected node.
        m_trees[i]->viewport()->installEventFilter(this);

        QTreeWidget *tree = m_trees[i];
        connect(tree->model(), &QAbstractItemModel::rowsInserted, this,
                [tree](const QModelIndex &parent, int first, int last) {
                    // An invalid parent means top-level rows. The owner's icon is redone too,
                    // because gaining its first child turns it from a leaf into a folder.
                    QTreeWidgetItem *owner =
                        parent.isValid() ? tree->itemFromIndex(parent) : nullptr;
                    for (int row = first; row <= last; ++row)
                        showNodeImage(owner ? owner->child(row) : tree->topLevelItem(row));
                    if (owner)
                        showNodeImage(owner);
                });
        connect(tree, &QTreeWidget::itemExpanded, this, [tree](QTreeWidgetItem *item) {
            showNodeImage(item);
            tree->viewport()->update();
        });
        connect(tree, &QTreeWidget::itemCollapsed, this, [tree](QTreeWidgetItem *item) {
            showNodeImage(item);
            tree->viewport()->update();
        });
    }
}

NavigatorFilter::NodeImage NavigatorFilter::nodeImage(const QTreeWidgetItem *node)
{
    if (node->childCount() == 0)
        return NodeImage::Leaf;
    return node->isExpanded() ? NodeImage::Expanded : NodeImage::Collapsed;
}

void NavigatorFilter::showNodeImage(QTreeWidgetItem *node)
{
    if (!node)
        return;
    // A leaf keeps this file icon; only nodes with children get an open or closed folder icon.
    QStyle::StandardPixmap pixmap = QStyle::SP_FileIcon;
    switch (nodeImage(node)) {
    case NodeImage::Leaf:
        break;
    case NodeImage::Expanded:
        pixmap = QStyle::SP_DirOpenIcon;
        break;
    case NodeImage::Collapsed:
        pixmap = QStyle::SP_DirClosedIcon;
        break;
    }
    node->setIcon(0, QApplication::style()->standardIcon(pixmap));
}

bool NavigatorFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < 4; ++i) {
            // The release still reaches the tree, since the base eventFilter's result is returned
            // instead of true.
            if (watched == m_trees[i]->viewport()) {
                const auto tree = NavigatorTree(i);
                guarded([this, tree] { filterByTreeNode(tree); });
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void NavigatorFilter::filterByTreeNode(NavigatorTree tree)
{
    const QTreeWidgetItem *node = m_trees[int(tree)]->currentItem();
    // With no current item, or one that is not selected, there is nothing to filter by and the
    // list keeps its statement.
    if (!node || !node->isSelected())
        return;
    // The buyer and product filters take no part in a tree's statement.
    explainFailure(QStringLiteral("“%1”的订单列表没有读出。").arg(node->text(0)), [&] {
        TreeFilterQuery::run(tree, node->text(0), m_page.filter(), *m_dataModule.orderList());
    });
}
