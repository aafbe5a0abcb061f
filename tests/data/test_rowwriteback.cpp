/*
 * Tests RowWriteBack's update, insert and remove against a table t that is created fresh for each
 * test and holds one row. Table t has a counter key, case-insensitive text columns, defaults, a
 * check on n, and a column whose name contains a double quote. The row helper reads the four value
 * columns of the row with a given iid and gives an empty list when that row is gone. The count
 * helper gives the number of rows in t.
 */
#include <QTemporaryDir>
#include <QTest>

#include "databaseerror.h"
#include "fixture.h"
#include "query.h"
#include "rowwriteback.h"
#include "schemacatalogue.h"

// Rows written back to their table by iid, without a data set.
class TestRowWriteBack : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    Connection m_db;

    QVariantList row(qint64 iid)
    {
        Query q(m_db);
        // "we""ird" is the SQL spelling of the column named we"ird.
        q.setSql(QStringLiteral("select a, b, n, \"we\"\"ird\" from t where iid = :iid"));
        q.bindInteger(QStringLiteral("iid"), iid);
        q.exec();
        if (!q.next())
            return {};
        return {q.value(0), q.value(1), q.value(2), q.value(3)};
    }

    int count()
    {
        Query q(m_db);
        q.setSql(QStringLiteral("select count(*) from t"));
        q.exec();
        q.next();
        return q.value(0).toInt();
    }

private Q_SLOTS:
    void init()
    {
        const QString path = m_dir.filePath(QStringLiteral("t.mdb"));
        QFile::remove(path);
        writeDatabaseFile(
            path, {QStringLiteral("create table t (iid INTEGER PRIMARY KEY AUTOINCREMENT, "
                                  "a TEXT COLLATE NOCASE, b TEXT COLLATE NOCASE default 'x', "
                                  "n INTEGER default 7 check (n < 100), "
                                  "\"we\"\"ird\" TEXT default '')"),
                   QStringLiteral("insert into t (a, b, n) values ('one', 'b1', 1)")});
        m_db = Connection::open(path);
    }
    void cleanup() { m_db.close(); }

    void updateSetsOnlyTheGivenColumns()
    {
        // The column is passed by its bare name, we"ird, and update quotes it itself.
        RowWriteBack::update(m_db, QStringLiteral("t"), QStringLiteral("iid"), qint64(1),
                             {QStringLiteral("a"), QStringLiteral("we\"ird")},
                             {QStringLiteral("uno"), QStringLiteral("q")});
        // b and n keep their earlier values; only the listed columns change.
        QCOMPARE(row(1), (QVariantList{QStringLiteral("uno"), QStringLiteral("b1"), qint64(1),
                                       QStringLiteral("q")}));
        // Nothing to write is no statement at all.
        RowWriteBack::update(m_db, QStringLiteral("t"), QStringLiteral("iid"), qint64(99), {}, {});
    }

    void updateOfAGoneRowFails()
    {
        // No row has iid 99, so an update that would change nothing is an error, and the table
        // keeps its single row.
        QVERIFY_THROWS_EXCEPTION(
            DatabaseError,
            RowWriteBack::update(m_db, QStringLiteral("t"), QStringLiteral("iid"), qint64(99),
                                 {QStringLiteral("a")}, {QStringLiteral("x")}));
        QCOMPARE(count(), 1);
    }

    // The new row comes back with its counter and defaults; a text column without a default
    // is '' and never NULL.
    void insertReadsTheNewRowBack()
    {
        const TableInfo table = SchemaCatalogue::table(m_db, QStringLiteral("t"));
        const QVariantList back = RowWriteBack::insert(
            m_db, table, {QStringLiteral("n")}, {qint64(5)},
            {QStringLiteral("iid"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("n")});
        // The new iid is 2, one past the fixture's row. Column a has no default yet reads back as
        // '', b takes its default 'x', and n holds the given 5.
        QCOMPARE(back, (QVariantList{qint64(2), QString(""), QStringLiteral("x"), qint64(5)}));
        Query nulls(m_db);
        nulls.setSql(QStringLiteral("select count(*) from t where a is null"));
        nulls.exec();
        QVERIFY(nulls.next());
        QCOMPARE(nulls.value(0).toInt(), 0);

        // With no values given at all, a row still goes in, and n reads back as its default 7.
        const QVariantList empty =
            RowWriteBack::insert(m_db, table, {}, {}, {QStringLiteral("iid"), QStringLiteral("n")});
        QCOMPARE(empty, (QVariantList{qint64(3), qint64(7)}));
    }

    // A refused insert leaves no row behind.
    void failedInsertLeavesNoRow()
    {
        const TableInfo table = SchemaCatalogue::table(m_db, QStringLiteral("t"));
        // A value of 500 breaks the check n < 100.
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 RowWriteBack::insert(m_db, table, {QStringLiteral("n")},
                                                      {qint64(500)}, {QStringLiteral("iid")}));
        QCOMPARE(count(), 1);
    }

    void removeDeletesByIid()
    {
        // The fixture's single row has iid 1, so removing it empties the table.
        RowWriteBack::remove(m_db, QStringLiteral("t"), QStringLiteral("iid"), qint64(1));
        QCOMPARE(count(), 0);
        // Gone already: no failure.
        RowWriteBack::remove(m_db, QStringLiteral("t"), QStringLiteral("iid"), qint64(1));
    }
};

QTEST_GUILESS_MAIN(TestRowWriteBack)
#include "test_rowwriteback.moc"
