#include "orders/navigatorfilter.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include "core/dbhouse.h"
#include "core/formmain.h"
#include "core/orderlistpage.h"
#include "platform/handlerguard.h"

NavigatorFilter::NavigatorFilter(TFormmain &window, Tdbhouse &dbhouse, QObject *parent)
    : QObject(parent), m_window(window), m_dbhouse(dbhouse)
{
    for (int i = 0; i < 4; ++i) {
        m_trees[i] = window.findChild<QTreeWidget *>(QStringLiteral("TreeView%1").arg(i + 1));
        Q_ASSERT(m_trees[i]);
        m_trees[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // A click anywhere in the tree, on a node or not, acts on the selected node.
        m_trees[i]->viewport()->installEventFilter(this);
    }
}

bool NavigatorFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < 4; ++i) {
            if (watched == m_trees[i]->viewport()) {
                const auto tree = NavigatorTree(i);
                guarded([this, tree] { TreeViewClick(tree); });
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void NavigatorFilter::TreeViewClick(NavigatorTree tree)
{
    const QTreeWidgetItem *node = m_trees[int(tree)]->currentItem();
    if (!node || !node->isSelected())
        return;
    // The buyer and product filters take no part in a tree's statement.
    TreeFilterQuery::run(tree, node->text(0), m_window.orderListPage()->filter(),
                         *m_dbhouse.qalldd());
}
