#include "treefilterquery.h"

#include "dataset.h"
#include "sqlvalue.h"

namespace {

// "+sjcjrq" as in OrderListQuery: the list is read in its order along an index, a slice at a
// time. A value node's list goes along its column's index (ix_ddb_kdmc_order and the like:
// the column, then the list's order and what the tabs test and the footers add up), so it
// steps over the node's rows alone; the fixed and print-state nodes go along ix_ddb_order.
const QString detailStart =
    QStringLiteral("select * from tb_ddb where +sjcjrq>= :rq1 and +sjcjrq<= :rq2 ");
const QString mergeStart = QStringLiteral("select * from tb_ddb where iid in (select min(iid) "
                                          "from tb_ddb where +sjcjrq>= :rq1 and +sjcjrq<= :rq2 ");

// The column a value node of a tree filters.
const char *valueColumn(NavigatorTree tree)
{
    switch (tree) {
    case NavigatorTree::Courier:
        return "kdmc";
    case NavigatorTree::Province:
        return "sfsf";
    case NavigatorTree::Shop:
        return "mcdp"; // the selling shop of the order, named as the sender record's shop
    case NavigatorTree::PrintState:
        break;
    }
    return nullptr;
}

// The print-state nodes test sfdy (and sffh) themselves: the tabs on those columns add nothing.
bool printNodeTakesTab(bool printedUnshipped, StatusTab tab)
{
    switch (tab) {
    case StatusTab::All:
    case StatusTab::NotPrinted:
    case StatusTab::Printed:
        return false;
    case StatusTab::Shipped:
        return !printedUnshipped;
    default:
        return true;
    }
}

} // namespace

QString TreeFilterQuery::fixedNode(NavigatorTree tree)
{
    switch (tree) {
    case NavigatorTree::Courier:
        return QStringLiteral("全部快递");
    case NavigatorTree::Province:
        return QStringLiteral("全部省份");
    case NavigatorTree::Shop:
        return QStringLiteral("全部店铺");
    case NavigatorTree::PrintState:
        break;
    }
    return {};
}

QString TreeFilterQuery::neverPrintedNode()
{
    return QStringLiteral("都未打印过的订单");
}

QString TreeFilterQuery::printedUnshippedNode()
{
    return QStringLiteral("已打印未发货订单");
}

bool TreeFilterQuery::isNode(NavigatorTree tree, const QString &node)
{
    if (tree == NavigatorTree::PrintState)
        return node == neverPrintedNode() || node == printedUnshippedNode();
    return !node.isEmpty();
}

std::optional<OrderListQuery::Statement>
TreeFilterQuery::build(NavigatorTree tree, const QString &node, const OrderListFilter &filter)
{
    if (!isNode(tree, node))
        return std::nullopt;
    OrderListQuery::Statement statement;
    QStringList nodeLines;
    bool takesTab = true;
    if (tree == NavigatorTree::PrintState) {
        const bool printedUnshipped = node == printedUnshippedNode();
        nodeLines << QStringLiteral(" and sfdy= :sfdy");
        statement.params << qMakePair(QStringLiteral("sfdy"), SqlValue::boolean(printedUnshipped));
        if (printedUnshipped) {
            nodeLines << QStringLiteral(" and sffh= :sffh");
            statement.params << qMakePair(QStringLiteral("sffh"),
                                          SqlValue::text(QStringLiteral("否")));
        }
        takesTab = printNodeTakesTab(printedUnshipped, filter.tab);
    } else if (node != fixedNode(tree)) {
        const QString column = QString::fromLatin1(valueColumn(tree));
        nodeLines << QStringLiteral(" and %1= :%1").arg(column);
        statement.params << qMakePair(column, SqlValue::text(node));
    }

    statement.lines << (filter.mergeView ? mergeStart : detailStart);
    statement.params.prepend(qMakePair(
        QStringLiteral("rq2"), SqlValue::dateTime(OrderListQuery::parseDateText(filter.dateTo))));
    statement.params.prepend(qMakePair(
        QStringLiteral("rq1"), SqlValue::dateTime(OrderListQuery::parseDateText(filter.dateFrom))));
    statement.lines << nodeLines;
    const OrderListQuery::StatusCondition status = OrderListQuery::statusCondition(filter.tab);
    if (takesTab && !status.fragment.isEmpty()) {
        statement.lines << status.fragment;
        statement.params << qMakePair(status.param, status.value);
    }
    if (filter.mergeView)
        statement.lines << QStringLiteral(" group by tbyhm,sjcjrq) ");
    statement.lines << QStringLiteral(" order by hbxh,iid");
    return statement;
}

bool TreeFilterQuery::run(NavigatorTree tree, const QString &node, const OrderListFilter &filter,
                          DataSet &orders)
{
    if (!isNode(tree, node))
        return false;
    orders.close();
    orders.clearSql();
    orders.clearParams();
    OrderListQuery::open(*build(tree, node, filter), orders);
    return true;
}
