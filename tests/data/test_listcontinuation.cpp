#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include <sqlite3.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "damagedfiles.h"
#include "databaseerror.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "fixture.h"
#include "intervals.h"
#include "keysetscan.h"
#include "messageboxprompter.h"
#include "pagedrowreader.h"
#include "query.h"
#include "sqlstatement.h"
#include "testwaits.h"

// A paged list whose order an index gives reads the rest after its first page along that
// order, a slice at each turn of the event loop (one row a slice here, so that every test
// sees many slices), each slice reaching the views as inserted rows.
class TestListContinuation : public QObject {
    Q_OBJECT

private:
    static constexpr int Orders = 300;
    static constexpr int waitMs = 120000; // a slice of one row at each turn, under sanitizers
    QTemporaryDir m_dir;
    Connection m_db;
    QStringList m_statements; // traced while m_tracing
    bool m_tracing = false;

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

    // Lets slices come, one turn of the event loop at a time, until so many rows are read.
    static void readUntilRows(const DataSet &ds, int rows)
    {
        while (ds.rowsPending() && ds.rowsRead() < rows)
            QCoreApplication::processEvents();
    }

    qint64 memoryUnits(const QString &field)
    {
        DataSet memory;
        openList(memory, m_db, false);
        qint64 units = 0;
        for (int row = 0; row < memory.rowCount(); ++row)
            units += std::llround(memory.value(row, field).toDouble() * 10000);
        return units;
    }

    // So many rows come before the newest in the list's order that the first piece of the
    // index (65,536 entries) holds none of them: the seller's orders of today, numbered last.
    void addNewestAfterFiller(int filler, int newest)
    {
        execute(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                               "where i < %1) insert into tb_ddb (ddh, hbxh, sffk, sjcjrq)"
                               " select 'F' || i, 0, '否', '2011-01-01 00:00:00' from n")
                    .arg(filler));
        execute(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                               "where i < %1) insert into tb_ddb (ddh, hbxh, sffk, bz, sjcjrq)"
                               " select 'T' || i, 1000 + i, '是', '今天', '2013-05-28 00:00:00'"
                               " from n")
                    .arg(newest));
    }

    static int traced(unsigned, void *context, void *statement, void *)
    {
        auto *self = static_cast<TestListContinuation *>(context);
        if (self->m_tracing)
            self->m_statements << QString::fromUtf8(
                sqlite3_sql(static_cast<sqlite3_stmt *>(statement)));
        return 0;
    }

private Q_SLOTS:
    void initTestCase() { Intervals::current().listSlice = 0; }
    void cleanupTestCase() { Intervals::restoreDefaults(); }

    void init()
    {
        QVERIFY(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("continuation.mdb"));
        // A file found damaged keeps its -wal: it goes with it.
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        writeDatabaseFile(path, orderTable());
        m_db = Connection::open(path);
        execute(QStringLiteral("create index ix_list on tb_ddb (hbxh, iid, sffk, xsdj)"));
        execute(
            QStringLiteral(
                "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1)"
                " insert into tb_ddb (ddh, tbyhm, xsdj, sjcjrq, sffk, hbxh)"
                " select 'P' || i, substr('张李王赵abc', 1 + i % 7, 1), i % 13 * 0.5,"
                " '2012-01-01 00:00:00', case when i % 3 = 0 then '是' else '否' end, i % 9 from n")
                .arg(Orders));
        m_statements.clear();
        m_tracing = false;
        sqlite3_trace_v2(m_db.handle(), SQLITE_TRACE_STMT, &TestListContinuation::traced, this);
    }

    void cleanup()
    {
        sqlite3_trace_v2(m_db.handle(), 0, nullptr, nullptr);
        m_db = Connection();
    }

    // Neither the first page nor a slice sorts: the index gives the order, with or without a
    // filter, and a slice goes on after the last key with one row value.
    void slicesNeedNoSort()
    {
        KeysetScan scan(m_db, QStringLiteral("(select * from tb_ddb order by hbxh, iid)"),
                        QStringLiteral("sffk = :v0"),
                        {{QStringLiteral("v0"), QStringLiteral("是")}},
                        {{QStringLiteral("hbxh"), false}, {QStringLiteral("iid"), false}},
                        {QStringLiteral("xsdj")});
        QVERIFY(!scan.sortsEachSlice());
        QStringList keys;
        scan.read(3, -1, [&](sqlite3_stmt *row) {
            keys << QString::number(sqlite3_column_int64(row, 1));
        });
        QCOMPARE(keys.size(), 3);
        QVERIFY(!scan.atEnd());
        QVERIFY2(scan.nextSql().contains(QLatin1String("(\"hbxh\",\"iid\") > (:keysetafter0,")),
                 qPrintable(scan.nextSql()));
        QVERIFY(!scan.sortsEachSlice());
        // Without the index the same scan would sort every slice.
        execute(QStringLiteral("drop index ix_list"));
        QVERIFY(scan.sortsEachSlice());
    }

    // The slices go on exactly where the last one stopped, across ties of the first term, in
    // either direction and with NULLs, which SQLite puts first.
    void scanGoesOnAfterTheLastRow_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("ascending") << QStringLiteral("hbxh, iid");
        QTest::newRow("descending") << QStringLiteral("hbxh desc, iid");
        QTest::newRow("text with nulls") << QStringLiteral("bz, iid");
        QTest::newRow("text with nulls descending") << QStringLiteral("bz desc, iid desc");
    }

    void scanGoesOnAfterTheLastRow()
    {
        QFETCH(QString, order);
        execute(QStringLiteral("update tb_ddb set bz = case when iid % 4 = 0 then null else "
                               "char(65 + iid % 5) end"));
        QStringList whole;
        {
            Query q(m_db);
            q.setSql(QStringLiteral("select iid from tb_ddb order by ") + order);
            q.exec();
            while (q.next())
                whole << q.value(0).toString();
        }
        std::vector<KeysetScan::Term> terms;
        for (const QString &part : order.split(QLatin1Char(','))) {
            const QStringList words = part.trimmed().split(QLatin1Char(' '));
            terms.push_back({words.first(), words.size() > 1});
        }
        KeysetScan scan(m_db, QStringLiteral("tb_ddb"), {}, {}, terms, {});
        QStringList sliced;
        int slices = 0;
        while (!scan.read(7, -1, [&](sqlite3_stmt *row) {
            sliced << QString::number(sqlite3_column_int64(row, int(terms.size()) - 1));
        }))
            ++slices;
        QVERIFY(slices > 10);
        QCOMPARE(sliced, whole);
    }

    // Rows few of which pass a filter: a slice goes in pieces of the table's index and ends
    // when its time is spent, even with no row to show, and the pieces together give every
    // row that passes, in order. Where no index gives the table the order, slices stay whole.
    void slicesGoInPiecesOfTheIndex_data()
    {
        QTest::addColumn<QString>("paid");
        QTest::addColumn<int>("rows");
        QTest::newRow("every third row") << QStringLiteral("是") << Orders / 3;
        QTest::newRow("no row") << QStringLiteral("never") << 0;
    }

    void slicesGoInPiecesOfTheIndex()
    {
        QFETCH(QString, paid);
        QFETCH(int, rows);
        const QString source = QStringLiteral("(select * from tb_ddb order by hbxh, iid)");
        const QVariantMap values{{QStringLiteral("v0"), paid}};
        const std::vector<KeysetScan::Term> order{{QStringLiteral("hbxh"), false},
                                                  {QStringLiteral("iid"), false}};
        const auto keys = [](KeysetScan &scan, qint64 budgetMs, int *reads) {
            QStringList read;
            *reads = 1;
            while (!scan.read(0, budgetMs, [&](sqlite3_stmt *row) {
                read << QString::number(sqlite3_column_int64(row, 1));
            }))
                ++*reads;
            return read;
        };
        int reads = 0;
        KeysetScan whole(m_db, source, QStringLiteral("sffk = :v0"), values, order, {});
        const QStringList expected = keys(whole, -1, &reads);
        QCOMPARE(expected.size(), rows);

        KeysetScan pieces(m_db, source, QStringLiteral("sffk = :v0"), values, order, {});
        pieces.boundPiecesBy(QStringLiteral("tb_ddb"), 7);
        m_statements.clear();
        m_tracing = true;
        QCOMPARE(keys(pieces, 0, &reads), expected);
        m_tracing = false;
        // A budget of none ends each slice after its first piece or row.
        QVERIFY2(reads >= Orders / 7, qPrintable(QString::number(reads)));
        // A slice stopped inside a piece leaves the rest of it to the next: each piece's end
        // is looked for once, however many slices read its rows.
        const qsizetype endsLookedFor =
            m_statements.filter(QStringLiteral("limit 1 offset")).size();
        QVERIFY2(endsLookedFor <= Orders / 7 + 2, qPrintable(QString::number(endsLookedFor)));

        // No index gives the table this order: a piece would sort the table each time.
        // Whole slices with no budget end after each row, and once at the end.
        const std::vector<KeysetScan::Term> byPrice{{QStringLiteral("xsdj"), false},
                                                    {QStringLiteral("iid"), false}};
        KeysetScan unindexed(m_db, QStringLiteral("(select * from tb_ddb order by xsdj, iid)"),
                             QStringLiteral("sffk = :v0"), values, byPrice, {});
        unindexed.boundPiecesBy(QStringLiteral("tb_ddb"), 7);
        QCOMPARE(keys(unindexed, 0, &reads).size(), rows);
        QCOMPARE(reads, rows + 1);
    }

    // A scan that follows a read ahead reads only the pieces the read ahead has ended, and
    // stops (waiting, nothing read) before one it has not; once the read ahead is at the end
    // the rest is one piece. Every key comes once, in order, as a scan of its own gives them.
    void followingScanWaitsForTheTrail()
    {
        const QString source = QStringLiteral("(select * from tb_ddb order by hbxh, iid)");
        const std::vector<KeysetScan::Term> order{{QStringLiteral("hbxh"), false},
                                                  {QStringLiteral("iid"), false}};
        QStringList read;
        const auto keep = [&](sqlite3_stmt *row) {
            read << QString::number(sqlite3_column_int64(row, 1));
        };
        KeysetScan whole(m_db, source, {}, {}, order, {});
        QVERIFY(whole.read(0, -1, keep));
        const QStringList expected = read;
        QCOMPARE(expected.size(), Orders);

        KeysetScan ahead(m_db, source, {}, {}, order, {});
        ahead.boundPiecesBy(QStringLiteral("tb_ddb"), 40);
        QVERIFY(ahead.goesInPieces());
        KeysetScan follower = ahead;
        auto trail = std::make_shared<PieceTrail>();
        follower.follow(trail);
        read.clear();
        QVERIFY(!follower.read(0, 1000, keep));
        QVERIFY(follower.waitingForTrail());
        QVERIFY(read.isEmpty());

        std::vector<QVariant> end;
        qint64 rows = 0;
        QVERIFY(ahead.readPiece(&end, &rows));
        QCOMPARE(rows, 40);
        trail->add(end, rows);
        QVERIFY(!follower.read(0, 1000, keep));
        QVERIFY(follower.waitingForTrail());
        QCOMPARE(read, expected.mid(0, 40));

        while (ahead.readPiece(&end, &rows))
            trail->add(end, rows);
        trail->finish(rows);
        QCOMPARE(rows, Orders);
        QVERIFY(follower.read(0, 1000, keep));
        QVERIFY(!follower.waitingForTrail());
        QCOMPARE(read, expected);
    }

    // While the rest of a long list comes, the window's connection runs no step through the
    // index that finds where a piece ends: a thread reads each piece first (and so brings a
    // file's pages into memory), and the slices go only over pieces it has read.
    void slicesFollowTheReadAhead()
    {
        addNewestAfterFiller(70000, 3);
        const QString where = QStringLiteral(" where sffk = '是' or bz = '今天'");
        const QStringList all = expected(where);
        DataSet orders;
        DataSetModel model(&orders);
        QSignalSpy complete(&orders, &DataSet::allRowsRead);
        openList(orders, m_db, true, where);
        QVERIFY(orders.rowsPending());
        m_tracing = true;
        QVERIFY(complete.wait(waitMs));
        m_tracing = false;
        QCOMPARE(modelColumn(model), all);
        QVERIFY(!m_statements.isEmpty());
        for (const QString &statement : std::as_const(m_statements))
            QVERIFY2(!statement.contains(QLatin1String(" offset ")), qPrintable(statement));
    }

    // Rows that lie far on (today's orders at the end of the index) are not stepped twice:
    // a piece in which the read ahead found no row is passed without a statement while the
    // database is as it was when the read ahead began. After another connection's commit
    // every piece is read again, and the row it added in a passed-over place comes.
    void emptyPiecesOfTheTrailArePassed_data()
    {
        QTest::addColumn<bool>("commitMeanwhile");
        QTest::newRow("nothing changed") << false;
        QTest::newRow("another connection committed") << true;
    }
    void emptyPiecesOfTheTrailArePassed()
    {
        QFETCH(bool, commitMeanwhile);
        addNewestAfterFiller(2000, 3);
        const QString source = QStringLiteral("(select * from tb_ddb order by hbxh, iid)");
        const QString where = QStringLiteral("bz = '今天'");
        const std::vector<KeysetScan::Term> order{{QStringLiteral("hbxh"), false},
                                                  {QStringLiteral("iid"), false}};
        KeysetScan ahead(m_db, source, where, {}, order, {QStringLiteral("ddh")});
        ahead.boundPiecesBy(QStringLiteral("tb_ddb"), 100);
        QVERIFY(ahead.goesInPieces());
        KeysetScan follower = ahead;
        follower.noteDatabaseChanges();
        auto trail = std::make_shared<PieceTrail>();
        follower.follow(trail);
        std::vector<QVariant> end;
        qint64 rows = 0;
        while (ahead.readPiece(&end, &rows))
            trail->add(end, rows);
        trail->finish(rows);
        QCOMPARE(rows, 3);

        QStringList expected{QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3")};
        if (commitMeanwhile) {
            // Numbered among the filler: a piece the read ahead found empty holds it now.
            Connection other = Connection::open(m_db.path());
            const auto close = qScopeGuard([&other] { other.close(); });
            SqlStatement insert(other, QStringLiteral("insert into tb_ddb (ddh, hbxh, bz) "
                                                      "values ('N1', 0, '今天')"));
            insert.step();
            expected.prepend(QStringLiteral("N1"));
        }
        QStringList read;
        m_statements.clear();
        m_tracing = true;
        while (!follower.read(0, 1000, [&](sqlite3_stmt *row) {
            read << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(row, 2)));
        })) {
        }
        m_tracing = false;
        const qsizetype reads = m_statements.filter(QStringLiteral("bz = '今天'")).size();
        if (commitMeanwhile)
            QVERIFY2(reads > 10, qPrintable(QString::number(reads)));
        else
            QVERIFY2(reads <= 3, qPrintable(QString::number(reads)));
        QCOMPARE(read, expected);
    }

    // A piece's end found along the table's own rows (no index holds the order's columns)
    // steps over whole rows, so those pieces are shorter than pieces of an index.
    void piecesAlongTheRowsAreShorter_data()
    {
        QTest::addColumn<QString>("orderBy");
        QTest::addColumn<QString>("offset");
        QTest::newRow("along an index") << QStringLiteral("hbxh") << QStringLiteral("offset 159");
        QTest::newRow("along the rows") << QStringLiteral("iid") << QStringLiteral("offset 9");
    }

    void piecesAlongTheRowsAreShorter()
    {
        QFETCH(QString, orderBy);
        QFETCH(QString, offset);
        std::vector<KeysetScan::Term> order{{orderBy, false}};
        if (orderBy != QLatin1String("iid"))
            order.push_back({QStringLiteral("iid"), false});
        const QString source = QStringLiteral("(select * from tb_ddb order by %1)")
                                   .arg(orderBy == QLatin1String("iid") ? "iid" : "hbxh, iid");
        KeysetScan scan(m_db, source, {}, {}, order, {});
        scan.boundPiecesBy(QStringLiteral("tb_ddb"), 160);
        m_statements.clear();
        m_tracing = true;
        QStringList read;
        while (!scan.read(0, -1, [&](sqlite3_stmt *row) {
            read << QString::number(sqlite3_column_int64(row, int(order.size()) - 1));
        })) {
        }
        m_tracing = false;
        QCOMPARE(read.size(), Orders);
        const QStringList ends = m_statements.filter(QStringLiteral("limit 1 offset"));
        QVERIFY(!ends.isEmpty());
        for (const QString &statement : ends)
            QVERIFY2(statement.endsWith(offset), qPrintable(statement));
    }

    // The rest reaches the view in several slices, each appended after the last; the current
    // row stays; the count is final once every slice is in.
    void slicesArriveAsInsertedRows()
    {
        DataSet orders;
        DataSetModel model(&orders);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy complete(&orders, &DataSet::allRowsRead);
        openList(orders, m_db, true);
        QVERIFY(orders.rowsPending());
        QCOMPARE(model.rowCount(), 200);
        orders.setCurrentRow(5);
        const QString fifth = orders.text(QStringLiteral("ddh"));

        QVERIFY(complete.wait(waitMs));
        QCOMPARE(complete.count(), 1);
        QVERIFY(!orders.rowsPending());
        QVERIFY(inserted.count() > 10);
        int next = 200;
        for (const QList<QVariant> &slice : std::as_const(inserted)) {
            QCOMPARE(slice.at(1).toInt(), next);
            next = slice.at(2).toInt() + 1;
        }
        QCOMPARE(next, Orders);
        QCOMPARE(orders.rowCount(), Orders);
        QCOMPARE(modelColumn(model), expected());
        QCOMPARE(orders.currentRow(), 5);
        QCOMPARE(orders.text(QStringLiteral("ddh")), fifth);
    }

    // A list whose rows lie far apart in the order shows what its first page found in time,
    // and the slices bring the rest after it, in order, each row once.
    void firstPageStopsInTime()
    {
        Intervals::current().listFirstPage = 0;
        const auto restore = qScopeGuard([] { Intervals::current().listFirstPage = 50; });
        const QString paid = QStringLiteral(" where sffk = '是'");
        DataSet orders;
        DataSetModel model(&orders);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        openList(orders, m_db, true, paid);
        QVERIFY(orders.rowsPending());
        QVERIFY(orders.rowCount() >= 1);
        QVERIFY(orders.rowCount() < 200);
        QTRY_VERIFY_WITH_TIMEOUT(!orders.rowsPending(), waitMs);
        QCOMPARE(modelColumn(model), expected(paid));
        QCOMPARE(orders.rowCount(), Orders / 3);
    }

    // A title click on a list that sorts in the background returns at once: the rows stay as
    // they were, pending, until the sorted keys take their place in one reset, the current
    // row kept. The order is the one the sort in SQL gives: pinyin and no case for texts,
    // NULL first, descending terms, ties by iid.
    void sortInTheBackground_data()
    {
        using Sort = QList<QPair<QString, Qt::SortOrder>>;
        QTest::addColumn<Sort>("sort");
        QTest::addColumn<QString>("filter");
        QTest::newRow("buyer") << Sort{{QStringLiteral("tbyhm"), Qt::AscendingOrder}} << QString();
        QTest::newRow("buyer, descending")
            << Sort{{QStringLiteral("tbyhm"), Qt::DescendingOrder}} << QString();
        QTest::newRow("amount with NULLs, then buyer")
            << Sort{{QStringLiteral("xsdj"), Qt::DescendingOrder},
                    {QStringLiteral("tbyhm"), Qt::AscendingOrder}}
            << QString();
        QTest::newRow("remark NULL or text, filtered")
            << Sort{{QStringLiteral("bz"), Qt::AscendingOrder}} << QStringLiteral("sffk = '是'");
    }

    void sortInTheBackground()
    {
        using Sort = QList<QPair<QString, Qt::SortOrder>>;
        QFETCH(Sort, sort);
        QFETCH(QString, filter);
        execute(QStringLiteral("update tb_ddb set xsdj = null where iid % 7 = 0"));
        execute(QStringLiteral("update tb_ddb set bz = case when iid % 3 = 0 then null when "
                               "iid % 3 = 1 then '' else 'B' || (iid % 4) end, tbyhm = "
                               "case when iid % 5 = 0 then upper(tbyhm) else tbyhm end"));
        // As the sort in SQL on the window's thread orders them.
        DataSet here;
        openList(here, m_db, true);
        if (!filter.isEmpty())
            here.setSqlFilter(filter, {});
        here.sortBy(sort);
        QVERIFY(!here.rowsPending());
        const QStringList sorted = walk(here);

        DataSet orders;
        orders.setSortInBackground(true);
        DataSetModel model(&orders);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        openList(orders, m_db, true);
        if (!filter.isEmpty())
            orders.setSqlFilter(filter, {});
        orders.fetchAll();
        const QStringList before = modelColumn(model);
        orders.setCurrentRow(7);
        const QString current = orders.text(QStringLiteral("ddh"));
        QSignalSpy resets(&orders, &DataSet::reset);
        orders.sortBy(sort);
        QCOMPARE(orders.sortFields(), sort);
        QVERIFY(orders.rowsPending());
        QCOMPARE(modelColumn(model), before);
        resets.clear();
        QTRY_VERIFY_WITH_TIMEOUT(!orders.rowsPending(), waitMs);
        QCOMPARE(resets.size(), 1);
        QCOMPARE(modelColumn(model), sorted);
        QCOMPARE(orders.text(QStringLiteral("ddh")), current);

        // A caller that needs every row now gets them sorted at once.
        orders.sortBy({});
        orders.sortBy(sort);
        QVERIFY(orders.rowsPending());
        orders.fetchAll();
        QVERIFY(!orders.rowsPending());
        QCOMPARE(modelColumn(model), sorted);

        // first() while it sorts moves to the first row of the sorted list, as a batch job
        // walking the list from its start needs.
        orders.sortBy({});
        orders.sortBy(sort);
        QVERIFY(orders.rowsPending());
        orders.first();
        QVERIFY(!orders.rowsPending());
        QCOMPARE(orders.currentRow(), 0);
        QCOMPARE(modelColumn(model), sorted);

        // A row deleted while it sorts does not come back with the sorted rows.
        orders.sortBy({});
        orders.sortBy(sort);
        QVERIFY(orders.rowsPending());
        orders.setCurrentRow(3);
        QStringList left = sorted;
        left.removeOne(orders.text(QStringLiteral("ddh")));
        orders.deleteCurrent();
        QTRY_VERIFY_WITH_TIMEOUT(!orders.rowsPending(), waitMs);
        QCOMPARE(modelColumn(model), left);

        // A new read in the middle of a sort: the sort's end brings nothing after it.
        orders.sortBy({});
        orders.sortBy(sort);
        orders.reopen();
        orders.fetchAll();
        const QStringList reread = modelColumn(model);
        QCoreApplication::processEvents();
        QCOMPARE(modelColumn(model), reread);
        // A data set closed or gone while it sorts stops the sort.
        orders.sortBy({});
        orders.sortBy(sort);
    }

    // A title-click sort that meets a damaged page tells it in the failure box, in the words
    // every path tells damage with, and leaves the rows in their order. Sorted again on the
    // window's connection instead, from the pages that connection read before the damage, the
    // list would show sorted as if nothing were wrong.
    void damageMetBySortIsTold()
    {
        execute(QStringLiteral("update tb_ddb set bz = printf('%03d', 1000 - iid) || '%1'")
                    .arg(QString(200, QLatin1Char('x'))));
        execute(QStringLiteral("pragma wal_checkpoint(truncate)"));
        MessageBoxPrompter prompter;
        Prompter::install(&prompter);
        const auto uninstall = qScopeGuard([] { Prompter::install(nullptr); });
        DataSet orders;
        orders.setSortInBackground(true);
        DataSetModel model(&orders);
        openList(orders, m_db, true);
        orders.fetchAll();
        const QStringList before = walk(orders); // every row read on the window's connection

        const QString path = m_db.path();
        DamagedFiles::overwritePageElsewhere(
            path, DamagedFiles::middleLeafPage(path, QStringLiteral("tb_ddb")));
        QString shown;
        QTimer answer;
        answer.setInterval(10);
        connect(&answer, &QTimer::timeout, &answer, [&shown] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            shown = box->text();
            box->done(QMessageBox::Ok);
        });
        answer.start();
        orders.sortBy({{QStringLiteral("bz"), Qt::AscendingOrder}});
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), TestWaits::eventMs);
        QVERIFY(!orders.rowsPending());
        QCOMPARE(shown, QStringLiteral("数据读写出错，操作没有完成。\n") +
                            DatabaseError::damagedFileText(path));
        QCOMPARE(modelColumn(model), before);
    }

    // A title-click sort of every row sorts through temporary files, never holding all the
    // rows in memory, and leaves the connection's own setting as it was, also when it runs
    // inside a transaction, where the setting may not change.
    void wholeSortsSpillToDisk()
    {
        const auto tempStore = [this] {
            Query q(m_db);
            q.setSql(QStringLiteral("pragma temp_store"));
            q.exec();
            return q.next() ? q.value(0).toInt() : -1;
        };
        QCOMPARE(tempStore(), 2); // memory
        DataSet memory;
        openList(memory, m_db, false);
        memory.sortBy({{QStringLiteral("tbyhm"), Qt::DescendingOrder}});
        // Rows of one buyer may come in another order: the buyers are compared.
        const auto buyers = [](DataSet &ds) {
            QStringList seen;
            for (ds.first(); !ds.eof(); ds.next())
                seen << ds.text(QStringLiteral("tbyhm"));
            return seen;
        };
        const QStringList sorted = buyers(memory);
        for (const bool inTransaction : {false, true}) {
            if (inTransaction)
                execute(QStringLiteral("begin"));
            DataSet orders;
            openList(orders, m_db, true);
            m_statements.clear();
            m_tracing = true;
            orders.sortBy({{QStringLiteral("tbyhm"), Qt::DescendingOrder}});
            m_tracing = false;
            QCOMPARE(buyers(orders), sorted);
            QCOMPARE(tempStore(), 2);
            QCOMPARE(m_statements.contains(QStringLiteral("pragma temp_store=file")),
                     !inTransaction);
            if (inTransaction)
                execute(QStringLiteral("commit"));
        }
    }

    // A job that takes every row of a list whose rows still arrive leaves the keys to come to
    // its reader: the window's connection reads none of them, and the reader gives every row
    // in the list's order, as the list has them once they are in.
    void snapshotWhileRowsArrive()
    {
        DataSet orders;
        openList(orders, m_db, true);
        QVERIFY(orders.rowsPending());
        const int shown = orders.rowCount();
        PagedRowsSnapshot snapshot;
        m_statements.clear();
        m_tracing = true;
        QVERIFY(orders.snapshotOfEveryRow(&snapshot));
        m_tracing = false;
        QVERIFY2(m_statements.isEmpty(), qPrintable(m_statements.join(QLatin1Char('\n'))));
        QVERIFY(orders.rowsPending());
        QCOMPARE(orders.rowCount(), shown);
        QCOMPARE(int(snapshot.keys.size()), shown);

        PagedRowReader reader(std::move(snapshot));
        const int ddh = orders.fieldIndex(QStringLiteral("ddh"));
        QStringList read;
        while (reader.next())
            read << reader.value(ddh).toString();
        QCOMPARE(read, expected());
        QCOMPARE(walk(orders), read);
    }

    // The slices never read the first page or the whole key list again: each goes on after
    // the last key read.
    void restNeverRereadsTheFirstPage()
    {
        DataSet orders;
        openList(orders, m_db, true);
        m_tracing = true;
        QTRY_VERIFY_WITH_TIMEOUT(!orders.rowsPending(), waitMs);
        m_tracing = false;
        const QStringList keyReads = m_statements.filter(QStringLiteral("order by \"hbxh\""));
        QVERIFY(keyReads.size() > 10);
        for (const QString &statement : keyReads)
            QVERIFY2(statement.contains(QLatin1String("> (:keysetafter0")), qPrintable(statement));
        QCOMPARE(walk(orders), expected());
    }

    // Rows written between two slices: a row not read yet and deleted stays out, a new row
    // at the end comes in, and a row already read that moves further down comes only once.
    void rowsChangingBetweenSlices()
    {
        DataSet orders;
        DataSetModel model(&orders);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        openList(orders, m_db, true);
        readUntilRows(orders, 230);
        QVERIFY(orders.rowsPending());
        const QString moved = orders.value(3, QStringLiteral("ddh")).toString();
        const QString gone = expected().last();
        // One write per connection kind: this data set's own and another's.
        orders.setCurrentRow(3);
        orders.setField(QStringLiteral("hbxh"), 100);
        orders.post();
        Connection other = Connection::open(m_db.path());
        {
            Query q(other);
            q.setSql(QStringLiteral("delete from tb_ddb where ddh = :ddh"));
            q.bindText(QStringLiteral("ddh"), gone);
            q.exec();
            q.setSql(QStringLiteral("insert into tb_ddb (ddh, hbxh) values ('NEW', 99)"));
            q.exec();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!orders.rowsPending(), waitMs);
        const QStringList shown = modelColumn(model);
        QCOMPARE(shown.count(moved), 1);
        QCOMPARE(shown.count(QStringLiteral("NEW")), 1);
        QVERIFY(!shown.contains(gone));
        QCOMPARE(shown.size(), Orders);
        // A new read shows the rows in their new order.
        orders.reopen();
        orders.fetchAll();
        QCOMPARE(modelColumn(model), expected());
    }

    // A reopen, sort, filter or a new open (a tab switch) in the middle of the rest starts
    // anew; the old continuation brings nothing after.
    void newReadMidContinuation_data()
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
        QTest::newRow("tab switch") << Change([](DataSet &ds) {
            ds.close();
            ds.setSql(QStringLiteral("select * from tb_ddb where sffk = '否' order by hbxh, iid"));
            ds.open();
        }) << QStringLiteral(" where sffk = '否'");
    }

    void newReadMidContinuation()
    {
        QFETCH(std::function<void(DataSet &)>, change);
        QFETCH(QString, where);
        DataSet orders;
        DataSetModel model(&orders);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        openList(orders, m_db, true);
        readUntilRows(orders, 230);
        QVERIFY(orders.rowsPending());
        change(orders);
        QTRY_VERIFY_WITH_TIMEOUT(!orders.rowsPending(), waitMs);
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
        } else {
            wanted = expected(where);
        }
        QCOMPARE(modelColumn(model), wanted);
        QCOMPARE(walk(orders), wanted);
    }

    // A reopen keeps the current row by iid even past the keys its first page reads.
    void reopenKeepsARowPastTheFirstPage()
    {
        DataSet orders;
        DataSetModel model(&orders);
        openList(orders, m_db, true);
        readUntilRows(orders, 251);
        orders.setCurrentRow(250);
        const QString current = orders.text(QStringLiteral("ddh"));
        orders.reopen();
        QVERIFY(orders.rowsPending());
        QCOMPARE(orders.currentRow(), 250);
        QCOMPARE(orders.text(QStringLiteral("ddh")), current);
        QCOMPARE(model.selectionModel()->currentIndex().row(), 250);
    }

    // A first page that stops before the list's rows (they lie past its first piece of the
    // index) shows none; when they come, the first becomes current as if the page had held it,
    // and isEmpty() waits for the first instead of saying there are none.
    void emptyFirstPageThenRows_data()
    {
        QTest::addColumn<QString>("arrival");
        QTest::newRow("slices from the event loop") << QStringLiteral("slices");
        QTest::newRow("isEmpty asks") << QStringLiteral("isEmpty");
        QTest::newRow("fetchAll") << QStringLiteral("fetchAll");
        QTest::newRow("whenRowsKnown waits") << QStringLiteral("whenRowsKnown");
    }

    void emptyFirstPageThenRows()
    {
        QFETCH(QString, arrival);
        addNewestAfterFiller(70000, 3);
        Intervals::current().listFirstPage = 0;
        const auto restore = qScopeGuard([] { Intervals::current().listFirstPage = 50; });
        const QString today = QStringLiteral(" where bz = '今天'");
        DataSet orders;
        DataSetModel model(&orders);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy moved(&orders, &DataSet::currentRowChanged);
        openList(orders, m_db, true, today);
        QCOMPARE(orders.rowsRead(), 0);
        QVERIFY(orders.rowsPending());
        QCOMPARE(orders.currentRow(), -1);
        moved.clear();
        const bool waits = arrival == QLatin1String("whenRowsKnown");
        QObject context;
        if (arrival == QLatin1String("isEmpty")) {
            QVERIFY(!orders.isEmpty());
        } else if (arrival == QLatin1String("fetchAll")) {
            orders.fetchAll();
        } else if (waits) {
            // The answer comes from the event loop, with the first row current; nothing is
            // read on the asker's turn, and a second asker meanwhile is refused.
            std::optional<int> seenRow;
            QVERIFY(orders.whenRowsKnown(&context, [&] { seenRow = orders.currentRow(); }));
            QVERIFY(!seenRow);
            QCOMPARE(orders.rowsRead(), 0);
            bool second = false;
            QVERIFY(!orders.whenRowsKnown(&context, [&] { second = true; }));
            QTRY_VERIFY_WITH_TIMEOUT(seenRow.has_value(), waitMs);
            QCOMPARE(*seenRow, 0);
            QVERIFY(!second);
            QVERIFY(!orders.waitingForRows());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(orders.rowsRead() > 0, waitMs);
        }
        QCOMPARE(orders.currentRow(), 0);
        QVERIFY(!orders.eof());
        QVERIFY(orders.bof());
        QVERIFY(!moved.isEmpty());
        QCOMPARE(moved.last().at(0).toInt(), 0);
        QCOMPARE(model.selectionModel()->currentIndex().row(), 0);
        QCOMPARE(orders.text(QStringLiteral("ddh")), QStringLiteral("T1"));
        // The current order is the one acted on.
        orders.edit();
        orders.setField(QStringLiteral("sffk"), QStringLiteral("否"));
        orders.post();
        orders.deleteCurrent();
        QTRY_VERIFY_WITH_TIMEOUT(!orders.rowsPending(), waitMs);
        QCOMPARE(modelColumn(model), QStringList({QStringLiteral("T2"), QStringLiteral("T3")}));
        Query q(m_db);
        q.setSql(QStringLiteral("select count(*) from tb_ddb where ddh = 'T1'"));
        q.exec();
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        // A list that is empty says so once nothing is pending.
        DataSet none;
        openList(none, m_db, true, QStringLiteral(" where bz = '明天'"));
        if (waits) {
            std::optional<bool> emptySeen; // no rows and none to come, when told
            QVERIFY(none.whenRowsKnown(
                &context, [&] { emptySeen = !none.rowsPending() && none.rowsRead() == 0; }));
            QTRY_VERIFY_WITH_TIMEOUT(emptySeen.has_value(), waitMs);
            QVERIFY(*emptySeen);
        }
        QVERIFY(none.isEmpty());
        QVERIFY(!none.rowsPending());
        QCOMPARE(none.currentRow(), -1);
        QVERIFY(none.eof());
    }

    // Another program's commit that lands between two statements of one slice (here inside
    // the first piece's read of fetchAll's slice, through SQLite's progress handler) renumbers
    // rows the slice has read to the end of the list, where a later piece meets them again:
    // each order is still listed once, and the sums read with the keys are not trusted.
    void commitInsideASlice()
    {
        addNewestAfterFiller(70000, 1);
        DataSet orders;
        DataSetModel model(&orders);
        openList(orders, m_db, true);
        orders.requestTotals({QStringLiteral("xsdj")});
        QVERIFY(orders.rowsPending());
        struct Commit {
            Connection other;
            bool inPieceRead = false;
            bool done = false;
        } commit{Connection::open(m_db.path())};
        sqlite3_trace_v2(
            m_db.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void *context, void *statement, void *) -> int {
                auto *c = static_cast<Commit *>(context);
                const QByteArray text = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
                c->inPieceRead = text.contains("keysetupto");
                return 0;
            },
            &commit);
        sqlite3_progress_handler(
            m_db.handle(), 100,
            [](void *context) -> int {
                auto *c = static_cast<Commit *>(context);
                if (c->done || !c->inPieceRead)
                    return 0;
                c->done = true;
                // A capture renumbers a buyer's rows to the highest merge number.
                Query q(c->other);
                q.setSql(QStringLiteral("update tb_ddb set hbxh = 5000 where iid in "
                                        "(select iid from tb_ddb order by hbxh, iid limit 5)"));
                q.exec();
                return 0;
            },
            &commit);
        const auto detach = qScopeGuard([this] {
            sqlite3_progress_handler(m_db.handle(), 0, nullptr, nullptr);
            sqlite3_trace_v2(m_db.handle(), 0, nullptr, nullptr);
        });
        orders.fetchAll();
        QVERIFY(commit.done);
        QVERIFY(!orders.rowsPending());
        std::vector<qint64> keys;
        for (int row = 0; row < orders.rowCount(); ++row)
            keys.push_back(orders.value(row, QStringLiteral("iid")).toLongLong());
        std::sort(keys.begin(), keys.end());
        QVERIFY(std::adjacent_find(keys.begin(), keys.end()) == keys.end());
        Query count(m_db);
        count.setSql(QStringLiteral("select count(*) from tb_ddb"));
        count.exec();
        QVERIFY(count.next());
        QCOMPARE(orders.rowCount(), count.value(0).toInt());
        // Sums are read again rather than taken from keys read across the commit, in one go.
        Intervals::current().listSlice = -1;
        const auto oneSlice = qScopeGuard([] { Intervals::current().listSlice = 0; });
        const int xsdj = orders.fieldIndex(QStringLiteral("xsdj"));
        QTRY_VERIFY_WITH_TIMEOUT(orders.totalsReady(), waitMs);
        QCOMPARE(orders.total(xsdj, DataSet::Total::Units).toLongLong(), memoryUnits("xsdj"));
    }

    // fetchAll() reads the rest at once; the view hears of it as one insert.
    void fetchAllReadsTheRest()
    {
        DataSet orders;
        DataSetModel model(&orders);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        openList(orders, m_db, true);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        orders.fetchAll();
        QVERIFY(!orders.rowsPending());
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(orders.rowCount(), Orders);
        QCOMPARE(modelColumn(model), expected());
        QCOMPARE(walk(orders), expected());
    }

    // rowCount() and the other const readers count what is read and wait for nothing: no
    // SQL runs and no view hears anything.
    void constReadersRunNoSql()
    {
        DataSet orders;
        DataSetModel model(&orders);
        openList(orders, m_db, true);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const int xsdj = orders.fieldIndex(QStringLiteral("xsdj"));
        const DataSet &reader = orders;
        m_tracing = true;
        QCOMPARE(reader.rowCount(), 200);
        QCOMPARE(reader.rowsRead(), 200);
        QCOMPARE(reader.rawRowCount(), 200);
        QVERIFY(!reader.isEmpty());
        QVERIFY(reader.rowsPending());
        QVERIFY(reader.value(Orders - 1, QStringLiteral("ddh")).isNull());
        QCOMPARE(reader.rawRow(Orders - 1), -1);
        QVERIFY(!reader.value(150, QStringLiteral("ddh")).isNull()); // the first page is read
        QVERIFY(reader.total(xsdj, DataSet::Total::Units).isNull());
        QVERIFY(!reader.totalsReady());
        QCOMPARE(model.rowCount(), 200);
        m_tracing = false;
        QVERIFY2(m_statements.isEmpty(), qPrintable(m_statements.join(QLatin1Char('\n'))));
        QCOMPARE(inserted.count() + reset.count() + changed.count(), 0);
    }

    // Sums asked for come with the rest, or after it in slices of their own, and arrive with
    // totalsRead(); an edit in between makes them read again, and never waits for them.
    void sumsArriveWhenReady_data()
    {
        QTest::addColumn<bool>("askedBeforeOpen");
        QTest::newRow("asked while the rest comes") << false;
        QTest::newRow("summed with the keys") << true;
    }

    void sumsArriveWhenReady()
    {
        QFETCH(bool, askedBeforeOpen);
        DataSet orders;
        orders.setDatabase(m_db);
        if (askedBeforeOpen) {
            openList(orders, m_db, true);
            orders.requestTotals({QStringLiteral("xsdj")});
            QSignalSpy first(&orders, &DataSet::totalsRead);
            QVERIFY(first.wait(waitMs));
            orders.close();
        }
        QSignalSpy read(&orders, &DataSet::totalsRead);
        QSignalSpy complete(&orders, &DataSet::allRowsRead);
        openList(orders, m_db, true);
        const int xsdj = orders.fieldIndex(QStringLiteral("xsdj"));
        QVERIFY(orders.total(xsdj, DataSet::Total::Units).isNull());
        orders.requestTotals({QStringLiteral("xsdj")});
        QTRY_VERIFY_WITH_TIMEOUT(orders.totalsReady(), waitMs);
        if (askedBeforeOpen)
            QCOMPARE(read.count(), 0); // they came with the keys, at allRowsRead
        QCOMPARE(complete.count(), 1);
        QCOMPARE(orders.total(xsdj, DataSet::Total::Units).toLongLong(),
                 memoryUnits(QStringLiteral("xsdj")));

        // An edit posts at once while the sums are read again.
        orders.setCurrentRow(7);
        orders.setField(QStringLiteral("xsdj"), 1000.25);
        orders.post();
        QVERIFY(!orders.totalsReady());
        QCOMPARE(orders.state(), DataSet::State::Browse);
        QVERIFY(orders.total(xsdj, DataSet::Total::Units).isNull());
        orders.requestTotals({QStringLiteral("xsdj")});
        QTRY_VERIFY_WITH_TIMEOUT(orders.totalsReady(), waitMs);
        QCOMPARE(orders.total(xsdj, DataSet::Total::Units).toLongLong(),
                 memoryUnits(QStringLiteral("xsdj")));
    }

    // total() only looks a sum up: with every key read, a sum never asked for stays null,
    // and nothing runs for it (no SQL, no turn of the timer) until requestTotals() asks.
    void totalIsALookup()
    {
        DataSet orders;
        orders.setDatabase(m_db);
        openList(orders, m_db, true);
        orders.fetchAll();
        QVERIFY(!orders.rowsPending());
        const int xsdj = orders.fieldIndex(QStringLiteral("xsdj"));
        QSignalSpy read(&orders, &DataSet::totalsRead);
        m_tracing = true;
        QVERIFY(orders.total(xsdj, DataSet::Total::Units).isNull());
        QVERIFY(orders.totalsReady()); // nothing was asked for
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        m_tracing = false;
        QVERIFY2(m_statements.isEmpty(), qPrintable(m_statements.join(QLatin1Char('\n'))));
        QCOMPARE(read.count(), 0);
        QVERIFY(orders.total(xsdj, DataSet::Total::Units).isNull());

        orders.requestTotals({QStringLiteral("xsdj")});
        QVERIFY(!orders.totalsReady());
        QVERIFY(read.wait(waitMs));
        QCOMPARE(orders.total(xsdj, DataSet::Total::Units).toLongLong(),
                 memoryUnits(QStringLiteral("xsdj")));
    }

    // A title click sorts the same rows, so their sums hold and none is read again. When
    // another program added a row meanwhile, the sort brings it and the sums are read anew.
    void sortKeepsTheSums()
    {
        DataSet orders;
        orders.setSortInBackground(true);
        openList(orders, m_db, true);
        orders.fetchAll();
        const int xsdj = orders.fieldIndex(QStringLiteral("xsdj"));
        QSignalSpy read(&orders, &DataSet::totalsRead);
        orders.requestTotals({QStringLiteral("xsdj")});
        QVERIFY(read.wait(waitMs));
        const qint64 before = orders.total(xsdj, DataSet::Total::Units).toLongLong();
        QCOMPARE(before, memoryUnits(QStringLiteral("xsdj")));
        const int rows = orders.rowCount();

        const QList<QPair<QString, Qt::SortOrder>> byBuyer{
            {QStringLiteral("tbyhm"), Qt::AscendingOrder}};
        read.clear();
        m_tracing = true;
        orders.sortBy(byBuyer);
        QVERIFY(orders.rowsPending());
        QTRY_VERIFY_WITH_TIMEOUT(!orders.rowsPending(), waitMs);
        QVERIFY(orders.totalsReady());
        QCoreApplication::processEvents();
        m_tracing = false;
        QVERIFY2(m_statements.isEmpty(), qPrintable(m_statements.join(QLatin1Char('\n'))));
        QCOMPARE(read.count(), 0);
        QCOMPARE(orders.total(xsdj, DataSet::Total::Units).toLongLong(), before);

        execute(QStringLiteral("insert into tb_ddb (ddh, tbyhm, xsdj, sjcjrq, hbxh) values "
                               "('NEW', '阿', 2.5, '2026-01-01 00:00:00', 0)"));
        orders.sortBy({{QStringLiteral("tbyhm"), Qt::DescendingOrder}});
        QTRY_VERIFY_WITH_TIMEOUT(!orders.rowsPending(), waitMs);
        QCOMPARE(orders.rowCount(), rows + 1);
        QTRY_VERIFY_WITH_TIMEOUT(orders.totalsReady(), waitMs);
        QCOMPARE(orders.total(xsdj, DataSet::Total::Units).toLongLong(), before + 25000);
    }

    // readTotals() gives the sums at once, with the rest still to come, for every kind of
    // list: a whole table, a filtered one, a statement with parameters.
    void readTotalsOnDemand_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("filter");
        QTest::newRow("whole table") << QStringLiteral("select * from tb_ddb order by hbxh, iid")
                                     << QVariantMap() << QString();
        QTest::newRow("parameters")
            << QStringLiteral(
                   "select * from tb_ddb where sffk = :rq1 or sffk <> :rq2 order by hbxh, iid")
            << QVariantMap{{QStringLiteral("rq1"), QStringLiteral("是")},
                           {QStringLiteral("rq2"), QStringLiteral("x")}}
            << QString();
        QTest::newRow("filter") << QStringLiteral("select * from tb_ddb order by hbxh, iid")
                                << QVariantMap() << QStringLiteral("hbxh <> 4");
    }

    void readTotalsOnDemand()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantMap, params);
        QFETCH(QString, filter);
        DataSet orders;
        orders.setDatabase(m_db);
        orders.setPagedRows(true);
        orders.setSql(sql);
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            orders.setParam(it.key(), it.value());
        orders.open();
        if (!filter.isEmpty())
            orders.setSqlFilter(filter, {});
        orders.fetchAll();
        orders.readTotals({QStringLiteral("gmsl")}); // after every row: the whole-table path
        orders.reopen();
        QVERIFY(orders.rowsPending());
        orders.readTotals({QStringLiteral("xsdj")});
        const int xsdj = orders.fieldIndex(QStringLiteral("xsdj"));
        const QVariant units = orders.total(xsdj, DataSet::Total::Units);
        QVERIFY(!units.isNull());
        Query q(m_db);
        q.setSql(QStringLiteral("select sum(cast(round(xsdj * 10000) as integer)) from tb_ddb") +
                 (filter.isEmpty() ? QString() : QStringLiteral(" where ") + filter));
        q.exec();
        QVERIFY(q.next());
        QCOMPARE(units.toLongLong(), q.value(0).toLongLong());
    }
};

QTEST_MAIN(TestListContinuation)
#include "test_listcontinuation.moc"
