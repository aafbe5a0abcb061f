/*
 * Moves order rows read from files into the staging table tb_ddexcelb, and from there into tb_ddb.
 * stage() feeds each row through a StagingBatch, which holds one transaction and one reused insert
 * statement, and collects refused rows instead of stopping. copyToOrders() then picks the first
 * staged row of each ddh not yet in tb_ddb, lets MergeNumbers number it, copies it and empties
 * staging, all in its own transaction. The remaining methods list the distinct tbyhm of tb_fhrxxb,
 * clear staging, or reopen a DataSet on staging or on the last 30 days of tb_ddb.
 */
#include "importstore.h"

#include "dataset.h"
#include "mergenumbers.h"
#include "query.h"
#include "schema.h"
#include "sqlstatement.h"
#include "sqlvalue.h"
#include "transaction.h"

ImportStore::ImportStore(const Connection &db) : m_db(db) {}

QStringList ImportStore::shops() const
{
    Query query(m_db);
    // distinct collapses sender records that share a tbyhm, and the result comes sorted by tbyhm.
    query.setSql(QStringLiteral("select distinct tbyhm from tb_fhrxxb order by tbyhm "));
    query.exec();
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

void ImportStore::openStaging(DataSet &staging)
{
    // The DataSet may still be open on an earlier statement, so it is closed and its SQL and
    // parameters are dropped first; no old parameter stays attached to the new select.
    staging.close();
    staging.clearSql();
    staging.clearParams();
    staging.setSql(QStringLiteral("select * from tb_ddexcelb order by iid "));
    staging.open();
}

StagingBatch::StagingBatch(const Connection &db, Marketplace marketplace)
    : m_transaction(std::make_unique<Transaction>(db)), m_paipai(marketplace == Marketplace::PaiPai)
{
    // The PaiPai statement also names yzbm and sfxz. add() binds those two under the same flag, so
    // the statement and its bindings match.
    const QString sql =
        m_paipai
            ? QStringLiteral(
                  "insert into "
                  "tb_ddexcelb(ddh,tbyhm,kdfy,hjje,zrealje,ddzt,bz,sfrxm,mjxz,dhhm,sjh,cjrq,cpmc,"
                  "kddh,kdmc,mfbz,mcdp,sjcjrq,dcjrq,gmsl,xsdj,sfrdz,sfsf,sfsq,sfdq,yzbm,sffk,"
                  "sffh,sfthth,sfhf,sfdy,sfgb,sfxz)"
                  "values(:ddh,:tbyhm,:kdfy,:hjje,:zrealje,:ddzt,:bz,:sfrxm,:mjxz,:dhhm,:sjh,:"
                  "cjrq,:cpmc,:kddh,:kdmc,:mfbz,:mcdp,:sjcjrq,:dcjrq,:gmsl,:xsdj,:sfrdz,:sfsf,:"
                  "sfsq,:sfdq,:yzbm,:sffk,:sffh,:sfthth,:sfhf,:sfdy,:sfgb,:sfxz )")
            : QStringLiteral(
                  "insert into "
                  "tb_ddexcelb(ddh,tbyhm,kdfy,hjje,zrealje,ddzt,bz,sfrxm,mjxz,dhhm,sjh,cjrq,cpmc,"
                  "kddh,kdmc,mfbz,mcdp,sjcjrq,dcjrq,gmsl,xsdj,sfrdz,sfsf,sfsq,sfdq,sffk,sffh,"
                  "sfthth,sfhf,sfdy,sfgb)"
                  "values(:ddh,:tbyhm,:kdfy,:hjje,:zrealje,:ddzt,:bz,:sfrxm,:mjxz,:dhhm,:sjh,:"
                  "cjrq,:cpmc,:kddh,:kdmc,:mfbz,:mcdp,:sjcjrq,:dcjrq,:gmsl,:xsdj,:sfrdz,:sfsf,:"
                  "sfsq,:sfdq,:sffk,:sffh,:sfthth,:sfhf,:sfdy,:sfgb )");
    // The statement is prepared once and reused by every add(). The transaction is created first,
    // in the initializer, so each insert runs inside it.
    m_insert = std::make_unique<SqlStatement>(db, sql, SqlStatement::Use::Reused);
}

StagingBatch::~StagingBatch() = default;

bool StagingBatch::add(const ImportRow &row)
{
    SqlStatement &insert = *m_insert;
    // Clears the previous row's run so the same prepared statement can be bound and stepped again.
    insert.reset();
    // Names as literals: a name made anew for each of a file's million values costs more
    // than its value.
    const auto text = [&](const QString &name, const QString &value) {
        insert.bind(name, SqlValue::text(value));
    };
    text(QStringLiteral("ddh"), row.ddh);
    text(QStringLiteral("tbyhm"), row.tbyhm);
    insert.bind(QStringLiteral("kdfy"), SqlValue::currency(row.kdfy));
    insert.bind(QStringLiteral("hjje"), SqlValue::currency(row.hjje));
    insert.bind(QStringLiteral("zrealje"), SqlValue::currency(row.hjje));
    text(QStringLiteral("ddzt"), row.ddzt);
    text(QStringLiteral("bz"), row.bz);
    text(QStringLiteral("sfrxm"), row.sfrxm);
    text(QStringLiteral("mjxz"), row.mjxz);
    text(QStringLiteral("dhhm"), row.dhhm);
    text(QStringLiteral("sjh"), row.sjh);
    text(QStringLiteral("cjrq"), row.cjrq);
    text(QStringLiteral("cpmc"), row.cpmc);
    text(QStringLiteral("kddh"), row.kddh);
    text(QStringLiteral("kdmc"), row.kdmc);
    text(QStringLiteral("mfbz"), row.mfbz);
    text(QStringLiteral("mcdp"), row.mcdp);
    insert.bind(QStringLiteral("sjcjrq"), SqlValue::date(row.sjcjrq));
    insert.bind(QStringLiteral("dcjrq"), SqlValue::date(row.dcjrq));
    insert.bind(QStringLiteral("gmsl"), SqlValue::number(row.gmsl));
    insert.bind(QStringLiteral("xsdj"), SqlValue::currency(row.xsdj));
    text(QStringLiteral("sfrdz"), row.sfrdz);
    text(QStringLiteral("sfsf"), row.sfsf);
    text(QStringLiteral("sfsq"), row.sfsq);
    text(QStringLiteral("sfdq"), row.sfdq);
    text(QStringLiteral("sffk"), row.flags.sffk);
    text(QStringLiteral("sffh"), row.flags.sffh);
    text(QStringLiteral("sfthth"), row.flags.sfthth);
    text(QStringLiteral("sfhf"), row.flags.sfhf);
    // sfdy is staged as false, whatever the file held.
    insert.bind(QStringLiteral("sfdy"), SqlValue::boolean(false));
    text(QStringLiteral("sfgb"), row.flags.sfgb);
    // Only the PaiPai statement has :yzbm and :sfxz, so the other statement never binds them.
    if (m_paipai) {
        text(QStringLiteral("yzbm"), row.yzbm);
        insert.bind(QStringLiteral("sfxz"), SqlValue::boolean(row.sfxz));
    }
    try {
        insert.step();
        return true;
    } catch (const std::exception &) {
        // One refused row leaves the others of the file standing.
        return false;
    }
}

void StagingBatch::commit()
{
    // Destroys the prepared insert before the transaction commits. add() must not be called after
    // commit(), since m_insert is then empty.
    m_insert.reset();
    m_transaction->commit();
}

QList<ImportRow> ImportStore::stage(const QList<ImportRow> &rows, Marketplace marketplace)
{
    QList<ImportRow> failed;
    // If the constructor or commit() throws, the exception leaves stage() and the batch's
    // destructor drops the uncommitted transaction, so no row of the file is kept.
    StagingBatch batch(m_db, marketplace);
    for (const ImportRow &row : rows)
        if (!batch.add(row))
            failed << row;
    batch.commit();
    return failed;
}

void ImportStore::copyToOrders()
{
    Transaction transaction(m_db);
    MergeNumbers numbers(m_db);
    // The rows to copy: one per order number (the first staged) that tb_ddb does not hold yet.
    // They are numbered before they go in, so that each is written once.
    numbers.prepareIncoming();
    Query pick(m_db);
    // min(iid) per ddh picks the first staged row of each ddh, and rows with an empty ddh never
    // qualify. Example: staged iids 5 and 9 share a ddh that tb_ddb lacks, so only 5 enters
    // merge_incoming.
    pick.setSql(QStringLiteral("insert into temp.merge_incoming (iid,tbyhm,sjcjrq,hbxh) "
                               "select iid,tbyhm,sjcjrq,hbxh from tb_ddexcelb s "
                               "where s.iid in (select min(iid) from tb_ddexcelb "
                               "where ddh <> '' group by ddh) "
                               "and not exists (select 1 from tb_ddb d where d.ddh = s.ddh)"));
    pick.exec();
    // The new rows carry today's capture date; numbering joins them to the buyer's groups
    // of the day. The navigator trees are not rebuilt here.
    numbers.assignWithIncoming();

    QStringList columns;
    QStringList values;
    // Builds the column lists from Schema::ddbColumns. iid is skipped, and hbxh is read from
    // merge_incoming, where the numbering wrote it, instead of from the staged row.
    for (const char *column : Schema::ddbColumns) {
        const QString name = QString::fromLatin1(column);
        if (name == QLatin1StringView(Columns::iid))
            continue; // tb_ddb's own keys
        columns << name;
        values << (name == QLatin1StringView(Columns::hbxh) ? QStringLiteral("n.hbxh")
                                                            : QStringLiteral("s.") + name);
    }
    // In staging order, so that the keys follow it.
    Query copy(m_db);
    copy.setSql(QStringLiteral("insert into tb_ddb (%1) select %2 from temp.merge_incoming n "
                               "join tb_ddexcelb s on s.iid = n.iid order by n.iid")
                    .arg(columns.join(QLatin1Char(',')), values.join(QLatin1Char(','))));
    copy.exec();
    Query empty(m_db);
    // Deletes every staged row with a non-empty ddh, including duplicates that were not copied and
    // rows whose ddh tb_ddb already held. Rows with an empty ddh stay staged.
    empty.setSql(QStringLiteral("delete from tb_ddexcelb where ddh <> '' "));
    empty.exec();
    numbers.prepareIncoming(); // its rows are in
    // Nothing is kept unless this line is reached. An exception earlier leaves the Transaction to
    // undo the pick, the copy and the delete.
    transaction.commit();
}

void ImportStore::clearStaging()
{
    Query query(m_db);
    // Unlike copyToOrders(), this removes every staged row, including those with an empty ddh.
    query.setSql(QStringLiteral("delete from tb_ddexcelb "));
    query.exec();
}

void ImportStore::openRecentOrders(DataSet &orders, const QDate &today)
{
    orders.close();
    orders.clearSql();
    orders.clearParams();
    // "+sjcjrq": the range is tested on the entries of ix_ddb_order, which gives the list's
    // order, so its rows come by page instead of all at once after a sort.
    orders.addLine(QStringLiteral("select * from tb_ddb where +sjcjrq>= :rq1 and +sjcjrq<= :rq2 "));
    // hbxh first keeps each merge group's rows together, and iid orders the rows within a group.
    orders.addLine(QStringLiteral(" order by hbxh,iid"));
    // Both ends are inclusive: rq1 is today minus 30 days, so 31 dates are listed, today included.
    orders.setParam(QStringLiteral("rq1"), SqlValue::date(today.addDays(-30)));
    orders.setParam(QStringLiteral("rq2"), SqlValue::date(today));
    orders.open();
}
