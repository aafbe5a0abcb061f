/*
 * Builds the combined query's parameterised statement over tb_ddb from the typed conditions and
 * opens the order list on it. build adds one line and one named parameter per filled box; empty
 * boxes add nothing, except the receiver name, whose condition is always present. run hands the
 * statement to OrderListQuery::open.
 */
#include "combinedquery.h"

#include "dataset.h"
#include "orderlistquery.h"
#include "sqlvalue.h"

CombinedQuery::Statement CombinedQuery::build(const CombinedQueryConditions &c)
{
    Statement s;
    // Keeps each statement line and its parameter together, so one is never added without the
    // other.
    const auto add = [&s](const char *line, const char *name, const QVariant &value) {
        s.lines << QString::fromUtf8(line);
        s.params << qMakePair(QString::fromLatin1(name), value);
    };
    const auto prefix = [](const QString &text) {
        return SqlValue::text(text + QStringLiteral("%"));
    };
    // An empty name box binds "%" alone, so the condition then passes any non-null receiver name.
    add("select * from tb_ddb where sfrxm like :sfrxm ", "sfrxm", prefix(c.receiverName));
    // The phone number must equal either the mobile or the telephone column exactly; it is bound
    // twice, once under each parameter name.
    if (!c.phone.isEmpty()) {
        s.lines << QStringLiteral(" and (sjh= :sjh or dhhm= :dhhm ) ");
        s.params << qMakePair(QStringLiteral("sjh"), SqlValue::text(c.phone));
        s.params << qMakePair(QStringLiteral("dhhm"), SqlValue::text(c.phone));
    }
    if (!c.orderNumber.isEmpty())
        add(" and ddh like :ddh ", "ddh", prefix(c.orderNumber));
    if (!c.province.isEmpty())
        add(" and sfsf = :sfsf ", "sfsf", SqlValue::text(c.province));
    if (!c.product.isEmpty())
        add(" and cpmc like :cpmc ", "cpmc", prefix(c.product));
    if (!c.waybill.isEmpty())
        add(" and kddh= :kddh ", "kddh", SqlValue::text(c.waybill));
    if (!c.buyerMessage.isEmpty())
        add(" and bz like :bz ", "bz", prefix(c.buyerMessage));
    if (!c.sellerNote.isEmpty())
        add(" and mfbz like :mfbz ", "mfbz", prefix(c.sellerNote));
    if (!c.status.isEmpty())
        add(" and ddzt = :ddzt ", "ddzt", SqlValue::text(c.status));
    if (!c.buyerShop.isEmpty())
        add(" and tbyhm like :tbyhm ", "tbyhm", prefix(c.buyerShop));
    // Both date bounds are inclusive. A filled box that is not a date throws InvalidDateError from
    // here, before anything is run.
    if (!c.dateFrom.isEmpty())
        add(" and sjcjrq>= :sjcjrq1 ", "sjcjrq1",
            SqlValue::dateTime(OrderListQuery::parseDateText(c.dateFrom)));
    if (!c.dateTo.isEmpty())
        add(" and sjcjrq<= :sjcjrq2 ", "sjcjrq2",
            SqlValue::dateTime(OrderListQuery::parseDateText(c.dateTo)));
    // Sorting on the merge number keeps the rows of one merge group next to each other.
    s.lines << QStringLiteral(" order by hbxh ");
    return s;
}

void CombinedQuery::run(const CombinedQueryConditions &conditions, DataSet &orders)
{
    // build is evaluated before open is called, so a bad date throws before the data set is
    // touched.
    OrderListQuery::open(build(conditions), orders);
}
