/*
 * Runs the SQL behind the waybill-number lists and the barcode check, over one Connection held by
 * value. The pre-scanned numbers live in tb_kddhb. The increment records merge groups in the
 * scratch table tb_hbxhb and writes kddh into tb_ddb. The static loaders rebuild the shared
 * shipping-list DataSet's SQL and parameters and reopen it on tb_ddb. The barcode check runs in
 * order: loadCheckGroup copies one merge group into tb_ddbq, findBarcode and addChecked record
 * scanned goods in tb_hdb with their tb_ddb iid as oldiid, and numberChecked uses those oldiid
 * values to number just the checked rows.
 */
#include "scanliststore.h"

#include <QDateTime>

#include "dataset.h"
#include "mergenumbers.h"
#include "query.h"
#include "schema.h"
#include "sqlvalue.h"
#include "transaction.h"
#include "waybillnumbers.h"

namespace {

// The sffh value of rows not yet shipped; the number writers bind it so that shipped rows keep the
// waybill number they went out under.
const QString notShipped = QStringLiteral("否");

// Every shipping-list loader ends here, so the list always has tb_ddb as its update table and is
// opened only once its SQL and parameters are complete.
void openShippingList(DataSet &shippingList)
{
    shippingList.setUpdateTable(QStringLiteral("tb_ddb"));
    shippingList.open();
}

// The deal-date range, whole days at both ends.
void bindRange(DataSet &shippingList, const QDate &from, const QDate &to)
{
    shippingList.setParam(QStringLiteral("rq1"), SqlValue::date(from));
    shippingList.setParam(QStringLiteral("rq2"), SqlValue::date(to));
}

// A whole scratch table in the order its rows were added, editable.
void openInRowOrder(DataSet &rows, const QString &table)
{
    // Closing first lets the new SQL take effect on a data set that may already be open.
    rows.close();
    rows.setSql(QStringLiteral("select * from ") + table + QStringLiteral(" order by iid "));
    rows.setUpdateTable(table);
    rows.open();
}

} // namespace

// Every query of the store goes through this copy of the connection.
ScanListStore::ScanListStore(const Connection &db) : m_db(db) {}

// Counts the matching rows; an empty result counts as not listed, and any count of one or more,
// duplicates included, gives true.
bool ScanListStore::isListed(const QString &kddh) const
{
    Query q(m_db);
    q.setSql(QStringLiteral("select count(*) as expr1001 from tb_kddhb where kddh= :kddh "));
    q.bindText(QStringLiteral("kddh"), kddh);
    q.exec();
    return q.next() && q.value(0).toLongLong() > 0;
}

// Checks with isListed first, so a number scanned twice returns false and leaves a single row; the
// caller can tell a repeat scan from a new one.
bool ScanListStore::addToList(const QString &kddh)
{
    if (isListed(kddh))
        return false;
    Query q(m_db);
    q.setSql(QStringLiteral("insert into tb_kddhb(kddh) values(:kddh)"));
    q.bindText(QStringLiteral("kddh"), kddh);
    q.exec();
    return true;
}

void ScanListStore::clearList()
{
    Query q(m_db);
    q.setSql(QStringLiteral("delete from tb_kddhb "));
    q.exec();
}

// Walks the listed numbers by iid and sets sfth on every tb_ddb row carrying that number; a number
// that matches no order changes nothing.
void ScanListStore::markListedHeld()
{
    Transaction transaction(m_db);
    Query listed(m_db);
    listed.setSql(QStringLiteral("select kddh from tb_kddhb order by iid "));
    listed.exec();
    Query q(m_db);
    // Prepared once and rebound for each listed number.
    q.setSql(QStringLiteral("update tb_ddb set sfth= :sfth where kddh= :kddh "));
    while (listed.next()) {
        q.bindBool(QStringLiteral("sfth"), true);
        q.bindText(QStringLiteral("kddh"), listed.value(0).toString());
        q.exec();
    }
    transaction.commit();
}

void ScanListStore::openList(DataSet &scannedNumbers)
{
    openInRowOrder(scannedNumbers, QStringLiteral("tb_kddhb"));
}

ScanListStore::Increment ScanListStore::incrementFromCurrentRow(const DataSet &shippingList,
                                                                const QString &start)
{
    const QList<qint64> groups = MergeNumbers::groupsInList(shippingList, shippingList.currentRow(),
                                                            MergeNumbers::Rows::All);
    Increment increment;
    if (groups.size() > 1 && !WaybillNumbers::hasNumericTail(start)) {
        increment.badTail = WaybillNumbers::tail(start);
        return increment;
    }
    // Example: with groups 7, 9 and 12 and start S, group 7 gets S, group 9 gets advance(S, 1),
    // and group 12 gets one more than that. A single group is numbered even when the tail of start
    // is not numeric; no groups gives an empty list and no badTail.
    QString number = start;
    for (qint64 hbxh : groups) {
        increment.numbers.append({hbxh, number});
        number = WaybillNumbers::advance(number, 1);
    }
    return increment;
}

// Each group is recorded in tb_hbxhb, and its unshipped tb_ddb rows get its kddh. Progress is
// reported as (done, total), e.g. 1/3, 2/3, 3/3 for three groups.
void ScanListStore::numberGroups(const QList<GroupNumber> &numbers, const StopToken &stop,
                                 const std::function<void(int done, int total)> &progress)
{
    Transaction transaction(m_db);
    Query q(m_db);
    // Emptied first, so that afterwards the table holds only the groups of this call.
    q.setSql(QStringLiteral("delete from tb_hbxhb "));
    q.exec();
    Query insert(m_db);
    insert.setSql(QStringLiteral("insert into tb_hbxhb(hbxh) values(:hbxh )"));
    Query update(m_db);
    update.setSql(
        QStringLiteral("update tb_ddb set kddh= :kddh where hbxh= :hbxh and sffh= :sffh "));
    int done = 0;
    for (const GroupNumber &number : numbers) {
        stop.throwIfStopped(); // the transaction rolls back
        insert.bindInteger(QStringLiteral("hbxh"), number.hbxh);
        insert.exec();
        update.bindText(QStringLiteral("kddh"), number.kddh);
        update.bindInteger(QStringLiteral("hbxh"), number.hbxh);
        update.bindText(QStringLiteral("sffh"), notShipped);
        update.exec();
        if (progress)
            progress(++done, int(numbers.size()));
    }
    // A stop that arrives during the last group's write is still caught here, before the commit.
    stop.throwIfStopped();
    transaction.commit();
}

// Rows of the group that already have a number keep it. No sffh test is made here, and when the
// group has no unnumbered rows the update changes nothing.
void ScanListStore::numberUnnumbered(qint64 hbxh, const QString &kddh)
{
    Query q(m_db);
    q.setSql(QStringLiteral("update tb_ddb set kddh= :kddh3 where hbxh= :hbxh and (kddh= '' or "
                            "kddh is null)"));
    q.bindText(QStringLiteral("kddh3"), kddh);
    q.bindInteger(QStringLiteral("hbxh"), hbxh);
    q.exec();
}

void ScanListStore::loadByWaybill(DataSet &shippingList, const QString &kddh, bool inRowOrder)
{
    // Every loader reuses the one shipping-list data set. It is therefore closed, and its previous
    // SQL and parameters are dropped, before the statement is rebuilt line by line.
    shippingList.close();
    shippingList.clearSql();
    shippingList.clearParams();
    shippingList.addLine(inRowOrder
                             ? QStringLiteral("select * from tb_ddb where kddh= :kddh order by iid")
                             : QStringLiteral("select * from tb_ddb where kddh= :kddh "));
    shippingList.setParam(QStringLiteral("kddh"), SqlValue::text(kddh));
    openShippingList(shippingList);
}

void ScanListStore::loadNumbered(DataSet &shippingList, const QDate &from, const QDate &to,
                                 qint64 hbxh, const QString &kddh)
{
    shippingList.close();
    shippingList.clearSql();
    shippingList.clearParams();
    // Only rows whose dcjrq falls in the range and whose ddh is 14 characters long are taken.
    shippingList.addLine(QStringLiteral(
        "select * from tb_ddb where dcjrq>= :rq1 and dcjrq<= :rq2 and   length(ddh)=14 "));
    bindRange(shippingList, from, to);
    // Group 0 means no group filter: with hbxh 0, the statement tests only the date range, the ddh
    // length and kddh.
    if (hbxh != 0) {
        shippingList.addLine(QStringLiteral(" and hbxh= :hbxh "));
        shippingList.setParam(QStringLiteral("hbxh"), SqlValue::integer(hbxh));
    }
    shippingList.addLine(QStringLiteral(" and kddh= :kddh "));
    shippingList.setParam(QStringLiteral("kddh"), SqlValue::text(kddh));
    // Ordering by hbxh and then iid keeps each merge group's rows together, in insertion order.
    shippingList.addLine(QStringLiteral(" order by hbxh ,iid "));
    openShippingList(shippingList);
}

void ScanListStore::loadUnnumbered(DataSet &shippingList, const QDate &from, const QDate &to,
                                   qint64 hbxh)
{
    shippingList.close();
    shippingList.clearSql();
    shippingList.clearParams();
    shippingList.addLine(QStringLiteral(
        "select * from tb_ddb where dcjrq>= :rq1 and dcjrq<= :rq2 and   length(ddh)=14 "));
    bindRange(shippingList, from, to);
    // The group filter is always added here, so hbxh 0 selects the rows whose hbxh is 0 rather
    // than every group.
    shippingList.addLine(QStringLiteral(" and hbxh= :hbxh "));
    shippingList.setParam(QStringLiteral("hbxh"), SqlValue::integer(hbxh));
    // Both the empty text and NULL count as no number, the same test numberUnnumbered uses.
    shippingList.addLine(QStringLiteral(" and (kddh= '' or kddh is null) "));
    shippingList.addLine(QStringLiteral(" order by hbxh ,iid "));
    openShippingList(shippingList);
}

void ScanListStore::loadCheckGroup(qint64 hbxh)
{
    // Explicit columns, the key included: the copies keep the iid of their rows.
    const QString columns = Schema::columnList(Schema::columnsOf(QStringLiteral("tb_ddb")));
    // The delete and the copy commit together, so tb_ddbq ends up holding only the rows of hbxh,
    // each under its tb_ddb iid.
    Transaction transaction(m_db);
    Query q(m_db);
    q.setSql(QStringLiteral("delete from tb_ddbq "));
    q.exec();
    q.setSql(QStringLiteral("insert into tb_ddbq(") + columns + QStringLiteral(") select ") +
             columns + QStringLiteral(" from tb_ddb where hbxh= :hbxh "));
    q.bindInteger(QStringLiteral("hbxh"), hbxh);
    q.exec();
    transaction.commit();
}

void ScanListStore::openCheckGroup(DataSet &checkGroup)
{
    openInRowOrder(checkGroup, QStringLiteral("tb_ddbq"));
}

void ScanListStore::openChecked(DataSet &checkedGoods)
{
    openInRowOrder(checkedGoods, QStringLiteral("tb_hdb"));
}

// Searches tb_ddbq, so only barcodes of the group last loaded by loadCheckGroup are found. When
// several rows share a barcode, the lowest iid wins; no match gives nullopt.
std::optional<ScanListStore::CheckRow> ScanListStore::findBarcode(const QString &cpxhgg) const
{
    Query q(m_db);
    q.setSql(QStringLiteral("select * from tb_ddbq where cpxhgg= :cpxhgg order by iid "));
    q.bindText(QStringLiteral("cpxhgg"), cpxhgg);
    q.exec();
    if (!q.next())
        return std::nullopt;
    return CheckRow{
        q.value(QStringLiteral("hbxh")).toLongLong(), q.value(QStringLiteral("cpmc")).toString(),
        q.value(QStringLiteral("cpxhgg")).toString(), q.value(QStringLiteral("iid")).toLongLong()};
}

// The row's iid is stored as oldiid, which ties the checked good to its tb_ddb row for
// numberChecked; the tb_hdb row's own iid is not set here.
void ScanListStore::addChecked(const CheckRow &row)
{
    Query q(m_db);
    q.setSql(QStringLiteral("insert into tb_hdb(hbxh,cpmc,cpxhgg,oldiid) "
                            "values(:hbxh,:cpmc,:cpxhgg,:oldiid )"));
    q.bindInteger(QStringLiteral("hbxh"), row.hbxh);
    q.bindText(QStringLiteral("cpmc"), row.cpmc);
    q.bindText(QStringLiteral("cpxhgg"), row.cpxhgg);
    q.bindInteger(QStringLiteral("oldiid"), row.iid);
    q.exec();
}

// Example: group 5 has unshipped rows with iid 10, 11 and 12, and tb_hdb holds oldiid 10 and 12
// for it. Rows 10 and 12 get kddh, and row 11 ends with no number. Shipped rows are left alone in
// both steps.
void ScanListStore::numberChecked(qint64 hbxh, const QString &kddh)
{
    Transaction transaction(m_db);
    Query q(m_db);
    q.setSql(QStringLiteral("update tb_ddb set kddh= :kddh where hbxh= :hbxh and sffh= :sffh "));
    // Binds a null text, taking the number off every unshipped row of the group before the checked
    // ones get it.
    q.bindText(QStringLiteral("kddh"), QString());
    q.bindInteger(QStringLiteral("hbxh"), hbxh);
    q.bindText(QStringLiteral("sffh"), notShipped);
    q.exec();
    // Only the rows checked for this group: leftovers of an earlier parcel stay unnumbered.
    Query checked(m_db);
    checked.setSql(QStringLiteral("select oldiid from tb_hdb where hbxh= :hbxh order by iid "));
    checked.bindInteger(QStringLiteral("hbxh"), hbxh);
    checked.exec();
    // The same query is given new SQL and is rebound for each checked row.
    q.setSql(QStringLiteral("update tb_ddb set kddh= :kddh where iid= :iid and sffh= :sffh "));
    while (checked.next()) {
        q.bindText(QStringLiteral("kddh"), kddh);
        q.bindInteger(QStringLiteral("iid"), checked.value(0).toLongLong());
        q.bindText(QStringLiteral("sffh"), notShipped);
        q.exec();
    }
    transaction.commit();
}
