/*
 * Tests the Tdbhouse data module on a program folder whose order database was made by
 * createOrderDatabase. It checks what opening, reopening and closing do to the module's shared
 * data sets, to Connection copies callers keep, and to data sets attached from outside. It also
 * checks that each source model is bound to its data set and named after it with "_s" added. Last,
 * it checks that the program-wide DbWare state resets its ieVersion to 8.0.
 */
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
            // A freshly made database holds one counter row of 0 in tb_qsxhb, so reading it proves
            // the connection reaches the file.
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toInt(), 0);
        }

        DataSet *shared = dbhouse.qmxdd();
        shared->setSql(QStringLiteral("select * from tb_fhzb"));
        shared->open();
        QVERIFY(shared->isOpen());
        // reopen swaps the connection, so every shared data set is closed and its users must open
        // it again; it then runs on the new connection.
        dbhouse.reopen();
        QVERIFY(dbhouse.isOpen());
        QVERIFY(!shared->isOpen());
        // A copy of the old connection that a store kept is closed with it, never left
        // holding the file the backup replaced.
        QVERIFY(!first.isOpen());
        QVERIFY(dbhouse.database().isOpen());
        // The new connection compares unequal to the old copy, so code that holds a Connection
        // must fetch database() again after a reopen.
        QVERIFY(!(dbhouse.database() == first));
        shared->open();
        QVERIFY(shared->isOpen());

        const Connection second = dbhouse.database();
        dbhouse.close();
        QVERIFY(!dbhouse.isOpen());
        QVERIFY(!second.isOpen());
        QVERIFY(!dbhouse.database().isOpen());
        Query late(second);
        late.setSql(QStringLiteral("select qsxh from tb_qsxhb"));
        // A query on a copy taken before close throws DatabaseError rather than running on a
        // closed connection.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, late.exec());
    }

    void failedOpenLeavesItClosed()
    {
        TestFolders folders;
        Tdbhouse dbhouse;
        // With no database file under the home folder, open throws, and both the module and its
        // connection stay closed.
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
            {dbhouse.qalldd_s(), dbhouse.qalldd()},
            {dbhouse.qmxdd_s(), dbhouse.qmxdd()},
            {dbhouse.qcpxx_s(), dbhouse.qcpxx()},
            {dbhouse.qmjxx_s(), dbhouse.qmjxx()},
        };
        for (const auto &[model, dataSet] : pairs) {
            QCOMPARE(model->dataSet(), dataSet);
            // The name is built from the data set's own name, so a set named "early" gets a model
            // named "early_s", as checked below.
            QCOMPARE(model->objectName(), dataSet->name() + QStringLiteral("_s"));
        }
        QCOMPARE(dbhouse.findChild<DataSet *>(QStringLiteral("ADOQuery2")), dbhouse.ADOQuery2());
    }

    // A subsystem's own data set goes with the connection as the shared ones do, and may go
    // before the data module.
    void attachedDataSetsFollowTheConnection()
    {
        TestFolders folders;
        createOrderDatabase(orderDatabasePath(folders.home()));
        Tdbhouse dbhouse;
        QObject owner;
        // The set belongs to owner, not to the module, yet is registered before any connection
        // exists, so a later open reaches it.
        DataSet *early = dbhouse.makeAttached(QStringLiteral("early"), &owner,
                                              QStringLiteral("select qsxh from tb_qsxhb"));
        QCOMPARE(early->parent(), &owner);
        QCOMPARE(early->objectName(), QStringLiteral("early"));
        DataSetModel *source = Tdbhouse::makeSource(early, &owner);
        QCOMPARE(source->dataSet(), early);
        QCOMPARE(source->objectName(), QStringLiteral("early_s"));

        dbhouse.open(folders.home());
        early->open(); // made before the open, it has the connection now
        QVERIFY(early->isOpen());
        auto *late = new DataSet(QStringLiteral("late"), &owner);
        late->setSql(QStringLiteral("select qsxh from tb_qsxhb"));
        dbhouse.attach(late); // attached while open: at once
        late->open();
        QVERIFY(late->isOpen());

        dbhouse.reopen();
        QVERIFY(!early->isOpen() && !late->isOpen());
        early->open();
        QVERIFY(early->isOpen());

        delete late; // forgotten: the next close does not reach it
        dbhouse.close();
        QVERIFY(!early->isOpen());
        // After close the attached set has no live connection, so opening it throws instead of
        // reconnecting.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, early->open());
    }

    void unitStateStartsAndResets()
    {
        DbWare &state = dbware();
        // dbware() hands back one shared state, so it is reset first; changes made elsewhere would
        // otherwise carry into this check.
        state.reset();
        QCOMPARE(state.ieVersion, 8.0);

        state.ieVersion = 6.0;
        QCOMPARE(dbware().ieVersion, 6.0); // one program-wide state

        state.reset();
        QCOMPARE(state.ieVersion, 8.0);
    }
};

QTEST_MAIN(TestDbhouse)
#include "test_dbhouse.moc"
