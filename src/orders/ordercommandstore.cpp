/*
 * Carries out the order commands' reads and writes on tb_ddb through the store's connection m_db.
 * List edits walk a DataSet's rows inside a Transaction and reread the list when they fail; the
 * deletes and unship are single bound statements. The group commands refill scratch tables
 * (tb_hb2, tb_hbxhb, tb_hbxz2) for a range in one transaction and then read them back. addRange
 * and bindRange add and bind the same optional conditions there. openHalfPrintedList and the
 * choice openers give a DataSet a new statement and reopen it.
 */
#include "ordercommandstore.h"

#include <cstdio>

#include <QStringList>
#include <QVariant>

#include "dataset.h"
#include "query.h"
#include "sqlvalue.h"
#include "transaction.h"

namespace {

const QString closedTrade = QStringLiteral("交易关闭");

// The list went ahead of a rolled-back table: drop the pending edit and read it again.
void rereadAfterFailure(DataSet &orders)
{
    // Catches everything, so the caller can rethrow the first error unchanged.
    try {
        // An edit left pending by the failure is cancelled before the reopen.
        if (orders.isOpen() && orders.state() != DataSet::State::Browse)
            orders.cancel();
        if (orders.isOpen()) {
            orders.reopen();
            orders.first();
        }
    } catch (const std::exception &error) {
        // The first failure is the one to report; this one goes to the log.
        std::fprintf(stderr, "The order list could not be read again: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "The order list could not be read again.\n");
    }
}

// The range's conditions after "where", with the two optional filters.
void addRange(Query &query, const ListRange &range)
{
    // Spaces on both sides let this text follow "where" and the filters follow it.
    query.add(QStringLiteral(" sjcjrq>= :rq1 and sjcjrq<= :rq2 "));
    // Empty buyer or product adds no condition, and bindRange then binds no parameter of that
    // name; the two functions must stay in step.
    if (!range.buyer.isEmpty())
        query.add(QStringLiteral(" and tbyhm= :tbyhm"));
    if (!range.product.isEmpty())
        query.add(QStringLiteral(" and cpmc= :cpmc"));
}

void bindRange(Query &query, const ListRange &range)
{
    query.bindDateTime(QStringLiteral("rq1"), range.from);
    query.bindDateTime(QStringLiteral("rq2"), range.to);
    if (!range.buyer.isEmpty())
        query.bindText(QStringLiteral("tbyhm"), range.buyer);
    if (!range.product.isEmpty())
        query.bindText(QStringLiteral("cpmc"), range.product);
}

// The current row holds the values already: writing them again would change nothing.
bool holdsValues(const DataSet &orders, const QVariantMap &values)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        // Any differing field means the row needs the write.
        if (orders.field(it.key()) != it.value())
            return false;
    }
    return true;
}

void run(const Connection &db, const QString &sql)
{
    Query query(db);
    query.setSql(sql);
    query.exec();
}

} // namespace

void OrderCommandStore::editListed(DataSet &orders,
                                   const std::function<bool(const DataSet &)> &inScope,
                                   const QVariantMap &values) const
{
    if (!orders.isOpen())
        return;
    orders.fetchAll(); // every listed order in scope is changed
    // Views are suspended so the grids don't follow every row move and post; both ways out resume
    // them.
    orders.suspendViews();
    try {
        Transaction transaction(m_db);
        for (int row = 0; row < orders.rowCount(); ++row) {
            orders.setCurrentRow(row);
            // Rows out of scope, or already holding the values, are not edited and cost no post.
            if (!inScope(orders) || holdsValues(orders, values))
                continue;
            orders.edit();
            for (auto it = values.constBegin(); it != values.constEnd(); ++it)
                orders.setField(it.key(), it.value());
            orders.post();
        }
        // Nothing is committed unless every post succeeded; on a throw the list, already changed,
        // is reread from the table.
        transaction.commit();
    } catch (...) {
        // Reread before the views resume, so the grids come back showing the table's rows.
        rereadAfterFailure(orders);
        orders.resumeViews();
        throw;
    }
    // The loop moved the current row; success leaves it on the first row.
    orders.first();
    orders.resumeViews();
}

void OrderCommandStore::editCurrent(DataSet &orders, const QVariantMap &values) const
{
    try {
        // One row and no transaction: the post writes only the current row.
        orders.edit();
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            orders.setField(it.key(), it.value());
        orders.post();
    } catch (...) {
        rereadAfterFailure(orders);
        throw;
    }
}

int OrderCommandStore::unship(qint64 mergeNumber, qint64 iid) const
{
    Query query(m_db);
    // Merge number 0 means an ungrouped order, so only the row with that iid changes; otherwise
    // every row of the group does.
    if (mergeNumber != 0) {
        query.setSql(QStringLiteral("update tb_ddb set sffh= :sffh where hbxh= :hbxh "));
        query.bindInteger(QStringLiteral("hbxh"), mergeNumber);
    } else {
        query.setSql(QStringLiteral("update tb_ddb set sffh= :sffh where iid= :iid "));
        query.bindInteger(QStringLiteral("iid"), iid);
    }
    query.bindText(QStringLiteral("sffh"), QStringLiteral("否"));
    query.exec();
    // 0 when the order is no longer in the table; the caller reports on it.
    return query.rowsAffected();
}

void OrderCommandStore::deleteTicked(DataSet &orders) const
{
    if (!orders.isOpen())
        return;
    orders.fetchAll(); // ticked orders anywhere in the list
    Transaction transaction(m_db);
    // One statement, rebound for each ticked row; rows are read by index, so the current row does
    // not move.
    Query query(m_db);
    query.setSql(QStringLiteral("delete from tb_ddb where iid= :iid "));
    for (int row = 0; row < orders.rowCount(); ++row) {
        if (!orders.value(row, QStringLiteral("sfxz")).toBool())
            continue;
        query.bindInteger(QStringLiteral("iid"),
                          orders.value(row, QStringLiteral("iid")).toLongLong());
        query.exec();
    }
    // All ticked rows go or none; the list itself is not changed here, so the caller refreshes it.
    transaction.commit();
}

void OrderCommandStore::deleteCapturedOnOrBefore(const QDate &day) const
{
    Query query(m_db);
    query.setSql(QStringLiteral("delete from tb_ddb where sjcjrq<= :sjcjrq "));
    query.bindDate(QStringLiteral("sjcjrq"), day);
    query.exec();
}

void OrderCommandStore::deleteAll() const
{
    run(m_db, QStringLiteral("delete from tb_ddb"));
}

void OrderCommandStore::deleteCapturedOn(const QDate &day) const
{
    Query query(m_db);
    query.setSql(QStringLiteral("delete from tb_ddb where sjcjrq= :sjcjrq "));
    query.bindDate(QStringLiteral("sjcjrq"), day);
    query.exec();
}

void OrderCommandStore::deleteClosedCapturedOn(const QDate &day) const
{
    Query query(m_db);
    query.setSql(QStringLiteral("delete from tb_ddb where sjcjrq= :sjcjrq and ddzt= :ddzt "));
    query.bindDate(QStringLiteral("sjcjrq"), day);
    query.bindText(QStringLiteral("ddzt"), closedTrade);
    query.exec();
}

void OrderCommandStore::deleteAllClosed() const
{
    Query query(m_db);
    query.setSql(QStringLiteral("delete from tb_ddb where  ddzt= :ddzt "));
    query.bindText(QStringLiteral("ddzt"), closedTrade);
    query.exec();
}

QList<qint64> OrderCommandStore::halfPrintedGroups(const ListRange &range) const
{
    // The clearing and both fills share one transaction, so the scratch tables never hold half a
    // run.
    Transaction transaction(m_db);
    run(m_db, QStringLiteral("delete from tb_hbxhb"));
    run(m_db, QStringLiteral("delete from tb_hb2"));

    // The numbered groups of the range, in order.
    Query groups(m_db);
    groups.add(QStringLiteral("insert into tb_hb2(hbxh) select distinct hbxh from tb_ddb where"));
    addRange(groups, range);
    // Group 0 is left out: it holds ungrouped orders, not a merge group.
    groups.add(QStringLiteral(" and hbxh<> 0 order by hbxh"));
    bindRange(groups, range);
    groups.exec();

    // Those with printed and unprinted rows, counted over the whole table.
    run(m_db, QStringLiteral("insert into tb_hbxhb(hbxh) select d.hbxh from tb_ddb d"
                             " join tb_hb2 h on h.hbxh= d.hbxh group by d.hbxh, h.iid"
                             " having sum(case when d.sfdy= 0 then 1 else 0 end)> 0"
                             " and sum(case when d.sfdy<> 0 then 1 else 0 end)> 0 order by h.iid"));
    // A group qualifies when it has a row with sfdy 0 and a row with sfdy nonzero: rows 0,1,1
    // qualify, rows 1,1 do not.
    transaction.commit();

    Query read(m_db);
    // Read after the commit, in the order of the scratch table's iid.
    read.setSql(QStringLiteral("select hbxh from tb_hbxhb order by iid "));
    read.exec();
    QList<qint64> numbers;
    while (read.next())
        numbers << read.value(0).toLongLong();
    return numbers;
}

void OrderCommandStore::openHalfPrintedList(DataSet &orders, const ListRange &range,
                                            const QList<qint64> &groups)
{
    QStringList numbers;
    for (qint64 number : groups)
        numbers << QString::number(number);
    // The list's old statement and parameters are cleared before the new one is built.
    orders.close();
    orders.clearSql();
    orders.clearParams();
    orders.addLine(QStringLiteral(
        "select * from tb_ddb where hbxh in (select value from json_each(:hbxhs)) and  "
        "sjcjrq>= :rq1 and sjcjrq<= :rq2 "));
    if (!range.buyer.isEmpty())
        orders.addLine(QStringLiteral(" and tbyhm= :tbyhm"));
    if (!range.product.isEmpty())
        orders.addLine(QStringLiteral(" and cpmc= :cpmc"));
    orders.addLine(QStringLiteral(" order by hbxh,iid"));
    // Edits made in the new list post to tb_ddb.
    orders.setUpdateTable(QStringLiteral("tb_ddb"));
    // One parameter, a JSON array of numbers: the list keeps its groups at every reopen.
    orders.setParam(
        QStringLiteral("hbxhs"),
        SqlValue::text(QLatin1Char('[') + numbers.join(QLatin1Char(',')) + QLatin1Char(']')));
    orders.setParam(QStringLiteral("rq1"), SqlValue::dateTime(range.from));
    orders.setParam(QStringLiteral("rq2"), SqlValue::dateTime(range.to));
    if (!range.buyer.isEmpty())
        orders.setParam(QStringLiteral("tbyhm"), SqlValue::text(range.buyer));
    if (!range.product.isEmpty())
        orders.setParam(QStringLiteral("cpmc"), SqlValue::text(range.product));
    orders.open();
}

QList<OrderCommandStore::GroupAddress>
OrderCommandStore::refillGroupAddresses(const ListRange &range) const
{
    // The clearing of tb_hbxhb and tb_hbxz2 and the fill share one transaction.
    Transaction transaction(m_db);
    run(m_db, QStringLiteral("delete from tb_hbxhb"));
    run(m_db, QStringLiteral("delete from tb_hbxz2"));
    Query fill(m_db);
    // One row per distinct group, address, buyer and region, so a group with two addresses gives
    // two rows.
    fill.add(QStringLiteral("insert into tb_hbxz2(hbxh,sfrdz,tbyhm,sfsf,sfsq,sfdq)"
                            " select distinct hbxh,sfrdz,tbyhm,sfsf,sfsq,sfdq from tb_ddb where"));
    addRange(fill, range);
    fill.add(QStringLiteral(" and hbxh<> 0 order by hbxh"));
    bindRange(fill, range);
    fill.exec();
    transaction.commit();

    Query read(m_db);
    read.setSql(QStringLiteral("select * from tb_hbxz2 order by iid "));
    read.exec();
    QList<GroupAddress> addresses;
    while (read.next()) {
        GroupAddress a;
        a.row = read.value(QStringLiteral("iid")).toLongLong();
        a.mergeNumber = read.value(QStringLiteral("hbxh")).toLongLong();
        a.buyer = read.value(QStringLiteral("tbyhm")).toString();
        a.address = read.value(QStringLiteral("sfrdz")).toString();
        a.province = read.value(QStringLiteral("sfsf")).toString();
        a.city = read.value(QStringLiteral("sfsq")).toString();
        a.district = read.value(QStringLiteral("sfdq")).toString();
        addresses << a;
    }
    return addresses;
}

int OrderCommandStore::unresolvedAddresses(qint64 mergeNumber) const
{
    Query query(m_db);
    query.setSql(
        QStringLiteral("select count(*) as expr1001 from tb_hbxz2 where hbxh= :hbxh and bz= :bz"));
    query.bindInteger(QStringLiteral("hbxh"), mergeNumber);
    query.bindText(QStringLiteral("bz"), QStringLiteral("N"));
    query.exec();
    // No result row counts as 0.
    return query.next() ? query.value(0).toInt() : 0;
}

void OrderCommandStore::applyGroupAddress(const GroupAddress &a) const
{
    // Group 0 is skipped: an update by hbxh 0 would rewrite every ungrouped order.
    if (a.mergeNumber == 0)
        return;
    Transaction transaction(m_db);
    Query update(m_db);
    update.setSql(QStringLiteral("update tb_ddb set sfrdz= :sfrdz,sfsf= :sfsf,sfsq= :sfsq,"
                                 "sfdq= :sfdq where hbxh= :hbxh "));
    update.bindText(QStringLiteral("sfrdz"), a.address);
    update.bindText(QStringLiteral("sfsf"), a.province);
    update.bindText(QStringLiteral("sfsq"), a.city);
    update.bindText(QStringLiteral("sfdq"), a.district);
    update.bindInteger(QStringLiteral("hbxh"), a.mergeNumber);
    update.exec();
    Query resolved(m_db);
    // Every tb_hbxz2 row of the group is marked Y, in the same transaction as the address update,
    // so the group's other addresses count as resolved.
    resolved.setSql(QStringLiteral("update tb_hbxz2 set bz= :bz where hbxh= :hbxh "));
    resolved.bindText(QStringLiteral("bz"), QStringLiteral("Y"));
    resolved.bindInteger(QStringLiteral("hbxh"), a.mergeNumber);
    resolved.exec();
    transaction.commit();
}

QStringList OrderCommandStore::distinctCouriers() const
{
    Query query(m_db);
    query.setSql(QStringLiteral("select distinct kdmc from tb_kdmcb order by kdmc "));
    query.exec();
    QStringList couriers;
    while (query.next())
        couriers << query.value(0).toString();
    return couriers;
}

namespace {

// Resets the dataset to the given statement and opens it; the alias returned names the statement's
// column for the caller.
QString openChoices(DataSet &choices, const QString &sql, const QString &alias)
{
    choices.close();
    choices.clearSql();
    choices.clearParams();
    choices.setSql(sql);
    choices.open();
    return alias;
}

} // namespace

QString OrderCommandStore::openStatusChoices(DataSet &choices)
{
    // The returned alias must equal the column alias in the statement, or the caller's column
    // lookup misses.
    return openChoices(
        choices,
        QStringLiteral("select ddzt as 订单状态可用键盘上下箭头选择也可移动鼠标中间滚轮 "
                       "from tb_ddztb "),
        QStringLiteral("订单状态可用键盘上下箭头选择也可移动鼠标中间滚轮"));
}

QString OrderCommandStore::openCourierChoices(DataSet &choices)
{
    return openChoices(
        choices,
        QStringLiteral("select kdmc as 快递名称可用键盘上下箭头选择也可移动鼠标中间滚轮 "
                       "from tb_kdmcb "),
        QStringLiteral("快递名称可用键盘上下箭头选择也可移动鼠标中间滚轮"));
}
