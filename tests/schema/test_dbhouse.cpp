#include <QTest>

#include "connection.h"
#include "databaseerror.h"
#include "dbhouse.h"
#include "dbware.h"
#include "orderdatabase.h"
#include "query.h"
#include "testfolders.h"

class TestDbhouse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensItsConnection()
    {
        TestFolders folders;
        createOrderDatabase(orderDatabasePath(folders.home()));
        Tdbhouse dbhouse;
        QVERIFY(!dbhouse.isOpen());

        dbhouse.open(folders.home());
        QVERIFY(dbhouse.isOpen());
        QCOMPARE(dbhouse.programFolder(), folders.home());
        const Connection first = dbhouse.database();
        QVERIFY(first.isOpen());
        {
            Query query(first);
            query.setSql(QStringLiteral("select qsxh from tb_qsxhb"));
            query.exec();
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toInt(), 0);
        }

        dbhouse.qkdst()->open();
        QVERIFY(dbhouse.qkdst()->isOpen());
        dbhouse.reopen();
        QVERIFY(dbhouse.isOpen());
        QVERIFY(!dbhouse.qkdst()->isOpen());
        // A copy of the old connection that a store kept is closed with it, never left
        // holding the file the backup replaced.
        QVERIFY(!first.isOpen());
        QVERIFY(dbhouse.database().isOpen());
        QVERIFY(!(dbhouse.database() == first));
        dbhouse.qkdst()->open();
        QVERIFY(dbhouse.qkdst()->isOpen());

        const Connection second = dbhouse.database();
        dbhouse.close();
        QVERIFY(!dbhouse.isOpen());
        QVERIFY(!second.isOpen());
        QVERIFY(!dbhouse.database().isOpen());
        Query late(second);
        late.setSql(QStringLiteral("select qsxh from tb_qsxhb"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, late.exec());
    }

    void failedOpenLeavesItClosed()
    {
        TestFolders folders;
        Tdbhouse dbhouse;
        QVERIFY_THROWS_EXCEPTION(DatabaseError, dbhouse.open(folders.home()));
        QVERIFY(!dbhouse.isOpen());
        QVERIFY(!dbhouse.database().isOpen());

        // The database appears later (the user restored it): opening works then.
        createOrderDatabase(orderDatabasePath(folders.home()));
        dbhouse.open(folders.home());
        QVERIFY(dbhouse.isOpen());
    }

    void sourcesShowTheirDataSets()
    {
        Tdbhouse dbhouse;
        const QList<QPair<DataSetModel *, DataSet *>> pairs = {
            {dbhouse.qalldd_s(), dbhouse.qalldd()}, {dbhouse.qmxdd_s(), dbhouse.qmxdd()},
            {dbhouse.qcpxx_s(), dbhouse.qcpxx()},   {dbhouse.qmjxx_s(), dbhouse.qmjxx()},
            {dbhouse.qkh_s(), dbhouse.qkh()},       {dbhouse.qdd_s(), dbhouse.qdd()},
            {dbhouse.qxscx_s(), dbhouse.qxscx()},   {dbhouse.qlsdy_s(), dbhouse.qlsdy()},
            {dbhouse.qzzfh_s(), dbhouse.qzzfh()},   {dbhouse.qkdh_s(), dbhouse.qkdh()},
            {dbhouse.qhdcx_s(), dbhouse.qhdcx()},   {dbhouse.qhdh_s(), dbhouse.qhdh()}};
        for (const auto &[model, dataSet] : pairs) {
            QCOMPARE(model->dataSet(), dataSet);
            QCOMPARE(model->objectName(), dataSet->name() + QStringLiteral("_s"));
        }
        QCOMPARE(dbhouse.qkdst_s(), dbhouse.qkdst());
        QCOMPARE(dbhouse.qkhdb_s(), dbhouse.qkh());
        QCOMPARE(dbhouse.qdddb_s(), dbhouse.qdd());
        QCOMPARE(dbhouse.qftjb_s(), dbhouse.qfhls());
        QCOMPARE(dbhouse.findChild<DataSet *>(QStringLiteral("ADOQuery2")), dbhouse.ADOQuery2());
    }

    void noteLinesFollowTheirHeader()
    {
        TestFolders folders;
        createOrderDatabase(orderDatabasePath(folders.home()));
        Tdbhouse dbhouse;
        dbhouse.open(folders.home());
        const QDate day1(2027, 3, 8);
        const QDate day2(2027, 3, 9);
        const auto header = [&dbhouse](const QString &buyer, const QDate &day) {
            Query q(dbhouse.database());
            q.setSql(QStringLiteral("insert into tb_khb (tbyhm, rq) values (:tbyhm, :rq)"));
            q.bindText(QStringLiteral("tbyhm"), buyer);
            q.bindDate(QStringLiteral("rq"), day);
            q.exec();
        };
        const auto line = [&dbhouse](const QString &buyer, const QDate &day, const QString &goods) {
            Query q(dbhouse.database());
            q.setSql(QStringLiteral("insert into tb_mxb (tbyhm, rq, cpmc) values (:tbyhm, :rq, "
                                    ":cpmc)"));
            q.bindText(QStringLiteral("tbyhm"), buyer);
            q.bindDate(QStringLiteral("rq"), day);
            q.bindText(QStringLiteral("cpmc"), goods);
            q.exec();
        };
        header(QStringLiteral("amy"), day1);
        header(QStringLiteral("bo"), day1);
        line(QStringLiteral("amy"), day1, QStringLiteral("连衣裙"));
        line(QStringLiteral("bo"), day1, QStringLiteral("T恤"));
        line(QStringLiteral("amy"), day1, QStringLiteral("围巾"));
        line(QStringLiteral("amy"), day2, QStringLiteral("帽子")); // another day: another note

        DataSet *qkh = dbhouse.qkh();
        DataSet *qdd = dbhouse.qdd();
        qkh->open();
        qdd->open();
        const auto goods = [qdd] {
            QStringList names;
            for (int row = 0; row < qdd->rowCount(); ++row)
                names.append(qdd->value(row, QStringLiteral("cpmc")).toString());
            return names;
        };
        QCOMPARE(qkh->text(QStringLiteral("tbyhm")), QStringLiteral("amy"));
        QCOMPARE(goods(), (QStringList{QStringLiteral("连衣裙"), QStringLiteral("围巾")}));
        qkh->next();
        QCOMPARE(qkh->text(QStringLiteral("tbyhm")), QStringLiteral("bo"));
        QCOMPARE(goods(), QStringList{QStringLiteral("T恤")});
    }

    void unitStateStartsAndResets()
    {
        DbWare &state = dbware();
        state.reset();
        QCOMPARE(state.ieVersion, 8.0);
        QVERIFY(!state.listTabsEntered && !state.mainWindowShown);

        state.ieVersion = 6.0;
        state.listTabsEntered = true;
        state.mainWindowShown = true;
        QCOMPARE(dbware().ieVersion, 6.0); // one program-wide state

        state.reset();
        QCOMPARE(state.ieVersion, 8.0);
        QVERIFY(!state.listTabsEntered && !state.mainWindowShown);
    }
};

QTEST_MAIN(TestDbhouse)
#include "test_dbhouse.moc"
