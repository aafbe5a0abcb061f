/*
 * Reads and writes single tb_ddb rows for the merge-group line editor. insert() and update() take
 * the item's own columns from a LineItem through bindGoods(), and the columns the merge group
 * shares from a group row map, as readRow() returned it, through bindGroup(). groupRow() and
 * itemRow() both read a row by iid the same way, and the courier names come from CourierList.
 */
#include "lineitemstore.h"

#include <QVariant>

#include "courierlist.h"
#include "query.h"
#include "sqlvalue.h"

namespace {

// The group's shared columns, bound as the table holds them.
void bindGroup(Query &q, const QVariantMap &group, std::initializer_list<const char *> columns)
{
    // Each listed name is looked up as a key of the map readRow() built. A missing key binds the
    // default QVariant that QMap::value returns.
    for (const char *column : columns) {
        const QString name = QString::fromLatin1(column);
        q.bind(name, group.value(name));
    }
}

// Binds the thirteen item columns both statements share. zzk, and kdmc on update, are bound by the
// callers.
void bindGoods(Query &q, const LineItem &item)
{
    q.bindText(QStringLiteral("bz"), item.bz);
    q.bindText(QStringLiteral("mfbz"), item.mfbz);
    q.bindText(QStringLiteral("ys"), item.ys);
    q.bindText(QStringLiteral("cm"), item.cm);
    q.bindText(QStringLiteral("cpmc"), item.cpmc);
    q.bindText(QStringLiteral("cpxhgg"), item.cpxhgg);
    q.bindText(QStringLiteral("tcmc"), item.tcmc);
    q.bindText(QStringLiteral("ddh"), item.ddh);
    q.bindInteger(QStringLiteral("sfth"), item.sfth);
    q.bindCurrency(QStringLiteral("xsdj"), item.xsdj);
    q.bindCurrency(QStringLiteral("hjje"), item.hjje);
    q.bindCurrency(QStringLiteral("kdfy"), item.kdfy);
    q.bindNumber(QStringLiteral("gmsl"), item.gmsl);
}

} // namespace

QStringList LineItemStore::couriers() const
{
    return CourierList::names(m_db);
}

std::optional<QVariantMap> LineItemStore::readRow(qint64 iid) const
{
    // iid 0 stands for no row, as for a group that was never loaded, so no query runs.
    if (iid == 0)
        return std::nullopt;
    Query query(m_db);
    query.setSql(QStringLiteral("select * from tb_ddb where iid= :iid "));
    query.bindInteger(QStringLiteral("iid"), iid);
    query.exec();
    if (!query.next())
        return std::nullopt;
    QVariantMap row;
    // The keys are the field names the query reports, which are the names bindGroup() looks up
    // later.
    for (const QString &field : query.fieldNames())
        row.insert(field, query.value(field));
    return row;
}

// Runs the same read as itemRow(): group and item are both tb_ddb rows, told apart only by which
// iid the caller passes.
std::optional<QVariantMap> LineItemStore::groupRow(qint64 iid) const
{
    return readRow(iid);
}

std::optional<QVariantMap> LineItemStore::itemRow(qint64 iid) const
{
    return readRow(iid);
}

qint64 LineItemStore::insert(const QVariantMap &group, const LineItem &item) const
{
    Query q(m_db);
    q.add(QStringLiteral("insert into tb_ddb(ddh,sfxz,qzbz,tbyhm,kdmc,sfrdz,sfsf,sfsq,sfdq,sfrxm,"
                         "bz,mfbz,"));
    q.add(QStringLiteral("ys,cm,cpmc,cpxhgg,sfth,tcmc,sjh,dhhm,xsdj,ddzt,gmsl,hjje,cjrq,kdps,"));
    q.add(QStringLiteral("kdfy,zzk,kddh,sjcjrq,sfdy,mcdp,sffk,sffh,sfthth,sfck,ssfl,kdcbfy,hbxh,"
                         "sfhf)"));
    q.add(QStringLiteral(" values(:ddh,:sfxz,:qzbz,:tbyhm,:kdmc,:sfrdz,:sfsf,:sfsq,:sfdq,:sfrxm,"
                         ":bz,:mfbz,"));
    q.add(QStringLiteral(":ys,:cm,:cpmc,:cpxhgg,:sfth,:tcmc,:sjh,:ddhm,:xsdj,:ddzt,:gmsl,:hjje,"
                         ":cjrq,:kdps,"));
    q.add(QStringLiteral(":kdfy,:zzk,:kddh,:sjcjrq,:sfdy,:mcdp,:sffk,:sffh,:sfthth,:sfck,:ssfl,"
                         ":kdcbfy,:hbxh,:sfhf )"));
    bindGoods(q, item);
    q.bindNumber(QStringLiteral("zzk"), item.zzk);
    // A new item is stored with sfxz 0 and an empty qzbz. update() copies both from the group
    // instead.
    q.bindInteger(QStringLiteral("sfxz"), 0);
    q.bindText(QStringLiteral("qzbz"), QString());
    // The phone goes into dhhm, whatever its parameter is called.
    q.bind(QStringLiteral("ddhm"), group.value(QStringLiteral("dhhm")));
    // hbxh comes from the group row, so the new item joins that group's merge number along with
    // its shared buyer and courier columns.
    bindGroup(q, group, {"tbyhm", "kdmc",   "sfrdz", "sfsf", "sfsq",   "sfdq", "sfrxm", "sjh",
                         "ddzt",  "cjrq",   "kdps",  "kddh", "sjcjrq", "sfdy", "mcdp",  "sffk",
                         "sffh",  "sfthth", "sfck",  "ssfl", "kdcbfy", "hbxh", "sfhf"});
    q.exec();
    // Returns the key that the database gave the inserted row.
    return q.lastInsertId().toLongLong();
}

void LineItemStore::update(qint64 itemIid, const QVariantMap &group, const LineItem &item) const
{
    Query q(m_db);
    q.add(QStringLiteral("update tb_ddb set ddh= :ddh,sfxz= :sfxz,qzbz= :qzbz,tbyhm= :tbyhm,"
                         "kdmc= :kdmc,sfrdz= :sfrdz,sfsf= :sfsf,sfsq= :sfsq,sfdq= :sfdq,"
                         "sfrxm= :sfrxm,bz= :bz,mfbz= :mfbz,"));
    q.add(QStringLiteral(" ys= :ys,cm= :cm,cpmc= :cpmc,cpxhgg= :cpxhgg,sfth= :sfth,tcmc= :tcmc,"
                         "sjh= :sjh,dhhm= :dhhm,xsdj= :xsdj,ddzt= :ddzt,gmsl= :gmsl,hjje= :hjje,"
                         "cjrq= :cjrq,kdps= :kdps,"));
    q.add(QStringLiteral(" kdfy= :kdfy,zzk= :zzk,kddh= :kddh,sjcjrq= :sjcjrq,sfdy= :sfdy,"
                         "mcdp= :mcdp,sffk= :sffk,sffh= :sffh,sfthth= :sfthth,sfhf= :sfhf,"
                         "sfck= :sfck,ssfl= :ssfl,kdcbfy= :kdcbfy "));
    q.add(QStringLiteral("    , hbxh= :hbxh where iid= :iid "));
    bindGoods(q, item);
    q.bindCurrency(QStringLiteral("zzk"), item.zzk);
    // In update, kdmc comes from the item, the text of the courier combo, whereas insert() takes
    // kdmc from the group.
    q.bindText(QStringLiteral("kdmc"), item.kdmc);
    bindGroup(q, group,
              {"sfxz", "qzbz",   "tbyhm", "sfrdz", "sfsf", "sfsq",   "sfdq", "sfrxm", "sjh",
               "dhhm", "ddzt",   "cjrq",  "kdps",  "kddh", "sjcjrq", "sfdy", "mcdp",  "sffk",
               "sffh", "sfthth", "sfhf",  "sfck",  "ssfl", "kdcbfy", "hbxh"});
    // Only the row with itemIid is rewritten; the group row itself is left unchanged.
    q.bindInteger(QStringLiteral("iid"), itemIid);
    q.exec();
}
