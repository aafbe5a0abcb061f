/*
 * Tests the numbering of order rows into merge groups: assign() gives each new (buyer, capture
 * day) group the next value of the counter in tb_qsxhb and writes it to the hbxh column of tb_ddb.
 * It also tests groupsInList(), which lists the numbers of a data set's rows, and the courier and
 * navigator lists read from the same database. Each test starts from a newly created database
 * under fresh test folders and reads the numbers back in iid order, which is the order the rows
 * were inserted. The last test runs two connections against the same file at once.
 */
#include <algorithm>
#include <atomic>

#include <QTest>
#include <QThread>

#include "connection.h"
#include "courierlist.h"
#include "dataset.h"
#include "mergenumbers.h"
#include "orderdatabase.h"
#include "orderrows.h"
#include "query.h"
#include "testfolders.h"

using OrderRows::insertOrder;
using OrderRows::scalar;

namespace {

const QDate day1(2011, 5, 27);
const QDate day2(2011, 5, 28);

// One order row to insert: buyer name, capture day and the merge number it starts with, where 0
// means not yet numbered.
struct Row {
    QString buyer;
    QDate day;
    qint64 merge;
};

} // namespace

// Lets QList<Row> serve as a QTest data column in assign_data and groupsInList_data.
Q_DECLARE_METATYPE(QList<Row>)

class TestMergeNumbers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void assign_data();
    void assign();
    void manyGroupsNumberedAsFew();
    void lostCounterRowStartsAboveNumbersInUse();
    void trees();
    void groupsInList_data();
    void groupsInList();
    void courierListInEntryOrder();
    void twoConnectionsNeverShareANumber();

private:
    // The merge number of every row in tb_ddb, ordered by iid, so that it lines up with the order
    // of the rows the test inserted.
    QList<qint64> mergeNumbers() const;

    TestFolders *m_folders = nullptr;
    Connection m_db;
};

// Each test function gets its own database file, so rows and counter values never carry over from
// one test to the next.
void TestMergeNumbers::init()
{
    m_folders = new TestFolders;
    createOrderDatabase(orderDatabasePath(m_folders->home()));
    m_db = openOrderDatabase(m_folders->home());
}

// The connection is closed before the test folders are deleted, so the database file is not still
// open while its folder is removed.
void TestMergeNumbers::cleanup()
{
    m_db.close();
    delete m_folders;
}

QList<qint64> TestMergeNumbers::mergeNumbers() const
{
    Query query(m_db);
    query.setSql(QStringLiteral("select hbxh from tb_ddb order by iid"));
    query.exec();
    QList<qint64> numbers;
    while (query.next())
        numbers << query.value(0).toLongLong();
    return numbers;
}

void TestMergeNumbers::assign_data()
{
    QTest::addColumn<qint64>("counter");
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<QList<qint64>>("expected"); // merge number of each row, in iid order
    QTest::addColumn<qint64>("counterAfter");

    using L = QList<qint64>;
    // Every row already has a number, so assign() hands out nothing and the counter stays at 6.
    QTest::newRow("nothing new: counter unchanged")
        << qint64(6) << QList<Row>{{"ann", day1, 5}, {"bob", day1, 6}} << L{5, 6} << qint64(6);
    QTest::newRow("three buyers on one day, in capture order")
        << qint64(0) << QList<Row>{{"cat", day1, 0}, {"ann", day1, 0}, {"bob", day1, 0}}
        << L{1, 2, 3} << qint64(3);
    // With the counter at 10, bob's earlier day takes 11 even though ann's row was inserted first,
    // and ann's day2 group takes 12.
    QTest::newRow("groups in capture-date order")
        << qint64(10) << QList<Row>{{"ann", day2, 0}, {"bob", day1, 0}} << L{12, 11} << qint64(12);
    // The unnumbered third row joins the group of the two rows numbered 15, and the whole group
    // moves to the new number 16.
    QTest::newRow("a later row pulls its day's group to the new number")
        << qint64(15) << QList<Row>{{"ann", day1, 15}, {"ann", day1, 15}, {"ann", day1, 0}}
        << L{16, 16, 16} << qint64(16);
    // Counter 7: ann on day1 keeps 7; bob on day1 comes before ann on day2 by date, so bob gets 8
    // and ann gets 9.
    QTest::newRow("other days and buyers keep their numbers")
        << qint64(7) << QList<Row>{{"ann", day1, 7}, {"ann", day2, 0}, {"bob", day1, 0}}
        << L{7, 9, 8} << qint64(9);
    QTest::newRow("one buyer on two days gets two numbers")
        << qint64(0) << QList<Row>{{"ann", day1, 0}, {"ann", day2, 0}, {"ann", day1, 0}}
        << L{1, 2, 1} << qint64(2);
    QTest::newRow("buyer names compare without regard to case")
        << qint64(0) << QList<Row>{{"Ann", day1, 0}, {"ann", day1, 0}} << L{1, 1} << qint64(1);
    // Rows without a buyer are not grouped with each other. The two empty rows take 1 and 2 and
    // ann takes 3; the row that already holds 4 keeps it, and the counter ends at 3, not 4.
    QTest::newRow("rows without a buyer each get a number of their own")
        << qint64(0) << QList<Row>{{"", day1, 0}, {"", day1, 0}, {"ann", day1, 0}, {"", day1, 4}}
        << L{1, 2, 3, 4} << qint64(3);
}

void TestMergeNumbers::assign()
{
    QFETCH(qint64, counter);
    QFETCH(QList<Row>, rows);
    QFETCH(QList<qint64>, expected);
    QFETCH(qint64, counterAfter);

    // The counter is written with an update, so this relies on the newly created database already
    // holding one counter row; the last check confirms there is still exactly one.
    Query setCounter(m_db);
    setCounter.setSql(QStringLiteral("update tb_qsxhb set qsxh= :qsxh"));
    setCounter.bindInteger(QStringLiteral("qsxh"), counter);
    setCounter.exec();
    for (const Row &row : rows)
        insertOrder(m_db, row.buyer, row.day, row.merge);

    MergeNumbers(m_db).assign();

    QCOMPARE(mergeNumbers(), expected);
    QCOMPARE(scalar(m_db, QStringLiteral("select qsxh from tb_qsxhb")).toLongLong(), counterAfter);
    QCOMPARE(scalar(m_db, QStringLiteral("select count(*) from tb_qsxhb")).toInt(), 1);
}

// Many groups take another way through the database than a few: the numbers follow the
// same rule, worked out here row by row.
void TestMergeNumbers::manyGroupsNumberedAsFew()
{
    const QDate days[] = {day2, day1, QDate(2011, 5, 26)};
    QList<Row> rows;
    // 90 rows spread over 23 buyers and 3 days give more than 30 unnumbered groups (checked
    // below), so assign() takes its path for many groups.
    for (int i = 0; i < 90; ++i) {
        // Buyers whose index is a multiple of 5 get no name. Every fourth row writes its name in
        // capitals, and every ninth row starts out already numbered with i+1. For example, row 0
        // has no name, is on day2 and holds 1.
        const int buyer = (i * 7) % 23;
        QString name = buyer % 5 == 0 ? QString() : QStringLiteral("buyer%1").arg(buyer);
        if (i % 4 == 0)
            name = name.toUpper(); // the same buyer, written otherwise
        rows << Row{name, days[(i / 3) % 3], i % 9 == 0 ? qint64(i + 1) : 0};
    }
    constexpr qint64 counter = 100;
    OrderRows::exec(m_db, QStringLiteral("update tb_qsxhb set qsxh=%1").arg(counter));
    for (const Row &row : rows)
        insertOrder(m_db, row.buyer, row.day, row.merge);

    // Groups of the rows still at 0, by day and then first row; rows without a buyer alone.
    struct Group {
        QDate day;
        int first;
        QString key;
    };
    QList<Group> groups;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).merge != 0)
            continue;
        // The same key as the grouping rule: the buyer in lower case plus the day, or the row's
        // own index when the row has no buyer, so that empty rows never match each other.
        const QString key = rows.at(i).buyer.isEmpty()
                                ? QStringLiteral("#%1").arg(i)
                                : rows.at(i).buyer.toLower() + rows.at(i).day.toString();
        if (std::none_of(groups.cbegin(), groups.cend(),
                         [&key](const Group &g) { return g.key == key; }))
            groups << Group{rows.at(i).day, i, key};
    }
    QVERIFY(groups.size() > 30);
    // Groups are numbered by capture day first and by first inserted row within a day, matching
    // the rule in assign_data.
    std::sort(groups.begin(), groups.end(), [](const Group &a, const Group &b) {
        return a.day != b.day ? a.day < b.day : a.first < b.first;
    });
    QList<qint64> expected;
    for (int i = 0; i < rows.size(); ++i) {
        const QString key = rows.at(i).buyer.isEmpty()
                                ? QStringLiteral("#%1").arg(i)
                                : rows.at(i).buyer.toLower() + rows.at(i).day.toString();
        // A row that is already numbered keeps its number unless an unnumbered row shares its key;
        // in that case it moves with that group to counter + g + 1.
        qint64 number = rows.at(i).merge;
        for (int g = 0; g < groups.size(); ++g)
            if (groups.at(g).key == key)
                number = counter + g + 1;
        expected << number;
    }

    // assign() returns the number of groups it numbered, and the counter rises by exactly that
    // count.
    QCOMPARE(MergeNumbers(m_db).assign(), int(groups.size()));
    QCOMPARE(mergeNumbers(), expected);
    QCOMPARE(scalar(m_db, QStringLiteral("select qsxh from tb_qsxhb")).toLongLong(),
             counter + groups.size());
    // A second run finds nothing left to number.
    QCOMPARE(MergeNumbers(m_db).assign(), 0);
    QCOMPARE(mergeNumbers(), expected);
}

void TestMergeNumbers::lostCounterRowStartsAboveNumbersInUse()
{
    insertOrder(m_db, QStringLiteral("ann"), day1, 41);
    insertOrder(m_db, QStringLiteral("bob"), day1, 0);
    // With the counter row deleted, assign() starts from the highest hbxh in use: 41 is taken, so
    // bob gets 42, and a counter row holding 42 is written back.
    OrderRows::exec(m_db, QStringLiteral("delete from tb_qsxhb"));

    MergeNumbers(m_db).assign();

    QCOMPARE(mergeNumbers(), (QList<qint64>{41, 42}));
    QCOMPARE(scalar(m_db, QStringLiteral("select qsxh from tb_qsxhb")).toLongLong(), 42);
}

void TestMergeNumbers::groupsInList_data()
{
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<QList<bool>>("ticks");
    QTest::addColumn<int>("fromRow");
    QTest::addColumn<bool>("tickedOnly");
    QTest::addColumn<QList<qint64>>("expected");

    using L = QList<qint64>;
    using T = QList<bool>;
    // Rows 0 and 2 share 7, and rows 1 and 5 share 3. Cat's row is unnumbered and never appears in
    // a result.
    const QList<Row> rows{{"ann", day1, 7}, {"bob", day1, 3}, {"ann", day1, 7},
                          {"cat", day1, 0}, {"dan", day1, 9}, {"bob", day1, 3}};
    QTest::newRow("all rows: each group once, in list order, unnumbered left out")
        << rows << T{false, false, false, false, false, false} << 0 << false << L{7, 3, 9};
    QTest::newRow("ticked only: a group counts when one of its rows is ticked")
        << rows << T{false, false, true, true, false, true} << 0 << true << L{7, 3};
    QTest::newRow("nothing ticked gives no group")
        << rows << T{false, false, false, false, false, false} << 0 << true << L{};
    // Reading starts at row 2: ann's 7, cat skipped, dan's 9, then bob's 3 from row 5. Rows 0 and
    // 1 are not read, so 3 comes last.
    QTest::newRow("from a later row on")
        << rows << T{true, true, true, true, true, true} << 2 << false << L{7, 9, 3};
    QTest::newRow("a start before the first row reads from the first")
        << rows << T{false, false, false, false, false, false} << -1 << false << L{7, 3, 9};
    QTest::newRow("no rows") << QList<Row>{} << T{} << 0 << false << L{};
}

void TestMergeNumbers::groupsInList()
{
    QFETCH(QList<Row>, rows);
    QFETCH(QList<bool>, ticks);
    QFETCH(int, fromRow);
    QFETCH(bool, tickedOnly);
    QFETCH(QList<qint64>, expected);

    for (qsizetype i = 0; i < rows.size(); ++i)
        insertOrder(m_db, rows[i].buyer, rows[i].day, rows[i].merge,
                    {{QStringLiteral("sfxz"), ticks[i] ? 1 : 0}});
    DataSet orders;
    orders.setDatabase(m_db);
    orders.setSql(QStringLiteral("select * from tb_ddb order by iid"));
    orders.open();
    const auto which = tickedOnly ? MergeNumbers::Rows::TickedOnly : MergeNumbers::Rows::All;
    QCOMPARE(MergeNumbers::groupsInList(orders, fromRow, which), expected);

    // A data set that was never opened yields an empty list instead of an error.
    DataSet closed;
    QCOMPARE(MergeNumbers::groupsInList(closed, 0, which), QList<qint64>());
}

void TestMergeNumbers::courierListInEntryOrder()
{
    OrderRows::exec(m_db, QStringLiteral("delete from tb_kdmcb"));
    // The names are inserted out of any sorted order, so the comparison shows that names() returns
    // them in the order they were entered.
    for (const char *name : {"顺丰速运", "EMS", "圆通速递"})
        OrderRows::exec(m_db, QStringLiteral("insert into tb_kdmcb (kdmc) values ('%1')")
                                  .arg(QString::fromUtf8(name)));
    QCOMPARE(CourierList::names(m_db),
             (QStringList{QStringLiteral("顺丰速运"), QStringLiteral("EMS"),
                          QStringLiteral("圆通速递")}));
}

void TestMergeNumbers::trees()
{
    insertOrder(m_db, QStringLiteral("ann"), day1, 0,
                {{"kdmc", QStringLiteral("圆通速递")}, {"sfsf", QStringLiteral("浙江省")}});
    insertOrder(m_db, QStringLiteral("bob"), day1, 0,
                {{"kdmc", QStringLiteral("申通E物流")}, {"sfsf", QStringLiteral("浙江省")}});
    insertOrder(m_db, QStringLiteral("cat"), day1, 0,
                {{"kdmc", QStringLiteral("圆通速递")}, {"sfsf", QStringLiteral("")}});
    insertOrder(m_db, QStringLiteral("dan"), day1, 0);
    // Latin names sort and count as one without regard to case, before the Chinese ones.
    insertOrder(m_db, QStringLiteral("eve"), day1, 0, {{"kdmc", QStringLiteral("zto")}});
    // fay and gus give the same courier in two cases; the tree lists it once, in the spelling of
    // the earlier row.
    insertOrder(m_db, QStringLiteral("fay"), day1, 0, {{"kdmc", QStringLiteral("EMS")}});
    insertOrder(m_db, QStringLiteral("gus"), day1, 0, {{"kdmc", QStringLiteral("ems")}});
    OrderRows::exec(m_db, QStringLiteral("delete from tb_fhrxxb"));
    OrderRows::exec(m_db, QStringLiteral("insert into tb_fhrxxb (tbyhm) values ('小店')"));
    // An empty shop name is left out of the shop tree, and rows with an empty or missing province
    // add nothing to the province tree.
    OrderRows::exec(m_db, QStringLiteral("insert into tb_fhrxxb (tbyhm) values ('')"));
    OrderRows::exec(m_db, QStringLiteral("insert into tb_fhrxxb (tbyhm) values ('大店')"));

    const NavigatorTrees trees = MergeNumbers(m_db).loadTrees();

    // Each tree opens with its fixed first entry, followed by the distinct values found in the
    // database.
    QCOMPARE(trees.couriers, (QStringList{"全部快递", "EMS", "zto", "圆通速递", "申通E物流"}));
    QCOMPARE(trees.provinces, (QStringList{"全部省份", "浙江省"}));
    QCOMPARE(trees.printing, (QStringList{"都未打印过的订单", "已打印未发货订单"}));
    // The shops come out in a different order from the one they were inserted in, so this tree is
    // sorted and not kept in entry order.
    QCOMPARE(trees.shops, (QStringList{"全部店铺", "大店", "小店"}));
}

// Two programs number at the same moment: each takes the write lock before it reads the
// counter, so no number is handed to two groups and the counter holds the highest.
void TestMergeNumbers::twoConnectionsNeverShareANumber()
{
    constexpr int rounds = 300;
    std::atomic<int> failures{0};
    QStringList errors;
    // Each thread opens its own connection, so the two threads number rows through separate
    // connections to the same file.
    auto worker = [&](const QString &name) {
        const QString connection = QStringLiteral("numbering-") + name;
        {
            Connection db = openOrderDatabase(m_folders->home());
            for (int round = 0; round < rounds; ++round) {
                try {
                    // Each round adds a new group and one row to an earlier group.
                    insertOrder(db, name + QString::number(round), day1, 0);
                    // round / 2 names a buyer from an earlier or the same round: round 5 adds a2,
                    // whose group already has a number, so that group is pulled to a new one as in
                    // assign_data.
                    insertOrder(db, name + QString::number(round / 2), day1, 0);
                    MergeNumbers(db).assign();
                } catch (const std::exception &error) {
                    ++failures;
                    errors << QString::fromUtf8(error.what());
                }
            }
        }
    };
    QThread *first = QThread::create(worker, QStringLiteral("a"));
    QThread *second = QThread::create(worker, QStringLiteral("b"));
    first->start();
    second->start();
    QVERIFY(first->wait(60000));
    QVERIFY(second->wait(60000));
    delete first;
    delete second;

    QVERIFY2(failures == 0, qPrintable(errors.join(QLatin1Char('\n'))));
    // Each worker uses buyers name0 to name299 on one day, so there are 300 groups per worker and
    // 2 * rounds in all. The checks below require that each group has exactly one number and that
    // no number spans two buyers.
    QCOMPARE(scalar(m_db, QStringLiteral("select count(*) from tb_ddb where hbxh=0")).toInt(), 0);
    // One number per (buyer, day), and no number shared by two buyers.
    QCOMPARE(scalar(m_db, QStringLiteral("select count(*) from (select distinct tbyhm,sjcjrq "
                                         "from tb_ddb)"))
                 .toInt(),
             2 * rounds);
    QCOMPARE(scalar(m_db, QStringLiteral("select count(*) from (select distinct tbyhm,sjcjrq,"
                                         "hbxh from tb_ddb)"))
                 .toInt(),
             2 * rounds);
    QCOMPARE(scalar(m_db, QStringLiteral("select count(*) from (select hbxh from tb_ddb group by "
                                         "hbxh having count(distinct tbyhm)>1)"))
                 .toInt(),
             0);
    // Because each assign() raises the counter to the last number it handed out, the counter ends
    // equal to the largest hbxh in the table.
    QCOMPARE(scalar(m_db, QStringLiteral("select qsxh from tb_qsxhb")).toLongLong(),
             scalar(m_db, QStringLiteral("select max(hbxh) from tb_ddb")).toLongLong());
}

QTEST_GUILESS_MAIN(TestMergeNumbers)
#include "test_mergenumbers.moc"
