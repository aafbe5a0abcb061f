/*
 * Builds and runs the SQL that fills the order list. A static table of status tabs gives each tab
 * its object name, its caption and an optional extra condition with its named parameter; every
 * lookup by tab scans this table. build turns an OrderListFilter into statement lines and named
 * parameters: the sjcjrq date range, optional exact buyer and product matches, the tab's condition
 * and, in the merge view, a subquery that keeps the lowest iid of each buyer and collect-date
 * group. open closes the data set, replaces its SQL and parameters and opens it again.
 */
#include "orderlistquery.h"

#include "dataset.h"
#include "sqlvalue.h"

namespace {

// fragment is appended to the WHERE clause as written, and param names its placeholder, which is
// bound to value.
struct TabCondition {
    StatusTab tab;
    const char *name;
    const char *caption;
    const char *fragment; // nullptr: no condition
    const char *param;
    QVariant value;
};

const QList<TabCondition> &tabConditions()
{
    // The order of these entries is the order of the status tabs, and so of the grids on the list
    // page.
    static const QList<TabCondition> conditions = {
        {StatusTab::All, "tabx1", "全部", nullptr, nullptr, {}},
        {StatusTab::NotPrinted, "tabx2", "未打印", " and sfdy= :sfdy", "sfdy",
         SqlValue::boolean(false)},
        {StatusTab::Printed, "tabx3", "已打印", " and sfdy= :sfdy", "sfdy",
         SqlValue::boolean(true)},
        {StatusTab::Unpaid, "tabx10", "未付款", " and sffk= :sffk", "sffk",
         SqlValue::text(QStringLiteral("否"))},
        {StatusTab::Paid, "tabx4", "已付款", " and sffk= :sffk", "sffk",
         SqlValue::text(QStringLiteral("是"))},
        {StatusTab::Shipped, "tabx5", "已发货", " and sffh= :sffh", "sffh",
         SqlValue::text(QStringLiteral("是"))},
        {StatusTab::Refund, "tabx6", "退款中", " and sfthth= :sfthth", "sfthth",
         SqlValue::text(QStringLiteral("是"))},
        {StatusTab::Exchange, "tabx7", "换货中", " and sfhf= :sfhf", "sfhf",
         SqlValue::text(QStringLiteral("是"))},
        {StatusTab::Held, "tabx8", "屯货", " and sfth= :sfth", "sfth", SqlValue::boolean(true)},
        {StatusTab::Closed, "tabx9", "其它状态", " and ddzt= :ddzt", "ddzt",
         SqlValue::text(QStringLiteral("交易关闭"))},
    };
    return conditions;
}

// A tab that is not in the table falls back to the first entry, All, which adds no condition.
const TabCondition &conditionOf(StatusTab tab)
{
    for (const TabCondition &condition : tabConditions()) {
        if (condition.tab == tab)
            return condition;
    }
    return tabConditions().first();
}

} // namespace

InvalidDateError::InvalidDateError(const QString &text)
    : InputError(QStringLiteral("'%1' 不是有效的日期").arg(text)), m_text(text)
{
}

// For each date format the date alone is tried first, then the date with a time. Worked example:
// "2011-5-8 9:30" fails "yyyy-M-d" and "yyyy-M-d H:mm:ss", then matches "yyyy-M-d H:mm". A date
// alone reads as midnight.
QDateTime OrderListQuery::parseDateText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // "M" and "d" also read two digits, so these take "2011-05-08" and "2011-5-8" alike.
    static const char *const dateFormats[] = {"yyyy-M-d", "yyyy/M/d"};
    static const char *const timeFormats[] = {"H:mm:ss", "H:mm"};
    for (const char *format : dateFormats) {
        const QDate day = QDate::fromString(trimmed, QLatin1String(format));
        if (day.isValid())
            return QDateTime(day, QTime(0, 0));
        for (const char *timeFormat : timeFormats) {
            const QDateTime moment = QDateTime::fromString(
                trimmed, QLatin1String(format) + QLatin1Char(' ') + QLatin1String(timeFormat));
            if (moment.isValid())
                return moment;
        }
    }
    // Text no format accepts, such as "2011.5.8", throws; the message quotes the untrimmed text.
    throw InvalidDateError(text);
}

OrderListQuery::Statement OrderListQuery::build(const OrderListFilter &filter)
{
    // Both dates are parsed before any filter line is added, so an unreadable date throws before
    // the statement is complete.
    Statement statement;
    // "+sjcjrq": the date range is tested on the entries of ix_ddb_order, which gives the
    // list's order, so the list is read along it a slice at a time; a search of the date
    // index would have SQLite sort every listed row first.
    if (filter.mergeView) {
        statement.lines << QStringLiteral("select * from tb_ddb where iid in (select min(iid) from "
                                          "tb_ddb where +sjcjrq>= :rq1 and +sjcjrq<= :rq2     ");
    } else {
        statement.lines << QStringLiteral("select * from tb_ddb where +sjcjrq>= :rq1 and "
                                          "+sjcjrq<= :rq2 ");
    }
    statement.params << qMakePair(QStringLiteral("rq1"),
                                  SqlValue::dateTime(parseDateText(filter.dateFrom)));
    statement.params << qMakePair(QStringLiteral("rq2"),
                                  SqlValue::dateTime(parseDateText(filter.dateTo)));

    // Filters are exact matches on the text as typed, blanks included.
    if (!filter.buyer.isEmpty()) {
        statement.lines << QStringLiteral(" and tbyhm= :tbyhm");
        statement.params << qMakePair(QStringLiteral("tbyhm"), SqlValue::text(filter.buyer));
    }
    if (!filter.product.isEmpty()) {
        statement.lines << QStringLiteral(" and cpmc= :cpmc");
        statement.params << qMakePair(QStringLiteral("cpmc"), SqlValue::text(filter.product));
    }
    const TabCondition &condition = conditionOf(filter.tab);
    if (condition.fragment) {
        statement.lines << QString::fromUtf8(condition.fragment);
        statement.params << qMakePair(QString::fromLatin1(condition.param), condition.value);
    }
    // In the merge view every condition above ends up inside the subquery. For Paid the statement
    // reads "select * from tb_ddb where iid in (select min(iid) from tb_ddb where +sjcjrq>= :rq1
    // and +sjcjrq<= :rq2 and sffk= :sffk group by tbyhm,sjcjrq) order by hbxh,iid".
    if (filter.mergeView)
        statement.lines << QStringLiteral(" group by tbyhm,sjcjrq) ");
    statement.lines << QStringLiteral(" order by hbxh,iid");
    return statement;
}

void OrderListQuery::run(const OrderListFilter &filter, DataSet &orders)
{
    orders.close();
    open(build(filter), orders);
}

void OrderListQuery::open(const Statement &statement, DataSet &orders)
{
    // The data set is closed before its SQL is cleared, and every line is added before any
    // parameter is set and the set is opened.
    orders.close();
    orders.clearSql();
    orders.clearParams();
    for (const QString &line : statement.lines)
        orders.addLine(line);
    for (const auto &param : statement.params)
        orders.setParam(param.first, param.second);
    orders.open();
}

// All has no fragment, so it gives an empty condition.
OrderListQuery::StatusCondition OrderListQuery::statusCondition(StatusTab tab)
{
    const TabCondition &condition = conditionOf(tab);
    if (!condition.fragment)
        return {};
    return {QString::fromUtf8(condition.fragment), QString::fromLatin1(condition.param),
            condition.value};
}

QString OrderListQuery::tabName(StatusTab tab)
{
    return QString::fromLatin1(conditionOf(tab).name);
}

QString OrderListQuery::tabCaption(StatusTab tab)
{
    return QString::fromUtf8(conditionOf(tab).caption);
}

QList<StatusTab> OrderListQuery::allTabs()
{
    QList<StatusTab> tabs;
    for (const TabCondition &condition : tabConditions())
        tabs << condition.tab;
    return tabs;
}
