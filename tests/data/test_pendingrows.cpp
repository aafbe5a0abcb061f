#include <functional>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "databaseerror.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "fixture.h"
#include "messageboxprompter.h"
#include "prompter.h"
#include "query.h"

// A paged list opens with its first page of keys; the rest come from the event loop or from
// the first call that needs them. Every caller must see the rows a full read gives. Here the
// list has no index that gives its order, so the rest is read in one go (the keyset
// continuation along an index is tested in test_listcontinuation).
class TestPendingRows : public QObject {
    Q_OBJECT

private:
    static constexpr int Orders = 450;
    QTemporaryDir m_dir;
    Connection m_db;

    void execute(const QString &sql)
    {
        Query q(m_db);
        q.setSql(sql);
        q.exec();
    }

    static void openList(DataSet &ds, const Connection &db, bool paged, const QString &where = {})
    {
        ds.setDatabase(db);
        ds.setPagedRows(paged);
        ds.setSql(QStringLiteral("select * from tb_ddb") + where +
                  QStringLiteral(" order by hbxh, iid"));
        ds.open();
    }

    // The list as a full read in memory gives it.
    QStringList expected(const QString &where = {})
    {
        DataSet memory;
        openList(memory, m_db, false, where);
        return walk(memory);
    }

    static QStringList walk(DataSet &ds)
    {
        QStringList seen;
        for (ds.first(); !ds.eof(); ds.next())
            seen << ds.text(QStringLiteral("ddh"));
        return seen;
    }

    static QStringList modelColumn(const DataSetModel &model)
    {
        QStringList seen;
        const int ddh = model.dataSet()->fieldIndex(QStringLiteral("ddh"));
        for (int row = 0; row < model.rowCount(); ++row)
            seen << model.data(model.index(row, ddh)).toString();
        return seen;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("pending.mdb"));
        QFile::remove(path);
        writeDatabaseFile(path, orderTable());
        m_db = Connection::open(path);
        execute(
            QStringLiteral(
                "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1)"
                " insert into tb_ddb (ddh, tbyhm, xsdj, sjcjrq, sffk, hbxh)"
                " select 'P' || i, substr('张李王赵abc', 1 + i % 7, 1), i % 13 * 0.5,"
                " '2012-01-01 00:00:00', case when i % 3 = 0 then '是' else '否' end, i % 9 from n")
                .arg(Orders));
    }

    void cleanup() { m_db = Connection(); }

    // The view sees the first page at once, then the rest as inserted rows, with the
    // current row kept.
    void restArrivesAsInsertedRows()
    {
        DataSet orders;
        DataSetModel model(&orders);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        openList(orders, m_db, true);
        QVERIFY(orders.rowsPending());
        QCOMPARE(model.rowCount(), 200);
        QCOMPARE(orders.rowsRead(), 200);
        QVERIFY(!orders.isEmpty());
        orders.setCurrentRow(5);
        const QString fifth = orders.text(QStringLiteral("ddh"));

        QVERIFY(inserted.wait());
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 200);
        QCOMPARE(inserted.first().at(2).toInt(), Orders - 1);
        QVERIFY(!orders.rowsPending());
        QCOMPARE(model.rowCount(), Orders);
        QCOMPARE(modelColumn(model), expected());
        QCOMPARE(orders.currentRow(), 5);
        QCOMPARE(orders.text(QStringLiteral("ddh")), fifth);
    }

    // A call that needs every row reads the rest first; the model hears of them at once.
    void callsNeedingEveryRowWaitForThem_data()
    {
        QTest::addColumn<std::function<QVariant(DataSet &)>>("call");
        QTest::addColumn<QVariant>("wanted");
        using Call = std::function<QVariant(DataSet &)>;
        QTest::newRow("fetchAll") << Call([](DataSet &ds) {
            ds.fetchAll();
            return QVariant(ds.rowCount());
        }) << QVariant(Orders);
        QTest::newRow("walk") << Call([](DataSet &ds) { return QVariant(walk(ds)); }) << QVariant();
        QTest::newRow("last") << Call([](DataSet &ds) {
            ds.last();
            return QVariant(ds.currentRow());
        }) << QVariant(Orders - 1);
        QTest::newRow("current row past the first page") << Call([](DataSet &ds) {
            ds.setCurrentRow(400);
            return QVariant(ds.currentRow());
        }) << QVariant(400);
        QTest::newRow("locate") << Call([](DataSet &ds) {
            return QVariant(ds.locate(QStringLiteral("ddh"), QStringLiteral("P449")) &&
                            ds.currentRow() == Orders - 1);
        }) << QVariant(true);
        QTest::newRow("edit and post") << Call([](DataSet &ds) {
            ds.setField(QStringLiteral("tbyhm"), QStringLiteral("改"));
            ds.post();
            return QVariant(ds.rowCount());
        }) << QVariant(Orders);
    }

    void callsNeedingEveryRowWaitForThem()
    {
        QFETCH(std::function<QVariant(DataSet &)>, call);
        QFETCH(QVariant, wanted);
        DataSet orders;
        DataSetModel model(&orders);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        openList(orders, m_db, true);
        QVERIFY(orders.rowsPending());
        const QVariant got = call(orders);
        QVERIFY(!orders.rowsPending());
        QCOMPARE(model.rowCount(), Orders);
        if (QByteArray(QTest::currentDataTag()) == "walk") {
            QCOMPARE(got.toStringList(), expected());
        } else {
            QCOMPARE(got, wanted);
        }
        QCOMPARE(walk(orders), expected());
    }

    // A sort, a filter, a reopen or a second open while the rest is coming read anew; the old
    // read brings nothing after.
    void newReadWhileRestIsComing_data()
    {
        QTest::addColumn<std::function<void(DataSet &)>>("change");
        QTest::addColumn<QString>("where");
        using Change = std::function<void(DataSet &)>;
        QTest::newRow("reopen") << Change([](DataSet &ds) { ds.reopen(); }) << QString();
        QTest::newRow("sort") << Change([](DataSet &ds) {
            ds.sortBy({{QStringLiteral("tbyhm"), Qt::DescendingOrder}});
        }) << QString();
        QTest::newRow("filter") << Change([](DataSet &ds) {
            ds.setSqlFilter(QStringLiteral("sffk = :v0"),
                            {{QStringLiteral("v0"), QStringLiteral("是")}});
        }) << QStringLiteral(" where sffk = '是'");
        QTest::newRow("second open") << Change([](DataSet &ds) {
            ds.close();
            ds.setSql(QStringLiteral("select * from tb_ddb where hbxh < 5 order by hbxh, iid"));
            ds.open();
        }) << QStringLiteral(" where hbxh < 5");
    }

    void newReadWhileRestIsComing()
    {
        QFETCH(std::function<void(DataSet &)>, change);
        QFETCH(QString, where);
        DataSet orders;
        DataSetModel model(&orders);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        openList(orders, m_db, true);
        QVERIFY(orders.rowsPending());
        change(orders);
        // Whatever is still to come arrives; then nothing more.
        QTRY_VERIFY(!orders.rowsPending());
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QCoreApplication::processEvents();
        QCOMPARE(inserted.count() + reset.count(), 0);

        QStringList wanted;
        if (QByteArray(QTest::currentDataTag()) == "sort") {
            // As a list read whole sorts (ties by iid).
            DataSet whole;
            openList(whole, m_db, true);
            whole.fetchAll();
            whole.sortBy({{QStringLiteral("tbyhm"), Qt::DescendingOrder}});
            wanted = walk(whole);
            QCOMPARE(wanted.size(), Orders);
        } else {
            wanted = expected(where);
        }
        QCOMPARE(model.rowCount(), wanted.size());
        QCOMPARE(modelColumn(model), wanted);
        QCOMPARE(walk(orders), wanted);
    }

    // Rows changed between the first page and the rest: the list shows anew, current row kept.
    void rowsChangedBeforeTheRest()
    {
        DataSet orders;
        DataSetModel model(&orders);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        openList(orders, m_db, true);
        orders.setCurrentRow(10);
        const QString current = orders.text(QStringLiteral("ddh"));
        reset.clear();
        execute(QStringLiteral("delete from tb_ddb where iid = (select iid from tb_ddb order "
                               "by hbxh, iid limit 1)"));
        QVERIFY(reset.wait());
        QVERIFY(!orders.rowsPending());
        QCOMPARE(model.rowCount(), Orders - 1);
        QCOMPARE(modelColumn(model), expected());
        QCOMPARE(orders.text(QStringLiteral("ddh")), current);
        QCOMPARE(orders.currentRow(), 9);
    }

    // The current row deleted elsewhere before the rest came: an edit or delete of it must
    // not fall on the row that took its place.
    void currentRowGoneBeforeTheRest_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("edit") << true;
        QTest::newRow("delete") << false;
    }

    void currentRowGoneBeforeTheRest()
    {
        QFETCH(bool, edit);
        DataSet orders;
        openList(orders, m_db, true);
        orders.setCurrentRow(3);
        execute(QStringLiteral("delete from tb_ddb where ddh = '%1'")
                    .arg(orders.text(QStringLiteral("ddh"))));
        if (edit)
            QVERIFY_THROWS_EXCEPTION(
                DatabaseError, orders.setField(QStringLiteral("tbyhm"), QStringLiteral("改")));
        else
            QVERIFY_THROWS_EXCEPTION(DatabaseError, orders.deleteCurrent());
        QCOMPARE(orders.state(), DataSet::State::Browse);
        Query left(m_db);
        left.setSql(QStringLiteral("select count(*), sum(tbyhm = '改') from tb_ddb"));
        left.exec();
        QVERIFY(left.next());
        QCOMPARE(left.value(0).toInt(), Orders - 1);
        QCOMPARE(left.value(1).toInt(), 0);
        QCOMPARE(walk(orders), expected());
    }

    // A failure of the read from the event loop shows in the failure box; the rows stay
    // pending, and the next call that needs them reads them.
    void failedRestIsShownAndReadAgain()
    {
        MessageBoxPrompter prompter;
        Prompter::install(&prompter);
        DataSet orders;
        DataSetModel model(&orders);
        openList(orders, m_db, true);
        execute(QStringLiteral("alter table tb_ddb rename to tb_gone"));

        QString shown;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, &watch, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            shown = box->text() + QLatin1Char('\n') + box->detailedText();
            watch.stop();
            box->done(QMessageBox::Ok);
        });
        watch.start();
        QTRY_VERIFY(!shown.isEmpty());
        Prompter::install(nullptr);
        QVERIFY2(shown.contains(QStringLiteral("tb_ddb")), qPrintable(shown));
        QVERIFY(orders.rowsPending());
        QCOMPARE(model.rowCount(), 200);

        QVERIFY_THROWS_EXCEPTION(DatabaseError, orders.fetchAll());
        execute(QStringLiteral("alter table tb_gone rename to tb_ddb"));
        orders.fetchAll();
        QCOMPARE(orders.rowCount(), Orders);
        QCOMPARE(model.rowCount(), Orders);
        QCOMPARE(walk(orders), expected());
    }
};

QTEST_MAIN(TestPendingRows)
#include "test_pendingrows.moc"
