#include "mergenumbers.h"

#include <QSet>

#include "dataset.h"
#include "query.h"
#include "sqlstatement.h"
#include "transaction.h"

namespace {

QStringList distinctValues(const Connection &db, const QString &sql, const QString &param)
{
    Query query(db);
    query.setSql(sql);
    query.bindText(param, QString());
    query.exec();
    QStringList values;
    while (query.next())
        values << query.value(0).toString();
    return values;
}

// The distinct values of an indexed column of the order table but the empty one, in the
// column's order:
// a seek in the index from each value to the next, so a million orders cost no more than a few
// values do (a plain select distinct reads every index entry).
QStringList distinctIndexedValues(const Connection &db, const QString &column)
{
    return distinctValues(db,
                          QStringLiteral("with recursive next(v) as (select (select min(%1) from "
                                         "tb_ddb) union all select (select min(%1) from tb_ddb "
                                         "where %1 > next.v) from next where next.v is not null) "
                                         "select v from next where v is not null and v <> :%1 "
                                         "collate nocase order by v collate nocase")
                              .arg(column),
                          column);
}

// Up to so many groups are numbered one update each; more go through a scratch table.
constexpr qsizetype fewGroups = 16;

void execStatement(const Connection &db, const QString &sql)
{
    Query query(db);
    query.setSql(sql);
    query.exec();
}

enum class Incoming { None, Waiting };

// The groups still to number (tbyhm, sjcjrq, first row, single): the rows at 0 grouped by buyer
// and day, and each row at 0 without a buyer alone. Rows waiting in merge_incoming count as
// rows after every row of tb_ddb (their iid offset by :past). The rows still at 0 are found
// through the index on hbxh, each test on its own: with the two tests joined by "or", a large
// table is read whole.
QString groupsSql(Incoming incoming)
{
    QString sql =
        QStringLiteral("with unnumbered(tbyhm,sjcjrq,iid) as materialized ("
                       "select tbyhm,sjcjrq,iid from tb_ddb where hbxh=0"
                       " union all select tbyhm,sjcjrq,iid from tb_ddb where hbxh is null");
    if (incoming == Incoming::Waiting)
        sql += QStringLiteral(" union all select tbyhm,sjcjrq,iid+ :past from temp.merge_incoming"
                              " where hbxh=0 or hbxh is null");
    sql += QStringLiteral(
        ") select tbyhm,sjcjrq,min(iid) as first,0 as single from unnumbered where tbyhm<>''"
        " group by tbyhm collate nocase,sjcjrq"
        " union all"
        " select tbyhm,sjcjrq,iid,1 from unnumbered"
        " where tbyhm is null or tbyhm=''");
    return sql;
}

// The numbers of many groups go through a scratch table, in their order.
void createGroupsTable(const Connection &db)
{
    execStatement(db, QStringLiteral("create temp table if not exists merge_groups ("
                                     "position integer primary key, tbyhm text collate "
                                     "nocase, sjcjrq, iid integer, single integer)"));
}

// The counter of tb_qsxhb; a lost counter row restarts above every number in use, never below,
// those of waiting rows included.
qint64 readCounter(const Connection &db, Incoming incoming)
{
    Query counter(db);
    counter.setSql(QStringLiteral("select qsxh from tb_qsxhb "));
    counter.exec();
    if (counter.next())
        return counter.value(0).toLongLong();
    qint64 n = 0;
    Query highest(db);
    highest.setSql(incoming == Incoming::Waiting
                       ? QStringLiteral("select max(coalesce((select max(hbxh) from tb_ddb),0),"
                                        "coalesce((select max(hbxh) from temp.merge_incoming),0))")
                       : QStringLiteral("select coalesce(max(hbxh),0) from tb_ddb"));
    highest.exec();
    if (highest.next())
        n = highest.value(0).toLongLong();
    Query insert(db);
    insert.setSql(QStringLiteral("insert into tb_qsxhb (qsxh) values (:qsxh)"));
    insert.bindInteger(QStringLiteral("qsxh"), n);
    insert.exec();
    return n;
}

void storeCounter(const Connection &db, qint64 n)
{
    Query store(db);
    store.setSql(QStringLiteral("update tb_qsxhb set qsxh= :qsxh "));
    store.bindInteger(QStringLiteral("qsxh"), n);
    store.exec();
}

// All rows of a group's buyer and day take its number, also rows numbered earlier; each single
// row its own.
void numberOrders(const Connection &db, qint64 base)
{
    Query byGroup(db);
    byGroup.setSql(
        QStringLiteral("update tb_ddb set hbxh= :base + g.position from temp.merge_groups g "
                       "where g.single=0 and tb_ddb.tbyhm=g.tbyhm and tb_ddb.sjcjrq is g.sjcjrq"));
    byGroup.bindInteger(QStringLiteral("base"), base);
    byGroup.exec();
    Query byRow(db);
    byRow.setSql(QStringLiteral("update tb_ddb set hbxh= :base + g.position from "
                                "temp.merge_groups g where g.single=1 and tb_ddb.iid=g.iid"));
    byRow.bindInteger(QStringLiteral("base"), base);
    byRow.exec();
}

} // namespace

MergeNumbers::MergeNumbers(const Connection &db) : m_db(db) {}

int MergeNumbers::assign()
{
    // Takes the write lock at once (waiting out the busy timeout), so the counter cannot
    // change between our read and our write.
    Transaction transaction(m_db);

    const qint64 n = readCounter(m_db, Incoming::None);

    // The groups still at 0, and each row without a buyer on its own.
    struct Group {
        QVariant buyer; // null: a single row, by iid
        QVariant day;   // as stored, so that the update matches it exactly
        qint64 iid = 0;
    };
    QList<Group> groups;
    Query find(m_db);
    find.setSql(groupsSql(Incoming::None) + QStringLiteral(" order by 2,3"));
    find.exec();
    while (find.next()) {
        Group group;
        if (find.value(3).toInt() == 0)
            group.buyer = find.value(0);
        group.day = find.value(1);
        group.iid = find.value(2).toLongLong();
        groups << group;
    }

    if (groups.size() <= fewGroups) {
        // A few groups: one update each holds the write lock the shortest.
        Query byGroup(m_db);
        byGroup.setSql(QStringLiteral(
            "update tb_ddb set hbxh= :hbxh where tbyhm= :tbyhm  and sjcjrq is :sjcjrq "));
        Query byRow(m_db);
        byRow.setSql(QStringLiteral("update tb_ddb set hbxh= :hbxh where iid= :iid"));
        qint64 number = n;
        for (const Group &group : std::as_const(groups)) {
            ++number;
            if (group.buyer.isNull()) {
                byRow.bindInteger(QStringLiteral("hbxh"), number);
                byRow.bindInteger(QStringLiteral("iid"), group.iid);
                byRow.exec();
            } else {
                byGroup.bindInteger(QStringLiteral("hbxh"), number);
                byGroup.bind(QStringLiteral("tbyhm"), group.buyer);
                byGroup.bind(QStringLiteral("sjcjrq"), group.day);
                byGroup.exec();
            }
        }
    } else {
        // Many groups: one update per group would grow with the square of the rows inside a
        // large transaction. The groups go into a scratch table in their order, and two
        // updates number them all.
        createGroupsTable(m_db);
        {
            SqlStatement insert(m_db,
                                QStringLiteral("insert into temp.merge_groups "
                                               "(position,tbyhm,sjcjrq,iid,single) values "
                                               "(:position,:tbyhm,:sjcjrq,:iid,:single)"),
                                SqlStatement::Use::Reused);
            qint64 position = 0;
            for (const Group &group : std::as_const(groups)) {
                insert.reset();
                insert.bind(QStringLiteral("position"), QVariant(++position));
                insert.bind(QStringLiteral("tbyhm"),
                            group.buyer.isNull() ? QVariant(QString()) : group.buyer);
                insert.bind(QStringLiteral("sjcjrq"), group.day);
                insert.bind(QStringLiteral("iid"), QVariant(group.iid));
                insert.bind(QStringLiteral("single"), QVariant(group.buyer.isNull() ? 1 : 0));
                insert.step();
            }
        }
        numberOrders(m_db, n);
        // Emptied for the next run (a run that fails rolls its rows back).
        execStatement(m_db, QStringLiteral("delete from temp.merge_groups"));
    }

    if (!groups.isEmpty())
        storeCounter(m_db, n + groups.size());
    transaction.commit();
    return int(groups.size());
}

void MergeNumbers::prepareIncoming()
{
    execStatement(m_db, QStringLiteral("create temp table if not exists merge_incoming ("
                                       "iid integer primary key, tbyhm text collate nocase, "
                                       "sjcjrq, hbxh integer)"));
    execStatement(m_db, QStringLiteral("delete from temp.merge_incoming"));
}

int MergeNumbers::assignWithIncoming()
{
    Transaction transaction(m_db);
    const qint64 n = readCounter(m_db, Incoming::Waiting);
    // The waiting rows will take iids above every one in use, in their order.
    Query highest(m_db);
    highest.setSql(QStringLiteral("select coalesce(max(iid),0) from tb_ddb"));
    highest.exec();
    const qint64 past = highest.next() ? highest.value(0).toLongLong() : 0;

    // The groups go into the scratch table in their order in one statement: their rows are
    // never brought out of the database.
    createGroupsTable(m_db);
    execStatement(m_db, QStringLiteral("delete from temp.merge_groups"));
    Query groups(m_db);
    groups.setSql(QStringLiteral("insert into temp.merge_groups (position,tbyhm,sjcjrq,iid,"
                                 "single) select row_number() over (order by sjcjrq,first),"
                                 "tbyhm,sjcjrq,first,single from (") +
                  groupsSql(Incoming::Waiting) + QStringLiteral(")"));
    groups.bindInteger(QStringLiteral("past"), past);
    groups.exec();
    Query counted(m_db);
    counted.setSql(QStringLiteral("select count(*) from temp.merge_groups"));
    counted.exec();
    const qint64 given = counted.next() ? counted.value(0).toLongLong() : 0;
    if (given == 0) {
        transaction.commit();
        return 0;
    }

    // The rows already in, then the waiting ones (whose offset iids match no row of tb_ddb).
    numberOrders(m_db, n);
    Query byGroup(m_db);
    byGroup.setSql(QStringLiteral(
        "update temp.merge_incoming set hbxh= :base + g.position from temp.merge_groups g "
        "where g.single=0 and merge_incoming.tbyhm=g.tbyhm and merge_incoming.sjcjrq is "
        "g.sjcjrq"));
    byGroup.bindInteger(QStringLiteral("base"), n);
    byGroup.exec();
    Query byRow(m_db);
    byRow.setSql(QStringLiteral("update temp.merge_incoming set hbxh= :base + g.position from "
                                "temp.merge_groups g where g.single=1 and "
                                "merge_incoming.iid=g.iid- :past"));
    byRow.bindInteger(QStringLiteral("base"), n);
    byRow.bindInteger(QStringLiteral("past"), past);
    byRow.exec();
    execStatement(m_db, QStringLiteral("delete from temp.merge_groups"));

    storeCounter(m_db, n + given);
    transaction.commit();
    return int(given);
}

NavigatorTrees MergeNumbers::loadTrees() const
{
    NavigatorTrees trees;
    trees.couriers << QStringLiteral("全部快递")
                   << distinctIndexedValues(m_db, QStringLiteral("kdmc"));
    trees.provinces << QStringLiteral("全部省份")
                    << distinctIndexedValues(m_db, QStringLiteral("sfsf"));
    trees.printing << QStringLiteral("都未打印过的订单") << QStringLiteral("已打印未发货订单");
    trees.shops << QStringLiteral("全部店铺")
                << distinctValues(m_db,
                                  QStringLiteral("select distinct tbyhm from tb_fhrxxb where "
                                                 "tbyhm<> :tbyhm order by tbyhm "),
                                  QStringLiteral("tbyhm"));
    return trees;
}

QList<qint64> MergeNumbers::groupsInList(const DataSet &orders, int fromRow, Rows rows)
{
    QList<qint64> groups;
    if (!orders.isOpen())
        return groups;
    const int tick = orders.fieldIndex(QStringLiteral("sfxz"));
    const int group = orders.fieldIndex(QStringLiteral("hbxh"));
    if (group < 0 || (rows == Rows::TickedOnly && tick < 0))
        return groups;
    QSet<qint64> seen;
    for (int row = qMax(0, fromRow); row < orders.rowCount(); ++row) {
        if (rows == Rows::TickedOnly && !orders.value(row, tick).toBool())
            continue;
        const qint64 number = orders.value(row, group).toLongLong();
        if (number != 0 && !seen.contains(number)) {
            seen.insert(number);
            groups << number;
        }
    }
    return groups;
}
