/*
 * Reads and writes the receiver fields of the order table tb_ddb. save() writes a receiver onto
 * the rows of its merge number hbxh, or onto its own row when it has none. next() and previous()
 * find the nearest merge number above or below a given one, within the date range sjcjrq and the
 * optional buyer and product filters, and read that number's first row.
 */
#include "addressstore.h"

#include <QVariant>

#include "query.h"

void AddressStore::save(const GroupReceiver &r) const
{
    Query q(m_db);
    // A non-zero hbxh updates every row carrying it in one statement; 0 marks an unnumbered row,
    // and only the row with its iid changes. bz and mfbz are read by step but not written here.
    if (r.hbxh != 0) {
        q.setSql(QStringLiteral("update tb_ddb set sfrxm= :sfrxm,dhhm= :dhhm,sjh= :sjh,"
                                "sfsf= :sfsf,sfsq= :sfsq,sfdq= :sfdq,Sfrdz= :Sfrdz,kdmc= :kdmc "
                                "where hbxh= :hbxh "));
        q.bindInteger(QStringLiteral("hbxh"), r.hbxh);
    } else {
        q.setSql(QStringLiteral("update tb_ddb set sfrxm= :sfrxm,dhhm= :dhhm,sjh= :sjh,"
                                "sfsf= :sfsf,sfsq= :sfsq,sfdq= :sfdq,Sfrdz= :Sfrdz,kdmc= :kdmc "
                                "where iid= :iid "));
        q.bindInteger(QStringLiteral("iid"), r.iid);
    }
    q.bindText(QStringLiteral("sfrxm"), r.sfrxm);
    q.bindText(QStringLiteral("dhhm"), r.dhhm);
    q.bindText(QStringLiteral("sjh"), r.sjh);
    q.bindText(QStringLiteral("sfsf"), r.sfsf);
    q.bindText(QStringLiteral("sfsq"), r.sfsq);
    q.bindText(QStringLiteral("sfdq"), r.sfdq);
    q.bindText(QStringLiteral("Sfrdz"), r.sfrdz);
    q.bindText(QStringLiteral("kdmc"), r.kdmc);
    q.exec();
}

std::optional<GroupReceiver> AddressStore::next(qint64 mergeNumber, const ListRange &range) const
{
    return step(mergeNumber, range, true);
}

std::optional<GroupReceiver> AddressStore::previous(qint64 mergeNumber,
                                                    const ListRange &range) const
{
    return step(mergeNumber, range, false);
}

std::optional<GroupReceiver> AddressStore::step(qint64 mergeNumber, const ListRange &range,
                                                bool forward) const
{
    Query q(m_db);
    // Forward takes the first row with hbxh of at least mergeNumber + 1, ordered by hbxh and then
    // iid: from 5, with groups 5 and 7 present, it gives group 7's lowest iid.
    if (forward) {
        q.add(QStringLiteral("select * from tb_ddb where sjcjrq>= :rq1 and sjcjrq<= :rq2 and "
                             "hbxh>= :hbxh "));
    } else {
        // Unnumbered rows (0) are no group to step to.
        q.add(QStringLiteral("select * from tb_ddb where sjcjrq>= :rq1 and sjcjrq<= :rq2 and "
                             "hbxh<= :hbxh  and hbxh>= 1"));
    }
    // The buyer and product conditions are added, and bound below, only when they are non-empty.
    if (!range.buyer.isEmpty())
        q.add(QStringLiteral(" and tbyhm= :tbyhm"));
    if (!range.product.isEmpty())
        q.add(QStringLiteral(" and cpmc= :cpmc"));
    // Backward orders by hbxh alone, so which row of the group comes first is not fixed by iid.
    // From 1, the bounds hbxh <= 0 and hbxh >= 1 match nothing.
    q.add(forward ? QStringLiteral(" order by hbxh,iid") : QStringLiteral(" order by hbxh desc"));
    q.bindDateTime(QStringLiteral("rq1"), range.from);
    q.bindDateTime(QStringLiteral("rq2"), range.to);
    q.bindInteger(QStringLiteral("hbxh"), forward ? mergeNumber + 1 : mergeNumber - 1);
    if (!range.buyer.isEmpty())
        q.bindText(QStringLiteral("tbyhm"), range.buyer);
    if (!range.product.isEmpty())
        q.bindText(QStringLiteral("cpmc"), range.product);
    q.exec();
    // When no row matches there is no group to step to, and nothing is returned.
    if (!q.next())
        return std::nullopt;
    GroupReceiver r;
    r.iid = q.value(QStringLiteral("iid")).toLongLong();
    r.hbxh = q.value(QStringLiteral("hbxh")).toLongLong();
    r.sfrxm = q.value(QStringLiteral("sfrxm")).toString();
    r.dhhm = q.value(QStringLiteral("dhhm")).toString();
    r.sjh = q.value(QStringLiteral("sjh")).toString();
    r.sfsf = q.value(QStringLiteral("sfsf")).toString();
    r.sfsq = q.value(QStringLiteral("sfsq")).toString();
    r.sfdq = q.value(QStringLiteral("sfdq")).toString();
    r.sfrdz = q.value(QStringLiteral("sfrdz")).toString();
    r.kdmc = q.value(QStringLiteral("kdmc")).toString();
    r.bz = q.value(QStringLiteral("bz")).toString();
    r.mfbz = q.value(QStringLiteral("mfbz")).toString();
    return r;
}
