/*
 * Tests for OrderDataModule: opening an order database from a program folder, reopen and close,
 * the failure left by a missing database, the models bound to its data sets, the words its failure
 * boxes use, data sets attached from elsewhere, and the program-wide DbWare state. Each case that
 * opens makes a fresh TestFolders home and creates the database there first. A reopen or close
 * also closes every Connection copy and every data set on the old connection, and callers must
 * open those data sets again themselves.
 */
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "connection.h"
#include "databaseerror.h"
#include "dbware.h"
#include "handlerguard.h"
#include "messageboxprompter.h"
#include "orderdatabase.h"
#include "orderdatamodule.h"
#include "query.h"
#include "testfolders.h"

class TestOrderDataModule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensItsConnection()
    {
        TestFolders folders;
        // The file must exist before open; failedOpenLeavesItClosed shows that open throws without
        // it.
        createOrderDatabase(orderDatabasePath(folders.home()));
        OrderDataModule dataModule;
        QVERIFY(!dataModule.isOpen());

        dataModule.open(folders.home());
        QVERIFY(dataModule.isOpen());
        QCOMPARE(dataModule.programFolder(), folders.home());
        // A copy taken before reopen, kept so later checks can see what reopen and close do to it.
        const Connection first = dataModule.database();
        QVERIFY(first.isOpen());
        {
            Query query(first);
            query.setSql(QStringLiteral("select qsxh from tb_qsxhb"));
            query.exec();
            QVERIFY(query.next());
            // A newly created database seeds the counter table with one row holding 0.
            QCOMPARE(query.value(0).toInt(), 0);
        }

        DataSet *shared = dataModule.mergeGroupRows();
        shared->setSql(QStringLiteral("select * from tb_fhzb"));
        shared->open();
        QVERIFY(shared->isOpen());
        // Reopen leaves the shared data set closed; it only works again after the explicit open
        // below.
        dataModule.reopen();
        QVERIFY(dataModule.isOpen());
        QVERIFY(!shared->isOpen());
        // A copy of the old connection that a store kept is closed with it, never left
        // holding the file the backup replaced.
        QVERIFY(!first.isOpen());
        QVERIFY(dataModule.database().isOpen());
        // Connection equality tells the replacement apart from the old connection.
        QVERIFY(!(dataModule.database() == first));
        shared->open();
        QVERIFY(shared->isOpen());

        const Connection second = dataModule.database();
        dataModule.close();
        QVERIFY(!dataModule.isOpen());
        QVERIFY(!second.isOpen());
        QVERIFY(!dataModule.database().isOpen());
        Query late(second);
        late.setSql(QStringLiteral("select qsxh from tb_qsxhb"));
        // A query on a closed connection throws DatabaseError on exec rather than returning no
        // rows.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, late.exec());
    }

    void failedOpenLeavesItClosed()
    {
        TestFolders folders;
        OrderDataModule dataModule;
        QVERIFY_THROWS_EXCEPTION(DatabaseError, dataModule.open(folders.home()));
        QVERIFY(!dataModule.isOpen());
        // database() on a module whose open failed gives a closed connection, not one left over
        // from the attempt.
        QVERIFY(!dataModule.database().isOpen());

        // The database appears later (the user restored it): opening works then.
        createOrderDatabase(orderDatabasePath(folders.home()));
        dataModule.open(folders.home());
        QVERIFY(dataModule.isOpen());
    }

    void sourcesShowTheirDataSets()
    {
        OrderDataModule dataModule;
        const QList<QPair<DataSetModel *, DataSet *>> pairs = {
            {dataModule.orderListSource(), dataModule.orderList()},
            {dataModule.mergeGroupRowsSource(), dataModule.mergeGroupRows()},
            {dataModule.productRecordsSource(), dataModule.productRecords()},
            {dataModule.senderRecordsSource(), dataModule.senderRecords()},
        };
        for (const auto &[model, dataSet] : pairs) {
            QCOMPARE(model->dataSet(), dataSet);
            // Each source model is named after its data set with "_s" added, e.g. qalldd gives
            // qalldd_s.
            QCOMPARE(model->objectName(), dataSet->name() + QStringLiteral("_s"));
        }
        // Pick lists have no source model, so they are checked only by their object name among the
        // module's children.
        QCOMPARE(dataModule.findChild<DataSet *>(QStringLiteral("ADOQuery2")),
                 dataModule.pickLists());
    }

    // A failure of a shared data set names it in words in the failure box the user sees,
    // never by its object name.
    void failuresNameTheListsInWords_data()
    {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("words");
        QTest::newRow("order list") << "qalldd"
                                    << "订单列表";
        QTest::newRow("merge group rows") << "qmxdd"
                                          << "合并订单明细";
        QTest::newRow("pick lists") << "ADOQuery2"
                                    << "选择列表";
        QTest::newRow("products") << "qcpxx"
                                  << "产品信息";
        QTest::newRow("sender records") << "qmjxx"
                                        << "卖家信息";
    }
    void failuresNameTheListsInWords()
    {
        QFETCH(QString, objectName);
        QFETCH(QString, words);
        OrderDataModule dataModule; // closed: its data sets are closed too
        auto *dataSet = dataModule.findChild<DataSet *>(objectName);
        QVERIFY(dataSet);
        MessageBoxPrompter prompter;
        // With this prompter installed, a reported failure shows a modal QMessageBox; it is
        // removed afterwards so later cases show no boxes.
        Prompter::install(&prompter);
        QString detail = QStringLiteral("no box");
        // A zero timer runs once the modal box's own event loop is running; it copies the detail
        // text and closes the box, and without a box detail stays "no box" and the comparison
        // fails.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            detail = box->detailedText();
            box->done(QMessageBox::Ok);
        });
        // edit() on a closed data set throws; guarded reports the failure through the prompter and
        // returns false.
        QVERIFY(!guarded([&] { dataSet->edit(); }));
        Prompter::install(nullptr);
        QCOMPARE(detail, QStringLiteral("The data set \"%1\" is closed.").arg(words));
    }

    // A subsystem's own data set goes with the connection as the shared ones do, and may go
    // before the data module.
    void attachedDataSetsFollowTheConnection()
    {
        TestFolders folders;
        createOrderDatabase(orderDatabasePath(folders.home()));
        OrderDataModule dataModule;
        QObject owner;
        // The data set belongs to the given owner, not to the module, yet made before open it
        // still receives the connection once the module opens.
        DataSet *early =
            dataModule.makeAttached(QStringLiteral("early"), QStringLiteral("早的"), &owner,
                                    QStringLiteral("select qsxh from tb_qsxhb"));
        QCOMPARE(early->parent(), &owner);
        QCOMPARE(early->objectName(), QStringLiteral("early"));
        // makeSource is static: it names the model after the data set ("early_s") and parents it
        // to the given owner.
        DataSetModel *source = OrderDataModule::makeSource(early, &owner);
        QCOMPARE(source->dataSet(), early);
        QCOMPARE(source->objectName(), QStringLiteral("early_s"));

        dataModule.open(folders.home());
        early->open(); // made before the open, it has the connection now
        QVERIFY(early->isOpen());
        auto *late = new DataSet(QStringLiteral("late"), &owner);
        late->setSql(QStringLiteral("select qsxh from tb_qsxhb"));
        dataModule.attach(late); // attached while open: at once
        late->open();
        QVERIFY(late->isOpen());

        dataModule.reopen();
        QVERIFY(!early->isOpen() && !late->isOpen());
        early->open();
        QVERIFY(early->isOpen());

        // After the delete, close must not reach the freed data set.
        delete late; // forgotten: the next close does not reach it
        dataModule.close();
        QVERIFY(!early->isOpen());
        // After close, an attached data set cannot open, because its connection is closed.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, early->open());
    }

    void unitStateStartsAndResets()
    {
        DbWare &state = dbware();
        // Reset first, since the state is shared by the whole program and may carry values from
        // elsewhere; after reset ieVersion is 8.0.
        state.reset();
        QCOMPARE(state.ieVersion, 8.0);

        state.ieVersion = 6.0;
        QCOMPARE(dbware().ieVersion, 6.0); // one program-wide state

        state.reset();
        QCOMPARE(state.ieVersion, 8.0);
    }
};

QTEST_MAIN(TestOrderDataModule)
#include "test_orderdatamodule.moc"
