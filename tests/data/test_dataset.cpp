/*
 * Tests DataSet, a cursor over the rows of an SQL statement on a Connection, together with its
 * editing, sorting, filtering, totals and master-detail linking. main runs the whole class twice,
 * once holding rows in memory and once reading them by page; use() gives that choice to each data
 * set a test builds. Before each test, init writes a fresh database with five orders in tb_ddb
 * plus the tb_khb and tb_mxb tables used for master and detail, and cleanup closes the connection.
 * The helpers scalar and execute go around the data set through Query, so a test can look at the
 * table or change it as another program would. Several tests compare a paged data set with an
 * in-memory twin row by row.
 */
#include <cmath>
#include <functional>

#include <QSignalSpy>
#include <QTest>

#include "databaseerror.h"
#include "dataset.h"
#include "displaytext.h"
#include "fixture.h"
#include "pagedrowreader.h"
#include "query.h"
#include "sqlvalue.h"

// These declarations let the data tables below carry FieldKind values and callables through
// QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(FieldKind)
Q_DECLARE_METATYPE(std::function<void(DataSet &)>)

using SortFields = QList<QPair<QString, Qt::SortOrder>>;

class TestDataSet : public QObject {
    Q_OBJECT
public:
    // main builds one instance with false and one with true, so each case runs in both ways of
    // holding rows.
    explicit TestDataSet(bool paged) : m_paged(paged) {}

private:
    QTemporaryDir m_dir;
    // Opened in init and closed in cleanup; postsOfManyRowsKeepTheirColumns swaps it for a new
    // connection partway through.
    Connection m_db;
    bool m_paged;

    // Every case runs on rows in memory and again on rows read by page.
    void use(DataSet &ds)
    {
        ds.setDatabase(m_db);
        ds.setPagedRows(m_paged);
    }

    // Five orders; A5 has no capture date. Names mix case, Latin and Chinese.
    QStringList fixture()
    {
        // In statement order by iid the rows are A1 to A5. Only A2 has sfxz 1, so ordering by
        // sfxz, iid puts A2 last. The three tb_khb rows are the masters for the tb_mxb details:
        // the first master owns a and b, the second owns c, and the third, which has the first
        // buyer with a later date, owns d.
        return orderTable() +
               QStringList{
                   QStringLiteral(
                       "insert into tb_ddb (ddh, sfxz, tbyhm, xsdj, gmsl, sjcjrq, sffk, bz, hbxh) "
                       "values"
                       " ('A1', 0, '张三', 10.5, 1, '2011-05-28 00:00:00', '是', '', 3),"
                       " ('A2', 1, '李四', 20, 2, '2011-05-28 00:00:00', '否', 'x', 1),"
                       " ('A3', 0, '王五', 5.25, 1.5, '2011-05-29 00:00:00', '是', '', 2),"
                       " ('A4', 0, 'abc', 7, 3, '2011-05-27 10:00:00', '否', '', 1),"
                       " ('A5', 0, 'ABD', 7, 1, null, '否', '', 0)"),
                   QStringLiteral("create table tb_khb (tbyhm TEXT COLLATE NOCASE default '', rq "
                                  "DATETIME TEXT,"
                                  " iid INTEGER PRIMARY KEY AUTOINCREMENT)"),
                   QStringLiteral("create table tb_mxb (tbyhm TEXT COLLATE NOCASE default '', rq "
                                  "DATETIME TEXT,"
                                  " cpmc TEXT COLLATE NOCASE default '', iid INTEGER PRIMARY KEY "
                                  "AUTOINCREMENT)"),
                   QStringLiteral(
                       "insert into tb_khb (tbyhm, rq) values ('张三', '2011-05-28 00:00:00'),"
                       " ('李四', '2011-05-28 00:00:00'), ('张三', '2011-05-29 00:00:00')"),
                   QStringLiteral("insert into tb_mxb (tbyhm, rq, cpmc) values ('张三', "
                                  "'2011-05-28 00:00:00', 'a'),"
                                  " ('张三', '2011-05-28 00:00:00', 'b'), ('李四', '2011-05-28 "
                                  "00:00:00', 'c'),"
                                  " ('张三', '2011-05-29 00:00:00', 'd')")};
    }

    // Builds the statement line by line after clearSql; with the default order by iid, the walk
    // gives A1, A2, A3, A4, A5.
    void openOrders(DataSet &ds, const QString &orderBy = QStringLiteral("iid"))
    {
        use(ds);
        ds.clearSql();
        ds.addLine(QStringLiteral("select * from tb_ddb"));
        ds.addLine(QStringLiteral("order by ") + orderBy);
        ds.open();
    }

    // Leaves the cursor at eof. As walkAndEmptySet shows, that still keeps the last row current,
    // so reads after a walk see the last row.
    QStringList walk(DataSet &ds, const QString &field = QStringLiteral("ddh"))
    {
        QStringList seen;
        for (ds.first(); !ds.eof(); ds.next())
            seen << ds.text(field);
        return seen;
    }

    QVariant scalar(const QString &sql, const QVariantMap &bindings = {})
    {
        Query q(m_db);
        q.setSql(sql);
        for (auto it = bindings.begin(); it != bindings.end(); ++it)
            q.bind(it.key(), it.value());
        q.exec();
        // Returns a null QVariant when the statement yields no row.
        return q.next() ? q.value(0) : QVariant();
    }

    void execute(const QString &sql)
    {
        Query q(m_db);
        q.setSql(sql);
        q.exec();
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("dataset.mdb"));
        // Removing first makes writeDatabaseFile build the fixture from nothing.
        QFile::remove(path);
        writeDatabaseFile(path, fixture());
        m_db = Connection::open(path);
    }
    void cleanup() { m_db.close(); }

    // The alias row and the upper-case SFXZ row require field lookup to find aliases and to ignore
    // case. The computed columns count and total cannot be written. The first row's total is 10.5
    // × 1 = 10.5, and count over () is 5.
    void fieldKinds_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<FieldKind>("kind");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QVariant>("firstValue");
        QTest::newRow("text") << "ddh" << FieldKind::Text << true << QVariant(QStringLiteral("A1"));
        QTest::newRow("alias") << "订单号" << FieldKind::Text << true
                               << QVariant(QStringLiteral("A1"));
        QTest::newRow("yes/no") << "SFXZ" << FieldKind::Bool << true << QVariant(false);
        QTest::newRow("currency") << "xsdj" << FieldKind::Currency << true << QVariant(10.5);
        QTest::newRow("double") << "gmsl" << FieldKind::Double << true << QVariant(1.0);
        QTest::newRow("date") << "sjcjrq" << FieldKind::Date << true
                              << QVariant(QDateTime(QDate(2011, 5, 28), QTime(0, 0)));
        QTest::newRow("long") << "hbxh" << FieldKind::Integer << true << QVariant(qint64(3));
        QTest::newRow("counter") << "iid" << FieldKind::Counter << false << QVariant(qint64(1));
        QTest::newRow("count") << "expr1001" << FieldKind::Integer << false << QVariant(qint64(5));
        QTest::newRow("product") << "total" << FieldKind::Double << false << QVariant(10.5);
    }
    void fieldKinds()
    {
        QFETCH(QString, field);
        QFETCH(FieldKind, kind);
        QFETCH(bool, writable);
        QFETCH(QVariant, firstValue);
        DataSet ds;
        use(ds);
        ds.addLine(QStringLiteral("select *, ddh as 订单号, count(*) over () as expr1001,"));
        ds.addLine(QStringLiteral("xsdj * gmsl as total from tb_ddb order by iid"));
        ds.open();
        const int index = ds.fieldIndex(field);
        QVERIFY(index >= 0);
        QCOMPARE(ds.fieldKind(index), kind);
        QCOMPARE(ds.isFieldWritable(index), writable);
        const QVariant value = ds.field(field);
        // Compares the types first, because two QVariants holding 1 and 1.0 could still compare
        // equal even though the kind produced the wrong type.
        QCOMPARE(value.metaType(), firstValue.metaType());
        QCOMPARE(value, firstValue);
    }

    void walkAndEmptySet()
    {
        DataSet ds;
        openOrders(ds);
        QCOMPARE(ds.rowCount(), 5);
        QVERIFY(ds.bof());
        QCOMPARE(walk(ds), (QStringList{"A1", "A2", "A3", "A4", "A5"}));
        QVERIFY(ds.eof());
        // After the walk, eof is set yet the current row stays at index 4 (A5), which has no
        // capture date.
        QCOMPARE(ds.currentRow(), 4);
        QVERIFY(ds.field(QStringLiteral("sjcjrq")).isNull());
        // A null date reads as a null field but as empty text.
        QCOMPARE(ds.text(QStringLiteral("sjcjrq")), QString(""));
        ds.prior();
        // prior from eof steps back to A4 at row 3.
        QCOMPARE(ds.text(QStringLiteral("sjcjrq")), QStringLiteral("2011-05-27 10:00:00"));
        QCOMPARE(ds.date(QStringLiteral("sjcjrq")), QDate(2011, 5, 27));
        QVERIFY(ds.locate(QStringLiteral("tbyhm"), QStringLiteral("李四")));
        QCOMPARE(ds.text(QStringLiteral("ddh")), QStringLiteral("A2"));
        // A QDate finds the datetime '2011-05-29 00:00:00' of A3 by its day alone.
        QVERIFY(ds.locate(QStringLiteral("sjcjrq"), QDate(2011, 5, 29)));
        QCOMPARE(ds.text(QStringLiteral("ddh")), QStringLiteral("A3"));
        QVERIFY(!ds.locate(QStringLiteral("iid"), 99));
        // A failed locate leaves the cursor where the last successful one put it.
        QCOMPARE(ds.text(QStringLiteral("ddh")), QStringLiteral("A3"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, ds.field(QStringLiteral("nosuchfield")));

        ds.clearSql();
        ds.addLine(QStringLiteral("select * from tb_ddb where ddh = :ddh"));
        ds.setParam(QStringLiteral("ddh"), SqlValue::text(QStringLiteral("none")));
        ds.open();
        QCOMPARE(ds.rowCount(), 0);
        QCOMPARE(ds.currentRow(), -1);
        QVERIFY(ds.eof() && ds.bof());
        // On an empty set, reads return the zero value of the field's kind instead of throwing;
        // xsdj is a currency field, so it gives the double 0.0.
        QCOMPARE(ds.field(QStringLiteral("xsdj")), QVariant(0.0));
        QCOMPARE(ds.number(QStringLiteral("xsdj")), 0.0);
        QCOMPARE(ds.integer(QStringLiteral("hbxh")), 0);
        QCOMPARE(ds.text(QStringLiteral("ddh")), QString(""));
        QVERIFY(!ds.boolean(QStringLiteral("sfxz")));
        QVERIFY(!ds.date(QStringLiteral("sjcjrq")).isValid());
    }

    void openErrors()
    {
        DataSet ds;
        use(ds);
        ds.setSql(QStringLiteral("select * from tb_ddb where ddh = :ddh"));
        // The :ddh placeholder has no bound value, so the open throws and the data set stays
        // closed.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, ds.open());
        QVERIFY(!ds.isOpen());
        ds.setParam(QStringLiteral("ddh"), SqlValue::text(QStringLiteral("A1")));
        ds.setParam(QStringLiteral("extra"), SqlValue::text(QStringLiteral("A1")));
        // A bound name that the statement does not use is refused as well.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, ds.open());
        ds.setSql(QStringLiteral("select * from nosuchtable"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, ds.open());
        // A failed open leaves no fields behind.
        QCOMPARE(ds.fieldCount(), 0);
    }

    // Ticking a row writes that column alone back by iid and leaves the rows where they were,
    // even under an order the change affects.
    void postWritesChangedColumnsInPlace()
    {
        DataSet ds;
        openOrders(ds, QStringLiteral("sfxz, iid"));
        // Ordered by sfxz, iid, A2 with sfxz 1 comes last, and row 2 is A4.
        QCOMPARE(walk(ds), (QStringList{"A1", "A3", "A4", "A5", "A2"}));
        ds.setCurrentRow(2);
        QCOMPARE(ds.text(QStringLiteral("ddh")), QStringLiteral("A4"));
        // Another writer changes a column that this edit does not touch; the check below requires
        // that the post leaves it alone.
        execute(QStringLiteral("update tb_ddb set bz = 'changed elsewhere' where ddh = 'A4'"));

        QSignalSpy changed(&ds, &DataSet::rowChanged);
        ds.setField(QStringLiteral("sfxz"), true);
        ds.setField(QStringLiteral("xsdj"), 1.23456);
        QCOMPARE(ds.state(), DataSet::State::Edit);
        ds.post();
        QCOMPARE(ds.state(), DataSet::State::Browse);
        QVERIFY(changed.count() >= 1);
        // The first argument of the last rowChanged is the row index, 2.
        QCOMPARE(changed.last().at(0).toInt(), 2);

        QCOMPARE(scalar(QStringLiteral("select sfxz from tb_ddb where ddh = 'A4'")).toInt(), 1);
        // The currency value is stored rounded to four decimals: 1.23456 becomes 1.2346.
        QCOMPARE(scalar(QStringLiteral("select xsdj from tb_ddb where ddh = 'A4'")).toDouble(),
                 1.2346);
        QCOMPARE(scalar(QStringLiteral("select bz from tb_ddb where ddh = 'A4'")).toString(),
                 QStringLiteral("changed elsewhere"));
        QCOMPARE(ds.currentRow(), 2);
        QCOMPARE(ds.number(QStringLiteral("xsdj")), 1.2346);
        // A4 now has sfxz 1, which the statement's order would put last, yet it stays at row 2
        // until the statement runs again.
        QCOMPARE(walk(ds), (QStringList{"A1", "A3", "A4", "A5", "A2"}));
    }

    void cancelAndFailedPost()
    {
        DataSet ds;
        openOrders(ds);
        ds.setCurrentRow(1);
        // The new text is visible at once, before any post.
        ds.setField(QStringLiteral("tbyhm"), QStringLiteral("改了"));
        QCOMPARE(ds.text(QStringLiteral("tbyhm")), QStringLiteral("改了"));
        ds.cancel();
        // cancel restores the value the row had before the edit.
        QCOMPARE(ds.text(QStringLiteral("tbyhm")), QStringLiteral("李四"));

        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 ds.setField(QStringLiteral("sjcjrq"), QStringLiteral("someday")));
        QCOMPARE(ds.date(QStringLiteral("sjcjrq")), QDate(2011, 5, 28));
        // iid is the counter and cannot be written.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, ds.setField(QStringLiteral("iid"), 50));

        // A row deleted by another program cannot be updated; the refused edit is taken back.
        execute(QStringLiteral("delete from tb_ddb where ddh = 'A2'"));
        ds.setField(QStringLiteral("bz"), QStringLiteral("late"));
        QSignalSpy changed(&ds, &DataSet::rowChanged);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, ds.post());
        QCOMPARE(ds.state(), DataSet::State::Browse);
        // The failed post drops the edit: the state is back to Browse, bz shows the old "x", and
        // rowChanged lets views redraw the old value.
        QCOMPARE(ds.text(QStringLiteral("bz")), QStringLiteral("x"));
        QCOMPARE(ds.currentRow(), 1);
        QVERIFY(!changed.isEmpty());
    }

    // Rows posted one after another share their UPDATE; each row still gets its own columns
    // and values, a failed row leaves the next one writable, and a table changed by another
    // connection or a new connection is written correctly.
    void postsOfManyRowsKeepTheirColumns()
    {
        DataSet ds;
        openOrders(ds);
        const auto post = [&](int row, const QVariantMap &values) {
            ds.setCurrentRow(row);
            for (auto it = values.constBegin(); it != values.constEnd(); ++it)
                ds.setField(it.key(), it.value());
            ds.post();
        };
        // Joins one column in iid order; A5's bz is an empty string, which is why the result can
        // end in "|".
        const auto column = [&](const QString &name) {
            return scalar(QStringLiteral("select group_concat(%1, '|') from (select %1 from tb_ddb "
                                         "order by iid)")
                              .arg(name))
                .toString();
        };
        post(0, {{QStringLiteral("bz"), QStringLiteral("b0")}});
        post(1, {{QStringLiteral("bz"), QStringLiteral("b1")}});
        // Row 2 changes two columns while its neighbours change only bz, so an UPDATE built for
        // one column set must not be reused for another.
        post(2, {{QStringLiteral("tbyhm"), QStringLiteral("t2")},
                 {QStringLiteral("bz"), QStringLiteral("b2")}});
        post(3, {{QStringLiteral("bz"), QStringLiteral("b3")}});
        // The first four rows got b0 to b3, and A5 kept its empty bz, which gives the trailing
        // "|".
        QCOMPARE(column(QStringLiteral("bz")), QStringLiteral("b0|b1|b2|b3|"));
        QCOMPARE(column(QStringLiteral("tbyhm")), QStringLiteral("张三|李四|t2|abc|ABD"));

        execute(QStringLiteral("delete from tb_ddb where ddh = 'A4'"));
        ds.setCurrentRow(3);
        ds.setField(QStringLiteral("bz"), QStringLiteral("gone"));
        // A4 was deleted elsewhere, so the post of row 3 fails; after cancel, the post of row 4
        // must still go through.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, ds.post());
        ds.cancel();
        post(4, {{QStringLiteral("bz"), QStringLiteral("b4")}});
        // A4 is gone from the table, so only four values remain.
        QCOMPARE(column(QStringLiteral("bz")), QStringLiteral("b0|b1|b2|b4"));

        // Another connection changes the table between two posts.
        {
            // The ALTER runs on a separate connection that is closed at the end of this block,
            // before the next post runs on m_db.
            Connection other = Connection::open(m_db.path());
            Query alter(other);
            alter.setSql(QStringLiteral("alter table tb_ddb add column extra TEXT default ''"));
            alter.exec();
        }
        post(0, {{QStringLiteral("bz"), QStringLiteral("c0")}});
        QCOMPARE(column(QStringLiteral("bz")), QStringLiteral("c0|b1|b2|b4"));

        // The same data set on a new connection writes through that one.
        const QString path = m_db.path();
        ds.close();
        m_db.close();
        m_db = Connection::open(path);
        // use() points the data set at the new connection, and open runs the statement on it
        // again.
        use(ds);
        ds.open();
        post(1, {{QStringLiteral("bz"), QStringLiteral("c1")}});
        QCOMPARE(column(QStringLiteral("bz")), QStringLiteral("c0|c1|b2|b4"));
    }

    void appendAfterDeletingTheLargestIid()
    {
        DataSet ds;
        openOrders(ds);
        ds.last();
        const qint64 deleted = ds.integer(QStringLiteral("iid"));
        // Deleting the last row leaves four rows and moves the cursor to the new last row, 3.
        ds.deleteCurrent();
        QCOMPARE(ds.rowCount(), 4);
        QCOMPARE(ds.currentRow(), 3);
        // The deleted row must be gone from the table, not just hidden in the data set.
        QVERIFY(scalar(QStringLiteral("select count(*) from tb_ddb where iid = :iid"),
                       {{QStringLiteral("iid"), deleted}})
                    .toInt() == 0);

        QSignalSpy inserted(&ds, &DataSet::rowInserted);
        ds.append();
        QCOMPARE(ds.state(), DataSet::State::Insert);
        // append emits rowInserted once and puts the new row after the last one, at index 4.
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(ds.currentRow(), 4);
        // The new row already shows the column default of sffk before any setField.
        QCOMPARE(ds.text(QStringLiteral("sffk")), QStringLiteral("否"));
        ds.setField(QStringLiteral("ddh"), QStringLiteral("A6"));
        // A QDate written to the datetime column is stored with a zero time, as the read-back
        // below shows.
        ds.setField(QStringLiteral("sjcjrq"), QDate(2011, 6, 1));
        ds.post();
        const qint64 iid = ds.integer(QStringLiteral("iid"));
        // The test requires the new iid to be larger than the deleted largest one, so an iid is
        // never used twice.
        QVERIFY2(iid > deleted, qPrintable(QString::number(iid)));
        // hbxh was never set, yet it reads 0 after the post.
        QCOMPARE(ds.integer(QStringLiteral("hbxh")), 0);
        QCOMPARE(
            scalar(QStringLiteral(
                       "select sffk || '/' || bz || '/' || sjcjrq from tb_ddb where iid = :iid"),
                   {{QStringLiteral("iid"), iid}})
                .toString(),
            QStringLiteral("否//2011-06-01 00:00:00"));
        // After the post, the appended row stays at the end of the walk.
        QCOMPARE(walk(ds), (QStringList{"A1", "A2", "A3", "A4", "A6"}));
    }

    // Moving on posts a changed row; an appended row left unchanged is dropped.
    void movingOnPostsPendingEdits()
    {
        DataSet ds;
        openOrders(ds);
        ds.setField(QStringLiteral("bz"), QStringLiteral("moved"));
        // Moving to another row posts the pending edit and returns the state to Browse.
        ds.next();
        QCOMPARE(ds.state(), DataSet::State::Browse);
        QCOMPARE(scalar(QStringLiteral("select bz from tb_ddb where ddh = 'A1'")).toString(),
                 QStringLiteral("moved"));
        ds.append();
        ds.first();
        QCOMPARE(ds.rowCount(), 5);
        // The appended row was never changed, so first drops it: five rows in the data set and in
        // the table.
        QCOMPARE(scalar(QStringLiteral("select count(*) from tb_ddb")).toInt(), 5);
        ds.setField(QStringLiteral("bz"), QStringLiteral("closing"));
        // close posts the pending edit before it closes.
        ds.close();
        QCOMPARE(scalar(QStringLiteral("select bz from tb_ddb where ddh = 'A1'")).toString(),
                 QStringLiteral("closing"));
    }

    void reopenKeepsCurrentRow()
    {
        DataSet ds;
        openOrders(ds, QStringLiteral("ddh"));
        QVERIFY(ds.locate(QStringLiteral("ddh"), QStringLiteral("A3")));
        QCOMPARE(ds.currentRow(), 2);
        // A0 sorts before A3 by ddh, so after the reopen A3 has moved from row 2 to row 3.
        execute(QStringLiteral("insert into tb_ddb (ddh) values ('A0')"));
        ds.reopen();
        QCOMPARE(ds.rowCount(), 6);
        QCOMPARE(ds.text(QStringLiteral("ddh")), QStringLiteral("A3"));
        // reopen finds the row it was on again and does not just keep the index.
        QCOMPARE(ds.currentRow(), 3);

        // When the row is gone the cursor stays at its position.
        execute(QStringLiteral("delete from tb_ddb where ddh = 'A3'"));
        ds.reopen();
        QCOMPARE(ds.currentRow(), 3);
        // A3 is gone, so row 3 now holds A4.
        QCOMPARE(ds.text(QStringLiteral("ddh")), QStringLiteral("A4"));
    }

    void localSort_data()
    {
        QTest::addColumn<SortFields>("fields");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("text: Latin without regard to case, then Chinese by pinyin")
            << SortFields{{"tbyhm", Qt::AscendingOrder}}
            << QStringList{"A4", "A5", "A2", "A3", "A1"};
        // The xsdj values are A3 5.25, A4 7, A5 7, A1 10.5 and A2 20, so A4 and A5 tie and keep
        // their order from the statement.
        QTest::newRow("ties keep the statement's order")
            << SortFields{{"xsdj", Qt::AscendingOrder}}
            << QStringList{"A3", "A4", "A5", "A1", "A2"};
        // The order is reversed, but the tie still gives A4 before A5.
        QTest::newRow("descending ties too") << SortFields{{"xsdj", Qt::DescendingOrder}}
                                             << QStringList{"A2", "A1", "A4", "A5", "A3"};
        // Within '否' (A2, A4, A5), the dates descend 05-28, 05-27 10:00, then A5 with no date
        // last; within '是' (A1, A3), A3's 05-29 comes before A1's 05-28.
        QTest::newRow("two fields, empty date last when descending")
            << SortFields{{"sffk", Qt::AscendingOrder}, {"sjcjrq", Qt::DescendingOrder}}
            << QStringList{"A2", "A4", "A5", "A3", "A1"};
        // Only A2 has sfxz true; the other four tie and keep their order.
        QTest::newRow("yes/no") << SortFields{{"sfxz", Qt::DescendingOrder}}
                                << QStringList{"A2", "A1", "A3", "A4", "A5"};
    }
    void localSort()
    {
        QFETCH(SortFields, fields);
        QFETCH(QStringList, order);
        DataSet ds;
        openOrders(ds);
        // Row 2 is A3; after the sort the cursor must still be on A3, at whatever index the new
        // order gives it.
        ds.setCurrentRow(2);
        QSignalSpy reset(&ds, &DataSet::reset);
        ds.sortBy(fields);
        // A sort is announced to views as a single reset.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(ds.text(QStringLiteral("ddh")), QStringLiteral("A3"));
        QCOMPARE(ds.currentRow(), int(order.indexOf(QStringLiteral("A3"))));
        QCOMPARE(walk(ds), order);
        QCOMPARE(ds.sortFields(), fields);
        // A reopen keeps the sort; a new statement drops it.
        ds.reopen();
        QCOMPARE(walk(ds), order);
        // open, unlike reopen, returns to the statement's own order.
        ds.open();
        QCOMPARE(walk(ds), (QStringList{"A1", "A2", "A3", "A4", "A5"}));
    }

    void filter()
    {
        DataSet ds;
        openOrders(ds);
        // Row 3 is A4.
        ds.setCurrentRow(3);
        const int price = ds.fieldIndex(QStringLiteral("xsdj"));
        ds.setFilter([price](const DataSet &set, int raw) {
            // A3's price of 5.25 fails the test, so four rows pass.
            return set.rawValue(raw, price).toDouble() > 6;
        });
        QVERIFY(ds.isFiltered());
        QCOMPARE(walk(ds), (QStringList{"A1", "A2", "A4", "A5"}));
        // The filter hides rows but does not drop them: all five are still held.
        QCOMPARE(ds.rawRowCount(), 5);
        // Row 2 of the filtered list A1, A2, A4, A5 is A4.
        ds.setCurrentRow(2);
        ds.setFilter([price](const DataSet &set, int raw) {
            return set.rawValue(raw, price).toDouble() < 8;
        });
        // With the price below 8, the list is A3, A4, A5, and the cursor stays on A4 now that it
        // is at index 1.
        QCOMPARE(ds.text(QStringLiteral("ddh")), QStringLiteral("A4"));
        ds.clearFilter();
        QCOMPARE(ds.rowCount(), 5);
        QCOMPARE(ds.text(QStringLiteral("ddh")), QStringLiteral("A4"));

        // clearFilter drops an SQL filter too, with one reset.
        ds.setSqlFilter(QStringLiteral("xsdj < :price"), {{QStringLiteral("price"), 8.0}});
        QCOMPARE(walk(ds), (QStringList{"A3", "A4", "A5"}));
        QSignalSpy reset(&ds, &DataSet::reset);
        ds.clearFilter();
        QCOMPARE(reset.count(), 1);
        QVERIFY(!ds.isFiltered());
        QVERIFY(!ds.hasSqlFilter());
        QCOMPARE(ds.rowCount(), 5);
    }

    // Sums of a field once asked for come with every later read of the keys (plain, sorted,
    // filtered) and must equal the sums over the rows in memory, also after an edit. Sums
    // not read with the keys come from the event loop once asked for.
    void totalsReadWithKeys()
    {
        // Adds 700 rows. xsdj has three decimals and gmsl is never whole, so the Units, Whole and
        // Real totals all differ from plain sums. For example, i = 1 gives xsdj 0.13 (1300 units)
        // and gmsl 1.5, which counts 2 whole and 1.5 real.
        execute(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 700)"
            " insert into tb_ddb (ddh, tbyhm, xsdj, gmsl, sjcjrq, sffk, hbxh)"
            " select 'T' || i, substr('张李王赵abc', 1 + i % 7, 1), i % 97 * 0.125 + 0.005,"
            " i % 5 + 0.5, '2012-01-01 00:00:00', case when i % 3 = 0 then '是' else '否' end,"
            " i % 11 from n"));
        DataSet memory;
        memory.setDatabase(m_db);
        DataSet paged;
        paged.setDatabase(m_db);
        paged.setPagedRows(true);
        for (DataSet *ds : {&memory, &paged}) {
            ds->setSql(QStringLiteral("select * from tb_ddb order by hbxh, iid"));
            ds->open();
        }
        const int price = paged.fieldIndex(QStringLiteral("xsdj"));
        const int count = paged.fieldIndex(QStringLiteral("gmsl"));
        // The expected sums come from the in-memory twin row by row: Units sums each value × 10000
        // rounded, Whole sums each value rounded, and Real sums the doubles. readWithKeys says
        // whether the paged totals must already be there right after requestTotals.
        const auto check = [&](const char *step, bool readWithKeys = true) {
            qint64 units = 0, whole = 0;
            double real = 0;
            for (int row = 0; row < memory.rowCount(); ++row) {
                units += std::llround(memory.value(row, price).toDouble() * 10000);
                whole += std::llround(memory.value(row, count).toDouble());
                real += memory.value(row, count).toDouble();
            }
            paged.fetchAll();
            paged.requestTotals({QStringLiteral("xsdj"), QStringLiteral("gmsl")});
            QVERIFY2(paged.totalsReady() == readWithKeys, step);
            // QTRY_VERIFY2 runs the event loop until the totals arrive or its timeout passes.
            QTRY_VERIFY2(paged.totalsReady(), step);
            QCOMPARE(paged.total(price, DataSet::Total::Units).toLongLong(), units);
            QCOMPARE(paged.total(count, DataSet::Total::Whole).toLongLong(), whole);
            QCOMPARE(paged.total(count, DataSet::Total::Real).toDouble(), real);
        };
        // The first sums come from SQL; they name the fields read with the keys from then on.
        check("first read", false);
        // Once the fields have been asked for, a reopen reads their sums along with the keys, so
        // they are ready at once.
        paged.reopen();
        check("reopen");

        const SortFields byBuyer{{"tbyhm", Qt::AscendingOrder}};
        memory.sortBy(byBuyer);
        paged.sortBy(byBuyer);
        check("sorted");

        const QVariantMap paid{{QStringLiteral("v0"), QStringLiteral("是")}};
        memory.setSqlFilter(QStringLiteral("sffk = :v0"), paid);
        paged.setSqlFilter(QStringLiteral("sffk = :v0"), paid);
        // The bound '是' keeps rows with i divisible by 3 plus A1 and A3, fewer than 700.
        QVERIFY(paged.rowCount() < 700);
        check("filtered");

        paged.last();
        paged.setField(QStringLiteral("xsdj"), 1000.25);
        paged.post();
        // The in-memory twin is reopened so its rows include the edit the paged set posted.
        memory.reopen();
        // After an edit, the sums are not ready at once and come from the event loop.
        check("after an edit", false);
        paged.reopen();
        check("edit read again");
    }

    // Statements built from a list that binds values of its own (a date range) bind exactly
    // what their text names: the sums read the table alone when the list names every row of
    // it, and the list, filtered or not, otherwise; the snapshot's page statement has its values.
    void statementsOfAListWithValues_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("computed");
        QTest::addColumn<QString>("filter");
        // The generated dates run from 2012-01-01 to 2012-01-03, so a start of 2011-01-01 takes
        // every row and 2012-01-02 takes only some.
        QTest::newRow("every row") << "2011-01-01" << false << "";
        QTest::newRow("some rows") << "2012-01-02" << false << "";
        QTest::newRow("every row, filtered") << "2011-01-01" << false << "gmsl > :least";
        QTest::newRow("every row, computed field") << "2011-01-01" << true << "";
        QTest::newRow("some rows, computed field, filtered")
            << "2012-01-02" << true << "gmsl > :least";
    }
    void statementsOfAListWithValues()
    {
        QFETCH(QString, from);
        QFETCH(bool, computed);
        QFETCH(QString, filter);
        execute(QStringLiteral("delete from tb_ddb"));
        // Empties tb_ddb and adds 300 rows dated 2012-01-01, -02 and -03 by i % 3.
        execute(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 300)"
            " insert into tb_ddb (ddh, xsdj, gmsl, sjcjrq) select 'T' || i, i % 7 + 0.25, i % 5,"
            " '2012-01-0' || (1 + i % 3) || ' 00:00:00' from n"));
        DataSet memory;
        DataSet paged;
        paged.setPagedRows(true);
        for (DataSet *ds : {&memory, &paged}) {
            ds->setDatabase(m_db);
            ds->addLine(computed ? QStringLiteral("select *, xsdj * gmsl as amount from tb_ddb")
                                 : QStringLiteral("select * from tb_ddb"));
            ds->addLine(QStringLiteral("where sjcjrq >= :rq1 and sjcjrq <= :rq2 order by iid"));
            ds->setParam(QStringLiteral("rq1"),
                         SqlValue::date(QDate::fromString(from, Qt::ISODate)));
            ds->setParam(QStringLiteral("rq2"), SqlValue::date(QDate(2012, 1, 3)));
            ds->open();
            if (!filter.isEmpty())
                ds->setSqlFilter(filter, {{QStringLiteral("least"), 1}});
        }
        QVERIFY(paged.isPaged());
        paged.fetchAll(); // every row, and the sums, are read on demand
        QCOMPARE(paged.rowCount(), memory.rowCount());
        QVERIFY(paged.rowCount() > 0);
        const int price = paged.fieldIndex(QStringLiteral("xsdj"));
        qint64 units = 0;
        for (int row = 0; row < memory.rowCount(); ++row)
            units += std::llround(memory.value(row, price).toDouble() * 10000);
        // readTotals reads the sums at once, unlike requestTotals, which needs the event loop.
        paged.readTotals({QStringLiteral("xsdj")});
        QCOMPARE(paged.total(price, DataSet::Total::Units).toLongLong(), units);
        QVERIFY(paged.locate(QStringLiteral("ddh"),
                             memory.value(memory.rowCount() - 1, QStringLiteral("ddh"))));

        PagedRowsSnapshot snapshot;
        QVERIFY(paged.pagedSnapshot(&snapshot));
        // Reading the snapshot's page statement must give the same rows as the in-memory twin,
        // which needs :rq1, :rq2 and any filter value bound in it.
        PagedRowReader reader(snapshot);
        int read = 0;
        while (reader.next())
            QCOMPARE(reader.value(0), memory.value(read++, 0));
        QCOMPARE(read, memory.rowCount());
    }

    // More rows than the page cache holds: sort, SQL filter, locate, edit, totals and the
    // walk must give what the rows in memory give.
    void manyRowsByPage()
    {
        // 9000 generated rows plus the five of the fixture make 9005, more than the page cache
        // holds.
        execute(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 9000)"
            " insert into tb_ddb (ddh, tbyhm, xsdj, gmsl, sjcjrq, sffk, hbxh)"
            " select 'B' || i, substr('张李王赵abcABD', 1 + i % 9, 1) || (i % 37), i % 97 * 0.25,"
            " i % 5, '2012-01-01 00:00:00', case when i % 3 = 0 then '是' else '否' end, i % 11"
            " from n"));
        DataSet memory;
        memory.setDatabase(m_db);
        DataSet paged;
        paged.setDatabase(m_db);
        paged.setPagedRows(true);
        for (DataSet *ds : {&memory, &paged}) {
            ds->setSql(QStringLiteral("select * from tb_ddb order by hbxh, iid"));
            ds->open();
        }
        QVERIFY(paged.isPaged());
        QVERIFY(!memory.isPaged());
        paged.fetchAll();
        QCOMPARE(paged.rowCount(), 9005);
        QCOMPARE(walk(paged), walk(memory));

        // Descending text with ascending price as the tie-break; both sets must give the same
        // buyer sequence.
        const SortFields byBuyer{{"tbyhm", Qt::DescendingOrder}, {"xsdj", Qt::AscendingOrder}};
        memory.sortBy(byBuyer);
        paged.sortBy(byBuyer);
        QCOMPARE(walk(paged, QStringLiteral("tbyhm")), walk(memory, QStringLiteral("tbyhm")));

        // A typed value is bound, never spliced into the statement.
        const QString fragment = QStringLiteral("sffk = :v0 and tbyhm like :v1 escape '\\'");
        const QVariantMap values{{QStringLiteral("v0"), QStringLiteral("是")},
                                 {QStringLiteral("v1"), QStringLiteral("张%")}};
        memory.setSqlFilter(fragment, values);
        paged.setSqlFilter(fragment, values);
        QVERIFY(paged.isFiltered());
        QCOMPARE(paged.rowCount(), memory.rowCount());
        QVERIFY(paged.rowCount() > 0 && paged.rowCount() < 9005);
        QCOMPARE(walk(paged), walk(memory));

        const int price = paged.fieldIndex(QStringLiteral("xsdj"));
        double sum = 0;
        for (int row = 0; row < memory.rowCount(); ++row)
            sum += memory.value(row, price).toDouble();
        // Asked for, the sum comes from the event loop.
        QVERIFY(paged.total(price, DataSet::Total::Units).isNull());
        paged.requestTotals({QStringLiteral("xsdj")});
        QTRY_VERIFY(paged.totalsReady());
        QCOMPARE(paged.total(price, DataSet::Total::Units).toLongLong(),
                 qint64(std::llround(sum * 10000)));
        QVERIFY(memory.total(price, DataSet::Total::Units).isNull());

        // locate by iid and by text, on the last page.
        memory.last();
        const qint64 lastIid = memory.integer(QStringLiteral("iid"));
        paged.first();
        QVERIFY(paged.locate(QStringLiteral("iid"), lastIid));
        QCOMPARE(paged.currentRow(), paged.rowCount() - 1);
        paged.first();
        // The ddh is lower-cased before the locate, and it still finds the last row, so a text
        // locate ignores case.
        QVERIFY(paged.locate(QStringLiteral("ddh"), memory.text(QStringLiteral("ddh")).toLower()));
        QCOMPARE(paged.currentRow(), paged.rowCount() - 1);
        QVERIFY(!paged.locate(QStringLiteral("ddh"), QStringLiteral("no such order")));

        // An edit on the last page is written back and kept while the walk reads every page.
        paged.setField(QStringLiteral("bz"), QStringLiteral("checked"));
        paged.post();
        QCOMPARE(scalar(QStringLiteral("select bz from tb_ddb where iid = :iid"),
                        {{QStringLiteral("iid"), lastIid}})
                     .toString(),
                 QStringLiteral("checked"));
        // An empty fragment with no values drops the SQL filter and brings back all 9005 rows.
        paged.setSqlFilter({}, {});
        memory.setSqlFilter({}, {});
        QCOMPARE(paged.rowCount(), 9005);
        QVERIFY(paged.locate(QStringLiteral("iid"), lastIid));
        QCOMPARE(paged.text(QStringLiteral("bz")), QStringLiteral("checked"));
        // The in-memory twin must read the table again before its bz column can show the edit.
        memory.reopen();
        QCOMPARE(walk(paged, QStringLiteral("bz")), walk(memory, QStringLiteral("bz")));

        // A predicate reads the rows into memory for as long as it is set.
        paged.setFilter([price](const DataSet &set, int raw) {
            return set.rawValue(raw, price).toDouble() > 20;
        });
        QVERIFY(!paged.isPaged());
        paged.clearFilter();
        QVERIFY(paged.isPaged());
        // Clearing the predicate returns to reading by page with every row.
        QCOMPARE(paged.rowCount(), 9005);
    }

    void masterDetail()
    {
        DataSet master;
        use(master);
        master.setSql(QStringLiteral("select * from tb_khb order by iid"));
        master.open();
        DataSet detail;
        use(detail);
        detail.setSql(QStringLiteral("select * from tb_mxb order by iid"));
        detail.open();
        detail.setMaster(&master, {QStringLiteral("tbyhm"), QStringLiteral("rq")});
        QCOMPARE(detail.master(), &master);

        // The first master row owns the details a and b.
        QCOMPARE(walk(detail, QStringLiteral("cpmc")), (QStringList{"a", "b"}));
        master.next();
        QCOMPARE(walk(detail, QStringLiteral("cpmc")), (QStringList{"c"}));
        master.suspendViews(); // the detail follows even so
        master.next();
        QCOMPARE(walk(detail, QStringLiteral("cpmc")), (QStringList{"d"}));
        master.resumeViews();

        // A new detail row takes the master's link values.
        detail.append();
        detail.setField(QStringLiteral("cpmc"), QStringLiteral("e"));
        detail.post();
        // The new detail took tbyhm and rq from the third master row, the current one.
        QCOMPARE(scalar(QStringLiteral("select tbyhm || '/' || rq from tb_mxb where cpmc = 'e'"))
                     .toString(),
                 QStringLiteral("张三/2011-05-29 00:00:00"));

        // Moving the master posts the detail's pending edit first.
        detail.first();
        detail.setField(QStringLiteral("cpmc"), QStringLiteral("d2"));
        master.first();
        QCOMPARE(scalar(QStringLiteral("select count(*) from tb_mxb where cpmc = 'd2'")).toInt(),
                 1);
        // The edit on d was posted when the master moved back to its first row, whose details are
        // a and b.
        QCOMPARE(walk(detail, QStringLiteral("cpmc")), (QStringList{"a", "b"}));

        master.reopen();
        // Reopening the master keeps it on row 0, so the detail still shows a and b.
        QCOMPARE(walk(detail, QStringLiteral("cpmc")), (QStringList{"a", "b"}));
        master.close();
        // With the master closed, the detail shows no rows; removing the master shows all five,
        // the four of the fixture plus e.
        QCOMPARE(detail.rowCount(), 0);
        detail.setMaster(nullptr, {});
        QCOMPARE(detail.rowCount(), 5);
    }

    void suspendedViewsResetOnce()
    {
        DataSet ds;
        openOrders(ds);
        QSignalSpy aboutToReset(&ds, &DataSet::aboutToReset);
        QSignalSpy reset(&ds, &DataSet::reset);
        QSignalSpy current(&ds, &DataSet::currentRowChanged);
        QSignalSpy changed(&ds, &DataSet::rowChanged);
        ds.suspendViews();
        // Suspending is counted: two calls need two resumeViews before views hear anything.
        ds.suspendViews();
        for (ds.first(); !ds.eof(); ds.next())
            ds.setField(QStringLiteral("bz"), ds.text(QStringLiteral("ddh")));
        ds.sortBy({{QStringLiteral("bz"), Qt::DescendingOrder}});
        ds.resumeViews();
        // After one resume the views are still suspended, so nothing has been sent yet.
        QCOMPARE(reset.count(), 0);
        ds.resumeViews();
        QCOMPARE(aboutToReset.count(), 1);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(current.count(), 1);
        // All the edits and the sort reach views as one reset and one current-row change, with no
        // per-row signals.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(
            scalar(QStringLiteral(
                       "select group_concat(bz, ',') from (select bz from tb_ddb order by iid)"))
                .toString(),
            QStringLiteral("A1,A2,A3,A4,A5"));
    }

    // A column with thousands of distinct texts is kept differently from one that repeats a
    // few values; both read, sort and write back alike.
    void manyDistinctTexts()
    {
        execute(QStringLiteral("delete from tb_ddb"));
        // 5000 rows with 5000 distinct ddh texts but only seven tbyhm values, b0 to b6. Row 1 has
        // the date form '2011-5-8'.
        execute(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000)"
            " insert into tb_ddb (ddh, tbyhm, sjcjrq) select 'N' || i, 'b' || (i % 7),"
            " case when i = 1 then '2011-5-8' else '2011-05-28 00:00:00' end from n"));
        DataSet ds;
        openOrders(ds);
        ds.fetchAll();
        QCOMPARE(ds.rowCount(), 5000);
        QCOMPARE(ds.value(0, QStringLiteral("ddh")).toString(), QStringLiteral("N1"));
        QCOMPARE(ds.value(4999, QStringLiteral("ddh")).toString(), QStringLiteral("N5000"));
        // Row 4999 is i = 5000, and 5000 % 7 = 2, which gives b2.
        QCOMPARE(ds.value(4999, QStringLiteral("tbyhm")).toString(), QStringLiteral("b2"));
        // An older writer's date form still reads as that day.
        QCOMPARE(ds.date(QStringLiteral("sjcjrq")), QDate(2011, 5, 8));

        ds.sortBy({{QStringLiteral("tbyhm"), Qt::AscendingOrder},
                   {QStringLiteral("ddh"), Qt::DescendingOrder}});
        ds.first();
        // ddh sorts as text, so among the b0 rows (multiples of 7), N994 comes first when
        // descending and outranks N4998.
        QCOMPARE(ds.text(QStringLiteral("ddh")), QStringLiteral("N994"));
        ds.setField(QStringLiteral("ddh"), QStringLiteral("M1"));
        ds.setField(QStringLiteral("tbyhm"), QStringLiteral("新买家"));
        ds.post();
        // After the post, the current row keeps its new values and its place although the sort
        // keys changed.
        QCOMPARE(ds.text(QStringLiteral("ddh")), QStringLiteral("M1"));
        QCOMPARE(ds.text(QStringLiteral("tbyhm")), QStringLiteral("新买家"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tb_ddb where ddh = 'M1' and "
                                       "tbyhm = '新买家'"))
                     .toInt(),
                 1);
        ds.next();
        // The row that came next in the sort is still a b0 row.
        QCOMPARE(ds.text(QStringLiteral("tbyhm")), QStringLiteral("b0"));
    }

    // Sums per group over a column of amounts whose type gives it numeric affinity, so that
    // whole amounts are stored as integers: the first group's sum may come back whole while
    // later ones have cents. Neither the first value nor the storage decides the kind.
    void groupedSums_data()
    {
        QTest::addColumn<QStringList>("rows"); // "group:amount"
        QTest::newRow("first sum 0") << QStringList{"a:0", "a:0", "b:12.5", "b:10", "c:22.5"};
        QTest::newRow("first sum whole")
            << QStringList{"a:8", "a:4", "b:12.5", "c:0.1", "c:0.2", "d:9.99"};
        QTest::newRow("first sum with cents") << QStringList{"a:12.5", "b:8", "c:0", "c:-3.25"};
    }
    void groupedSums()
    {
        QFETCH(QStringList, rows);
        execute(QStringLiteral("create table grp (kdmc varchar(100), kdfy money)"));
        for (const QString &row : rows) {
            Query insert(m_db);
            insert.setSql(QStringLiteral("insert into grp (kdmc, kdfy) values (:kdmc, :kdfy)"));
            insert.bind(QStringLiteral("kdmc"), row.section(QLatin1Char(':'), 0, 0));
            // Amounts are bound as doubles; the column's affinity then stores whole amounts as
            // integers.
            insert.bind(QStringLiteral("kdfy"), row.section(QLatin1Char(':'), 1).toDouble());
            insert.exec();
        }
        const QString sql = QStringLiteral(
            "select kdmc as c0, sum(kdfy) as c1 from grp group by kdmc order by kdmc");
        DataSet undeclared;
        use(undeclared);
        undeclared.setSql(sql);
        undeclared.open();
        DataSet declared;
        use(declared);
        declared.setSql(sql);
        // The declaration names the field C1 while the alias is c1, so it is matched without
        // regard to case.
        declared.setExpressionKind(QStringLiteral("C1"), FieldKind::Currency);
        declared.open();
        // Without a declaration, the sum column is Double in every data row, including when the
        // first group's sum is whole or 0.
        QCOMPARE(undeclared.fieldKind(1), FieldKind::Double);
        QCOMPARE(declared.fieldKind(1), FieldKind::Currency);
        Query direct(m_db);
        direct.setSql(
            QStringLiteral("select kdmc, total(kdfy) from grp group by kdmc order by kdmc"));
        direct.exec();
        int row = 0;
        for (; direct.next(); ++row) {
            const double sum = direct.value(1).toDouble();
            QCOMPARE(declared.value(row, 0).toString(), direct.value(0).toString());
            // Declared as currency, each sum is held as a double, even where the stored sum was an
            // integer.
            QCOMPARE(declared.value(row, 1).metaType().id(), int(QMetaType::Double));
            QVERIFY(qAbs(declared.value(row, 1).toDouble() - sum) < 1e-9);
            QVERIFY(qAbs(undeclared.value(row, 1).toDouble() - sum) < 1e-9);
            // As the cells show them: an amount with two decimals, a number unrounded.
            QCOMPARE(DisplayText::of(declared.value(row, 1), declared.fieldKind(1)),
                     DisplayText::currency(sum));
            QCOMPARE(DisplayText::of(undeclared.value(row, 1), undeclared.fieldKind(1)),
                     DisplayText::number(sum));
        }
        QCOMPARE(row, declared.rowCount());
        // The declaration holds when the statement runs again.
        declared.reopen();
        // reopen keeps the declared kind.
        QCOMPARE(declared.fieldKind(1), FieldKind::Currency);
        // A new statement starts without it.
        declared.setSql(sql);
        declared.open();
        // setSql with the same text still counts as a new statement and drops the declaration.
        QCOMPARE(declared.fieldKind(1), FieldKind::Double);
    }

    // Rows go by page only where they can be found again by iid and need no predicate or
    // master; a data set moves between the two ways as those change, its rows kept.
    void waysOfHoldingRows()
    {
        DataSet ds;
        openOrders(ds);
        // A select * ordered by iid is read by page exactly when the run asked for it.
        QCOMPARE(ds.isPaged(), m_paged);
        ds.setSql(QStringLiteral("select ddh, tbyhm from tb_ddb order by ddh"));
        ds.open();
        QVERIFY(!ds.isPaged()); // no iid
        QCOMPARE(walk(ds), (QStringList{"A1", "A2", "A3", "A4", "A5"}));
        ds.setSql(QStringLiteral("select * from no_such_table"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, ds.open());
        QVERIFY(!ds.isOpen());
        QVERIFY(!ds.isPaged());
        // A failed open leaves the set closed, not paged and without rows.
        QCOMPARE(ds.rowCount(), 0);

        DataSet master;
        use(master);
        master.setSql(QStringLiteral("select * from tb_khb order by iid"));
        master.open();
        DataSet detail;
        use(detail);
        detail.setSql(QStringLiteral("select * from tb_mxb order by iid"));
        detail.open();
        QCOMPARE(detail.isPaged(), m_paged);
        detail.last();
        detail.setMaster(&master, {QStringLiteral("tbyhm"), QStringLiteral("rq")});
        // With a master set, the detail holds its rows in memory even in the paged run.
        QVERIFY(!detail.isPaged());
        // The walk starts from the first detail of the master's current row, whatever detail row
        // was current before.
        QCOMPARE(walk(detail, QStringLiteral("cpmc")), (QStringList{"a", "b"}));
        detail.setMaster(nullptr, {});
        // Removing the master goes back to the run's way of holding rows and shows all four
        // details.
        QCOMPARE(detail.isPaged(), m_paged);
        QCOMPARE(walk(detail, QStringLiteral("cpmc")), (QStringList{"a", "b", "c", "d"}));
    }

    // What a data set's failures tell the user names the list in words, never by its object
    // name.
    void failuresNameTheListInWords_data()
    {
        QTest::addColumn<QString>("sql"); // empty: left closed
        QTest::addColumn<std::function<void(DataSet &)>>("act");
        QTest::addColumn<QString>("says");
        using Act = std::function<void(DataSet &)>;
        const QString all = QStringLiteral("select * from tb_ddb");
        const QString none = QStringLiteral("select * from tb_ddb where iid < 0");
        const QString grouped =
            QStringLiteral("select tbyhm, count(*) as expr1001 from tb_ddb group by tbyhm");
        // With no statement opened, editing and appending fail as closed, and the message names
        // the list by its words.
        QTest::newRow("edit, closed") << QString() << Act([](DataSet &ds) { ds.edit(); })
                                      << QStringLiteral("The data set \"订单列表\" is closed.");
        QTest::newRow("append, closed") << QString() << Act([](DataSet &ds) { ds.append(); })
                                        << QStringLiteral("The data set \"订单列表\" is closed.");
        QTest::newRow("edit, no row")
            << none << Act([](DataSet &ds) { ds.edit(); })
            << QStringLiteral("The data set \"订单列表\" has no row to edit.");
        QTest::newRow("delete, no row")
            << none << Act([](DataSet &ds) { ds.deleteCurrent(); })
            << QStringLiteral("The data set \"订单列表\" has no row to delete.");
        QTest::newRow("a field it lacks")
            << all << Act([](DataSet &ds) { ds.text(QStringLiteral("nosuch")); })
            << QStringLiteral("The data set \"订单列表\" has no field \"nosuch\".");
        // A grouped statement has no iid and has computed columns, so append is refused.
        QTest::newRow("rows it cannot write back")
            << grouped << Act([](DataSet &ds) { ds.append(); })
            << QStringLiteral("The rows of the data set \"订单列表\" cannot be written back.");
    }
    void failuresNameTheListInWords()
    {
        QFETCH(QString, sql);
        QFETCH(std::function<void(DataSet &)>, act);
        QFETCH(QString, says);
        // The first argument is the object name returned by name(); the second is the name in
        // words that the messages use.
        DataSet ds(QStringLiteral("qalldd"), QStringLiteral("订单列表"));
        QCOMPARE(ds.name(), QStringLiteral("qalldd"));
        if (!sql.isEmpty()) {
            use(ds);
            ds.setSql(sql);
            ds.open();
        }
        try {
            act(ds);
            // Reaching this line means the act did not throw, which fails the case.
            QFAIL("no failure");
        } catch (const DatabaseError &error) {
            QCOMPARE(error.message(), says);
        }
        // Without a name in words, the name stands for it.
        QCOMPARE(DataSet(QStringLiteral("qalldd")).displayName(), QStringLiteral("qalldd"));
    }

    void statementsThatCannotBeWrittenBack()
    {
        DataSet ds;
        use(ds);
        ds.setSql(QStringLiteral("select tbyhm, count(*) as expr1001 from tb_ddb group by tbyhm"));
        ds.open();
        // A computed count cannot be written.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, ds.setField(QStringLiteral("expr1001"), 3));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, ds.append());
        // Without the iid there is nothing to find the row by.
        ds.setSql(QStringLiteral("select ddh, tbyhm from tb_ddb"));
        ds.open();
        // A plain column is read-only when the statement lacks iid.
        QVERIFY(!ds.isFieldWritable(ds.fieldIndex(QStringLiteral("tbyhm"))));
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 ds.setField(QStringLiteral("tbyhm"), QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, ds.deleteCurrent());
        // The refused delete removes nothing.
        QCOMPARE(ds.rowCount(), 5);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Both instances share one QCoreApplication; the constructor flag picks in-memory or paged
    // rows for every case.
    TestDataSet inMemory(false);
    TestDataSet paged(true);
    int failed = QTest::qExec(&inMemory, argc, argv);
    // qExec returns the number of failed cases, so the exit code is the total over both runs.
    failed += QTest::qExec(&paged, argc, argv);
    return failed;
}
#include "test_dataset.moc"
