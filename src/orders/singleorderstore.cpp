/*
 * Reads, checks, adds, changes and deletes rows of the order table tb_ddb through m_db. Each
 * method builds a parameterised statement, binding values by name, mostly from an OrderInput.
 * readOrder reopens a caller's DataSet on one iid. exists and numberTaken count matching rows.
 * insert also fills the columns the form does not hold with fixed start values and returns the new
 * iid. update first clears a row's merge number when its buyer or capture day changes, then writes
 * the form's columns, both inside one transaction.
 */
#include "singleorderstore.h"

#include <QVariant>

#include "courierlist.h"
#include "dataset.h"
#include "pinyin.h"
#include "query.h"
#include "sqlvalue.h"
#include "transaction.h"

QStringList SingleOrderStore::couriers() const
{
    return CourierList::names(m_db);
}

void SingleOrderStore::readOrder(DataSet &target, qint64 iid)
{
    // The target is closed and its SQL and parameters are cleared first, so a reused DataSet never
    // keeps an earlier statement or binding; after open it holds the row with this iid, or no row
    // if none has it.
    target.close();
    target.clearSql();
    target.clearParams();
    target.setSql(QStringLiteral("select * from tb_ddb where iid= :iid "));
    target.setParam(QStringLiteral("iid"), SqlValue::integer(iid));
    target.open();
}

bool SingleOrderStore::exists(qint64 iid) const
{
    Query query(m_db);
    query.setSql(QStringLiteral("select count(*) as expr1001 from tb_ddb where iid= :iid "));
    query.bindInteger(QStringLiteral("iid"), iid);
    query.exec();
    // A missing result row and a count of 0 both give false.
    return query.next() && query.value(0).toLongLong() != 0;
}

bool SingleOrderStore::numberTaken(const QString &ddh) const
{
    Query query(m_db);
    query.setSql(QStringLiteral("select count(*) as expr1001 from tb_ddb where ddh= :ddh "));
    query.bindText(QStringLiteral("ddh"), ddh);
    query.exec();
    // Every row with this ddh counts, the caller's own shown row included, so a saved order always
    // finds its own number taken.
    return query.next() && query.value(0).toLongLong() != 0;
}

qint64 SingleOrderStore::insert(const OrderInput &o, const QDate &today) const
{
    Query q(m_db);
    // The column list and the placeholder list, split over three add calls, must keep the same
    // names in the same order.
    q.add(QStringLiteral(
        "insert into tb_ddb(ddh,sfxz,qzbz,tbyhm,dysj,kdmc,sfrdz,sfsf,sfrxm,bz,mfbz,ys,cm,cpmc,"
        "cpxhgg,sfth,tcmc,sjh,dhhm,xsdj,ddzt,gmsl,hjje,cjrq,kdps,kdfy,zzk,kddh,sjcjrq,sfdy,mcdp,"
        "sffk,sffh,sfthth,sfhf,ssfl,sfck,cppy,sfsq,sfdq,kdcbfy,ywy,mjfkfs,cpcbj,yzbm,qtsm)"));
    q.add(QStringLiteral(
        " values(:ddh,:sfxz,:qzbz,:tbyhm,:dysj,:kdmc,:sfrdz,:sfsf,:sfrxm,:bz,:mfbz,:ys,:cm,:cpmc,"
        ":cpxhgg,:sfth,:tcmc,:sjh,:dhhm,:xsdj,:ddzt,:gmsl,:hjje,:cjrq,:kdps,:kdfy,:zzk,:kddh,"
        ":sjcjrq,:sfdy,:mcdp,:sffk,:sffh,:sfthth,:sfhf,:ssfl,:sfck "));
    q.add(QStringLiteral(",:cppy,:sfsq,:sfdq,:kdcbfy,:ywy,:mjfkfs,:cpcbj,:yzbm,:qtsm)"));
    // The entries hold references into o, so the table is only valid while o lives; each entry
    // binds one text column under its own name.
    const struct {
        const char *name;
        const QString &value;
    } texts[] = {{"ddh", o.ddh},       {"tbyhm", o.tbyhm}, {"kdmc", o.kdmc}, {"sfrdz", o.sfrdz},
                 {"sfsf", o.sfsf},     {"sfrxm", o.sfrxm}, {"bz", o.bz},     {"mfbz", o.mfbz},
                 {"ys", o.ys},         {"cm", o.cm},       {"cpmc", o.cpmc}, {"cpxhgg", o.cpxhgg},
                 {"sjh", o.sjh},       {"dhhm", o.dhhm},   {"cjrq", o.cjrq}, {"kddh", o.kddh},
                 {"mcdp", o.mcdp},     {"sfsq", o.sfsq},   {"sfdq", o.sfdq}, {"ywy", o.ywy},
                 {"mjfkfs", o.mjfkfs}, {"yzbm", o.yzbm},   {"qtsm", o.qtsm}};
    for (const auto &text : texts)
        q.bindText(QString::fromLatin1(text.name), text.value);
    q.bindCurrency(QStringLiteral("xsdj"), o.xsdj);
    q.bindCurrency(QStringLiteral("hjje"), o.hjje);
    q.bindCurrency(QStringLiteral("kdfy"), o.kdfy);
    q.bindCurrency(QStringLiteral("kdcbfy"), o.kdcbfy);
    q.bindCurrency(QStringLiteral("cpcbj"), o.cpcbj);
    q.bindNumber(QStringLiteral("gmsl"), o.gmsl);
    q.bindNumber(QStringLiteral("zzk"), o.zzk);
    // Columns the page never fills get fixed start values: sfxz 0, sfth and sfdy false, five texts
    // empty, ddzt from newOrderStatus, sjcjrq today, sffk "是" and four others "否".
    q.bindInteger(QStringLiteral("sfxz"), 0);
    q.bindBool(QStringLiteral("sfth"), false);
    q.bindBool(QStringLiteral("sfdy"), false);
    for (const char *empty : {"qzbz", "dysj", "tcmc", "kdps", "ssfl"})
        q.bindText(QString::fromLatin1(empty), QString());
    q.bindText(QStringLiteral("ddzt"), newOrderStatus());
    q.bindDate(QStringLiteral("sjcjrq"), today);
    q.bindText(QStringLiteral("sffk"), QStringLiteral("是"));
    for (const char *no : {"sffh", "sfthth", "sfhf", "sfck"})
        q.bindText(QString::fromLatin1(no), QStringLiteral("否"));
    // cppy is not taken from the input but derived from the product name cpmc, so it follows
    // whatever cpmc holds at insert time.
    q.bindText(QStringLiteral("cppy"), PinyinInitials(o.cpmc));
    q.exec();
    // The caller gets the new row's iid from lastInsertId.
    return q.lastInsertId().toLongLong();
}

void SingleOrderStore::update(qint64 iid, const OrderInput &o) const
{
    // The regrouping and the row update are committed together by the commit at the end of the
    // method.
    Transaction transaction(m_db);
    // Merge groups are one buyer on one capture day: a row moved out of its group waits
    // for the next numbering.
    Query regroup(m_db);
    // This must run before the main update, because it compares the stored tbyhm and sjcjrq with
    // the incoming ones, which that update then overwrites. Example: a row with hbxh 3 is saved
    // with a new buyer account, so its hbxh becomes 0; rows already at 0 are untouched.
    regroup.setSql(QStringLiteral("update tb_ddb set hbxh= 0 where iid= :iid and hbxh<> 0 and "
                                  "(tbyhm<> :tbyhm or sjcjrq<> :sjcjrq)"));
    regroup.bindInteger(QStringLiteral("iid"), iid);
    regroup.bindText(QStringLiteral("tbyhm"), o.tbyhm);
    regroup.bindDate(QStringLiteral("sjcjrq"), o.sjcjrq);
    regroup.exec();

    Query q(m_db);
    q.add(QStringLiteral("update tb_ddb set ddh= :ddh,cjrq= :cjrq,kdmc= :kdmc,kddh= :kddh,"
                         "sfrxm= :sfrxm,tbyhm= :tbyhm,sjh= :sjh,dhhm= :dhhm,"));
    q.add(QStringLiteral(" sfrdz= :sfrdz,sfsf= :sfsf,sfsq= :sfsq,sfdq= :sfdq,sjcjrq= :sjcjrq,"
                         "dysj= :dysj,ddysj= :ddysj,bz= :bz,mfbz= :mfbz,"));
    q.add(QStringLiteral(" cpmc= :cpmc,zzk= :zzk,hjje= :hjje,ys= :ys,cm= :cm,xsdj= :xsdj,"
                         "gmsl= :gmsl,ddzt= :ddzt,mjfkfs= :mjfkfs,mcdp= :mcdp,"));
    q.add(QStringLiteral(" cpcbj= :cpcbj,yzbm= :yzbm,qtsm= :qtsm,cpxhgg= :cpxhgg,ywy=:ywy,"
                         "kdfy= :kdfy,kdcbfy= :kdcbfy where iid= :iid "));
    const struct {
        const char *name;
        const QString &value;
    } texts[] = {{"ddh", o.ddh},     {"cjrq", o.cjrq},   {"kdmc", o.kdmc}, {"kddh", o.kddh},
                 {"sfrxm", o.sfrxm}, {"tbyhm", o.tbyhm}, {"sjh", o.sjh},   {"dhhm", o.dhhm},
                 {"sfrdz", o.sfrdz}, {"sfsf", o.sfsf},   {"sfsq", o.sfsq}, {"sfdq", o.sfdq},
                 {"dysj", o.dysj},   {"bz", o.bz},       {"mfbz", o.mfbz}, {"cpmc", o.cpmc},
                 {"ys", o.ys},       {"cm", o.cm},       {"ddzt", o.ddzt}, {"mjfkfs", o.mjfkfs},
                 {"mcdp", o.mcdp},   {"yzbm", o.yzbm},   {"qtsm", o.qtsm}, {"cpxhgg", o.cpxhgg},
                 {"ywy", o.ywy}};
    for (const auto &text : texts)
        q.bindText(QString::fromLatin1(text.name), text.value);
    q.bindNumber(QStringLiteral("zzk"), o.zzk);
    q.bindNumber(QStringLiteral("gmsl"), o.gmsl);
    q.bindCurrency(QStringLiteral("hjje"), o.hjje);
    q.bindCurrency(QStringLiteral("xsdj"), o.xsdj);
    q.bindCurrency(QStringLiteral("cpcbj"), o.cpcbj);
    q.bindCurrency(QStringLiteral("kdfy"), o.kdfy);
    q.bindCurrency(QStringLiteral("kdcbfy"), o.kdcbfy);
    q.bindDate(QStringLiteral("sjcjrq"), o.sjcjrq);
    // An invalid ddysj is bound as a null QVariant, so an empty box clears the column instead of
    // writing an invalid date-time.
    if (o.ddysj.isValid())
        q.bindDateTime(QStringLiteral("ddysj"), o.ddysj);
    else
        q.bind(QStringLiteral("ddysj"), QVariant());
    q.bindInteger(QStringLiteral("iid"), iid);
    q.exec();
    transaction.commit();
}

void SingleOrderStore::remove(qint64 iid) const
{
    Query query(m_db);
    // An iid that no row has deletes nothing.
    query.setSql(QStringLiteral("delete from tb_ddb where iid= :iid "));
    query.bindInteger(QStringLiteral("iid"), iid);
    query.exec();
}
