#include <QTest>

#include "dataset.h"
#include "fixture.h"
#include "pagedrowreader.h"
#include "query.h"

using SortFields = QList<QPair<QString, Qt::SortOrder>>;

// Reading a paged data set's rows again on another connection gives what the data set gives.
class TestPagedRowReader : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    Connection m_db;

    void execute(const QString &sql)
    {
        Query q(m_db);
        q.setSql(sql);
        q.exec();
    }

    // Every row of the reader, every field.
    static QList<QVariantList> readAll(PagedRowReader &reader)
    {
        QList<QVariantList> rows;
        while (reader.next()) {
            QVariantList row;
            for (int field = 0; field < int(reader.snapshot().columns.size()); ++field)
                row.append(reader.value(field));
            rows.append(row);
        }
        return rows;
    }

    static QList<QVariantList> shown(const DataSet &set)
    {
        QList<QVariantList> rows;
        for (int row = 0; row < set.rowCount(); ++row) {
            QVariantList values;
            for (int field = 0; field < set.fieldCount(); ++field)
                values.append(set.value(row, field));
            rows.append(values);
        }
        return rows;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("orders.mdb"));
        QFile::remove(path);
        // Several pages of rows with a Chinese text, amounts, whole and fractional numbers and
        // dates, NULLs among them.
        writeDatabaseFile(
            path,
            orderTable() +
                QStringList{QStringLiteral(
                    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 950)"
                    " insert into tb_ddb (ddh, sfxz, tbyhm, xsdj, gmsl, sjcjrq, sffk, bz, hbxh)"
                    " select 'R' || i, i % 2, substr('张李王赵abcABD', 1 + i % 9, 1) || (i % 37),"
                    " case when i % 13 = 0 then null else i % 97 * 0.25 end, i % 5 + 0.5,"
                    " case when i % 11 = 0 then null when i % 2 = 0 then '2012-03-04 00:00:00'"
                    " else '2012-03-04 10:20:30' end, case when i % 3 = 0 then '是' else '否' end,"
                    " case when i % 7 = 0 then null else 'x' || i end, i % 11 from n")});
        m_db = Connection::open(path);
    }
    void cleanup() { m_db.close(); }

    // Sorted and filtered, over several pages and a part page, and for a statement that
    // computes a field and binds a value, which is read narrowed by the keys.
    void readsWhatTheDataSetShows_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("computed");
        QTest::newRow("table rows") << "select * from tb_ddb order by hbxh, iid" << false;
        QTest::newRow("computed field")
            << "select iid, ddh, tbyhm, xsdj * gmsl as je, sjcjrq from tb_ddb"
               " where hbxh >= :least order by iid"
            << true;
    }
    void readsWhatTheDataSetShows()
    {
        QFETCH(QString, sql);
        QFETCH(bool, computed);
        DataSet set;
        set.setDatabase(m_db);
        set.setPagedRows(true);
        set.setSql(sql);
        if (computed)
            set.setParam(QStringLiteral("least"), 2);
        set.open();
        QVERIFY(set.isPaged());
        set.sortBy(SortFields{{"tbyhm", Qt::DescendingOrder}, {"ddh", Qt::AscendingOrder}});
        set.setSqlFilter(QStringLiteral("sjcjrq is not null and ddh <> :skip"),
                         {{QStringLiteral("skip"), QStringLiteral("R4")}});
        QVERIFY(set.rowCount() > 600);
        QVERIFY(set.rowCount() % 200 != 0);

        PagedRowsSnapshot snapshot;
        QVERIFY(set.pagedSnapshot(&snapshot));
        PagedRowReader reader(std::move(snapshot));
        const QList<QVariantList> read = readAll(reader);
        const QList<QVariantList> expected = shown(set);
        QCOMPARE(read.size(), expected.size());
        for (int row = 0; row < read.size(); ++row) {
            for (int field = 0; field < set.fieldCount(); ++field) {
                const QVariant &got = read.at(row).at(field);
                const QVariant &want = expected.at(row).at(field);
                QVERIFY2(
                    got == want && got.metaType() == want.metaType(),
                    qPrintable(QStringLiteral("row %1 field %2: %3 for %4")
                                   .arg(row)
                                   .arg(set.fieldName(field), got.toString(), want.toString())));
            }
        }
        QVERIFY(!reader.next());

        // A reader of a few fields gives those alike and nothing for the others.
        QVERIFY(set.pagedSnapshot(&snapshot));
        PagedRowReader few(std::move(snapshot));
        const int buyer = set.fieldIndex(QStringLiteral("tbyhm"));
        const int date = set.fieldIndex(QStringLiteral("sjcjrq"));
        few.readOnly({date, buyer});
        int row = 0;
        while (few.next()) {
            QCOMPARE(few.value(buyer), expected.at(row).at(buyer));
            QCOMPARE(few.value(date), expected.at(row).at(date));
            QVERIFY(few.value(set.fieldIndex(QStringLiteral("ddh"))).isNull());
            ++row;
        }
        QCOMPARE(row, expected.size());
    }

    // The reader sees the file as it was when it was made: writes afterwards, by the data
    // set's own connection, neither change nor drop its rows. A row deleted before it was made
    // is passed over.
    void readsTheFileAsItWasWhenMade()
    {
        DataSet set;
        set.setDatabase(m_db);
        set.setPagedRows(true);
        set.setSql(QStringLiteral("select * from tb_ddb order by iid"));
        set.open();
        set.fetchAll(); // a snapshot names every row: its caller reads them all first
        const QList<QVariantList> before = shown(set);
        execute(QStringLiteral("delete from tb_ddb where ddh = 'R2'"));

        PagedRowsSnapshot snapshot;
        QVERIFY(set.pagedSnapshot(&snapshot));
        QCOMPARE(int(snapshot.keys.size()), 950);
        PagedRowReader reader(std::move(snapshot));
        execute(QStringLiteral("update tb_ddb set tbyhm = '改过' where ddh in ('R1', 'R900')"));
        execute(QStringLiteral("delete from tb_ddb where ddh in ('R3', 'R901')"));
        execute(QStringLiteral("insert into tb_ddb (ddh) values ('new')"));

        QList<QVariantList> expected = before;
        expected.removeAt(1); // R2
        QCOMPARE(readAll(reader), expected);
    }

    // No snapshot while a row is edited or appended, or while the connection holds changes
    // another connection would not see; none of rows held in memory.
    void noSnapshotOfUnsavedRows()
    {
        DataSet set;
        set.setDatabase(m_db);
        set.setSql(QStringLiteral("select * from tb_ddb order by iid"));
        set.open();
        PagedRowsSnapshot snapshot;
        QVERIFY(!set.pagedSnapshot(&snapshot));

        set.setPagedRows(true);
        set.close();
        set.open();
        QVERIFY(!set.pagedSnapshot(&snapshot) || !set.rowsPending()); // not while rows are pending
        set.fetchAll();
        QVERIFY(set.pagedSnapshot(&snapshot));
        set.edit();
        set.setField(QStringLiteral("tbyhm"), QStringLiteral("改"));
        QVERIFY(!set.pagedSnapshot(&snapshot));
        set.post();
        QVERIFY(set.pagedSnapshot(&snapshot));
        set.append();
        QVERIFY(!set.pagedSnapshot(&snapshot));
        set.cancel();
        QVERIFY(set.pagedSnapshot(&snapshot));
        execute(QStringLiteral("begin"));
        QVERIFY(!set.pagedSnapshot(&snapshot));
        execute(QStringLiteral("rollback"));
        QVERIFY(set.pagedSnapshot(&snapshot));
    }
};

QTEST_GUILESS_MAIN(TestPagedRowReader)
#include "test_pagedrowreader.moc"
