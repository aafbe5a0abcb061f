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

} // namespace

MergeNumbers::MergeNumbers(const Connection &db) : m_db(db) {}

int MergeNumbers::assign()
{
    // Takes the write lock at once (waiting out the busy timeout), so the counter cannot
    // change between our read and our write.
    Transaction transaction(m_db);

    Query counter(m_db);
    counter.setSql(QStringLiteral("select qsxh from tb_qsxhb "));
    counter.exec();
    qint64 n = 0;
    if (counter.next()) {
        n = counter.value(0).toLongLong();
    } else {
        // A lost counter row restarts above every number in use, never below.
        Query highest(m_db);
        highest.setSql(QStringLiteral("select coalesce(max(hbxh),0) from tb_ddb"));
        highest.exec();
        if (highest.next())
            n = highest.value(0).toLongLong();
        Query insert(m_db);
        insert.setSql(QStringLiteral("insert into tb_qsxhb (qsxh) values (:qsxh)"));
        insert.bindInteger(QStringLiteral("qsxh"), n);
        insert.exec();
    }

    // The groups still at 0, and each row without a buyer on its own.
    struct Group {
        QVariant buyer; // null: a single row, by iid
        QVariant day;   // as stored, so that the update matches it exactly
        qint64 iid = 0;
    };
    QList<Group> groups;
    // The rows still at 0 are found through the index on hbxh, each test on its own: with
    // the two tests joined by "or", a large table is read whole.
    Query find(m_db);
    find.add(QStringLiteral("with unnumbered(tbyhm,sjcjrq,iid) as materialized ("))
        .add(QStringLiteral("select tbyhm,sjcjrq,iid from tb_ddb where hbxh=0"))
        .add(QStringLiteral(" union all select tbyhm,sjcjrq,iid from tb_ddb where hbxh is null)"))
        .add(QStringLiteral(" select tbyhm,sjcjrq,min(iid),0 from unnumbered where tbyhm<>''"))
        .add(QStringLiteral(" group by tbyhm,sjcjrq"))
        .add(QStringLiteral(" union all"))
        .add(QStringLiteral(" select tbyhm,sjcjrq,iid,1 from unnumbered"))
        .add(QStringLiteral(" where tbyhm is null or tbyhm=''"))
        .add(QStringLiteral(" order by 2,3"));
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
        execStatement(m_db, QStringLiteral("create temp table if not exists merge_groups ("
                                           "position integer primary key, tbyhm text collate "
                                           "nocase, sjcjrq, iid integer, single integer)"));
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
        // All rows of a group's buyer and day take its number, also rows numbered earlier.
        Query byGroup(m_db);
        byGroup.setSql(QStringLiteral(
            "update tb_ddb set hbxh= :base + g.position from temp.merge_groups g "
            "where g.single=0 and tb_ddb.tbyhm=g.tbyhm and tb_ddb.sjcjrq is g.sjcjrq"));
        byGroup.bindInteger(QStringLiteral("base"), n);
        byGroup.exec();
        Query byRow(m_db);
        byRow.setSql(QStringLiteral("update tb_ddb set hbxh= :base + g.position from "
                                    "temp.merge_groups g where g.single=1 and tb_ddb.iid=g.iid"));
        byRow.bindInteger(QStringLiteral("base"), n);
        byRow.exec();
        // Emptied for the next run (a run that fails rolls its rows back).
        execStatement(m_db, QStringLiteral("delete from temp.merge_groups"));
    }

    if (!groups.isEmpty()) {
        Query store(m_db);
        store.setSql(QStringLiteral("update tb_qsxhb set qsxh= :qsxh "));
        store.bindInteger(QStringLiteral("qsxh"), n + groups.size());
        store.exec();
    }
    transaction.commit();
    return int(groups.size());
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
