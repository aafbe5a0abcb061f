/*
 * Tests Query and SqlStatement against a database file written fresh for each test from the
 * order-table fixture. The tests cover binding values of each kind, reading rows back by index and
 * by name, row counts and insert ids, and the DatabaseError that each parameter mistake raises.
 * init removes the previous test's file, writes a new one and opens the connection on it, and
 * cleanup closes that connection. The count helper runs a query that returns a single value, with
 * named bindings, and gives back the first column of its first row.
 */
#include <QTest>

#include "databaseerror.h"
#include "fixture.h"
#include "query.h"
#include "sqlstatement.h"
#include "sqlvalue.h"

class TestQuery : public QObject {
    Q_OBJECT

private:
    // One temporary directory serves every test of the object; init removes the previous file by
    // name before writing a new one there.
    QTemporaryDir m_dir;
    Connection m_db;

    // Each binding is keyed by parameter name. The result is -1 when the query gives no row, so a
    // comparison against any real count then fails.
    qint64 count(const QString &sql, const QVariantMap &bindings = {})
    {
        Query q(m_db);
        q.setSql(sql);
        for (auto it = bindings.begin(); it != bindings.end(); ++it)
            q.bind(it.key(), it.value());
        q.exec();
        if (!q.next())
            return -1;
        return q.value(0).toLongLong();
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("query.mdb"));
        // The previous test's file is removed so that each test sees only the rows the fixture
        // writes.
        QFile::remove(path);
        writeDatabaseFile(path, orderTable());
        m_db = Connection::open(path);
    }
    void cleanup() { m_db.close(); }

    // A day written once as a date and once as a date-time is one value: equal, one group,
    // and inside a range that ends on that day.
    void oneDayBoundTwoWaysIsOneValue()
    {
        const QDate day(2011, 5, 28);
        Query insert(m_db);
        insert.add(QStringLiteral("insert into tb_ddb (tbyhm, sjcjrq) values (:tbyhm, :rq)"));
        insert.bindText(QStringLiteral("tbyhm"), QStringLiteral("buyer"));
        insert.bindDate(QStringLiteral("rq"), day);
        insert.exec();
        insert.bindDateTime(QStringLiteral("rq"), QDateTime(day, QTime(0, 0)));
        insert.exec();
        // Even a QDate bound directly lands in the stored form.
        insert.bind(QStringLiteral("rq"), QVariant(day));
        insert.exec();

        // Three rows came in by three routes (bindDate, bindDateTime and a plain QDate variant),
        // and a single distinct value shows that all three stored the same text.
        QCOMPARE(count(QStringLiteral("select count(distinct sjcjrq) from tb_ddb")), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from (select tbyhm, sjcjrq from tb_ddb "
                                      "group by tbyhm, sjcjrq)")),
                 1);
        // Bound as midnight of that day, the key matches all three rows.
        QCOMPARE(count(QStringLiteral("select count(*) from tb_ddb where sjcjrq = :rq"),
                       {{QStringLiteral("rq"), SqlValue::dateTime(QDateTime(day, QTime(0, 0)))}}),
                 3);
        // The range runs from the day before to the day itself. Because a date is stored as that
        // day's midnight, it equals the upper bound, so all three rows fall inside.
        QCOMPARE(count(QStringLiteral("select count(*) from tb_ddb where sjcjrq >= :rq1 and "
                                      "sjcjrq <= :rq2"),
                       {{QStringLiteral("rq1"), SqlValue::date(day.addDays(-1))},
                        {QStringLiteral("rq2"), SqlValue::date(day)}}),
                 3);
    }

    // A null QString goes in as '' whether it comes through bindText or through a plain QVariant
    // bind. The first count finds the row; the second count finds no NULL in either column.
    void emptyTextIsStoredAsEmpty()
    {
        Query insert(m_db);
        insert.add(QStringLiteral("insert into tb_ddb (ddh, bz) values (:ddh, :bz)"));
        insert.bindText(QStringLiteral("ddh"), QString());
        insert.bind(QStringLiteral("bz"), QVariant(QString()));
        insert.exec();
        QCOMPARE(count(QStringLiteral("select count(*) from tb_ddb where ddh = '' and bz = ''")),
                 1);
        QCOMPARE(
            count(QStringLiteral("select count(*) from tb_ddb where ddh is null or bz is null")),
            0);
    }

    void likePatternMatchesLiterally()
    {
        Query insert(m_db);
        insert.add(QStringLiteral("insert into tb_ddb (tbyhm) values (:tbyhm)"));
        for (const QString &name : {QStringLiteral("O'Brien_%x"), QStringLiteral("O'BrienA1x"),
                                    QStringLiteral("O'Brien_zx"), QStringLiteral("o'brien_%")}) {
            insert.bindText(QStringLiteral("tbyhm"), name);
            insert.exec();
        }
        // escapeLike turns the name's own _ and % into literal characters, so only the appended %
        // is a wildcard. O'BrienA1x (which a bare _ would let match) and O'Brien_zx (which a bare
        // % would let match) are left out. o'brien_% is found because SQLite's LIKE ignores ASCII
        // case.
        const QString pattern =
            SqlValue::escapeLike(QStringLiteral("O'Brien_%")) + QLatin1Char('%');
        Query q(m_db);
        // The SQL escape clause names the backslash that escapeLike puts before each wildcard; in
        // the C++ literal, '\\' is a single backslash.
        q.add(QStringLiteral("select tbyhm from tb_ddb where tbyhm like :p escape '\\'"));
        // A second add continues the same statement. Ordering by iid makes the expected list
        // independent of scan order.
        q.add(QStringLiteral("order by iid"));
        q.bindText(QStringLiteral("p"), pattern);
        q.exec();
        QStringList found;
        while (q.next())
            found << q.value(QStringLiteral("tbyhm")).toString();
        QCOMPARE(found, (QStringList{QStringLiteral("O'Brien_%x"), QStringLiteral("o'brien_%")}));
    }

    // Each row holds a statement, the names bound to 'x' before exec, and a piece of text that the
    // error message must contain.
    void parameterMistakesAreErrors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("bound");
        QTest::addColumn<QString>("message");
        QTest::newRow("unbound")
            << "select count(*) from tb_ddb where ddh = :ddh and tbyhm = :tbyhm"
            << QStringList{"ddh"} << "\":tbyhm\" has no value";
        QTest::newRow("extra") << "select count(*) from tb_ddb where ddh = :ddh"
                               << QStringList{"ddh", "hbxh"} << "no parameter \":hbxh\"";
        // ':ddh' in quotes is a string literal and not a parameter, so binding ddh names a
        // parameter the statement lacks.
        QTest::newRow("name inside a literal") << "select count(*) from tb_ddb where ddh = ':ddh'"
                                               << QStringList{"ddh"} << "no parameter \":ddh\"";
        QTest::newRow("positional")
            << "select count(*) from tb_ddb where ddh = ?" << QStringList{} << "must be named";
        QTest::newRow("two statements")
            << "delete from tb_ddb; delete from tb_ddb" << QStringList{} << "one statement";
    }
    // Every mistake must surface from exec as a DatabaseError. Its statement() must be the SQL
    // exactly as set, and its what() text must include that SQL.
    void parameterMistakesAreErrors()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, bound);
        QFETCH(QString, message);
        Query q(m_db);
        q.setSql(sql);
        for (const QString &name : bound)
            q.bindText(name, QStringLiteral("x"));
        try {
            q.exec();
            QFAIL("no error");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            QCOMPARE(e.statement(), sql);
            QVERIFY(QString::fromUtf8(e.what()).contains(sql));
        }
    }

    // placeholders() lists each name once, in order of first use, and treats a name in another
    // case as a repeat (:RQ2 repeats :rq2). It skips quoted strings, double-quoted and bracketed
    // identifiers, and both kinds of comment.
    void placeholders_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("in order of first use")
            << "select * from t where a = :rq2 and b = :rq1 or c = :RQ2"
            << QStringList{"rq2", "rq1"};
        QTest::newRow("literals and comments")
            << "select ':a', \":b\", [c:d] from t -- :e\nwhere x = :f /* :g */" << QStringList{"f"};
        QTest::newRow("doubled quote stays in literal")
            << "select 'it''s :a' from t where y = :b" << QStringList{"b"};
        // A double colon names no parameter.
        QTest::newRow("double colon") << "select a::text, :b from t" << QStringList{"b"};
        QTest::newRow("chinese name") << "select * from t where a = :日期" << QStringList{"日期"};
    }
    void placeholders()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, names);
        Query q(m_db);
        q.setSql(sql);
        QCOMPARE(q.placeholders(), names);
    }

    // :Name and :name are one parameter. The key given to bind may carry the leading colon and use
    // any case, and a single bind fills both columns.
    void repeatedAndDifferentlyCasedNames()
    {
        Query insert(m_db);
        insert.add(QStringLiteral("insert into tb_ddb (ddh, tbyhm) values (:Name, :name)"));
        insert.bindText(QStringLiteral(":NAME"), QStringLiteral("A1"));
        insert.exec();
        QCOMPARE(insert.rowsAffected(), 1);
        QCOMPARE(
            count(QStringLiteral("select count(*) from tb_ddb where ddh = 'A1' and tbyhm = 'A1'")),
            1);
    }

    void resultsAndCounts()
    {
        Query insert(m_db);
        insert.add(QStringLiteral("insert into tb_ddb (ddh, xsdj) values (:ddh, :xsdj)"));
        insert.bindText(QStringLiteral("ddh"), QStringLiteral("1"));
        // 0.1 + 0.2 is not exactly 0.3 as a double. bindCurrency stores it rounded, so the sum
        // over the two rows below compares equal to 0.6.
        insert.bindCurrency(QStringLiteral("xsdj"), 0.1 + 0.2);
        insert.exec();
        const qint64 first = insert.lastInsertId().toLongLong();
        insert.bindText(QStringLiteral("ddh"), QStringLiteral("2"));
        insert.exec();
        // The ids come from the table's counter, so the second insert's id is one past the
        // first's.
        QCOMPARE(insert.lastInsertId().toLongLong(), first + 1);

        Query update(m_db);
        // Neither insert set hbxh, so both rows hold 0 from the table's default. The first run
        // changes both rows and the second run finds none left.
        update.add(QStringLiteral("update tb_ddb set hbxh = :hbxh where hbxh = 0"));
        update.bindInteger(QStringLiteral("hbxh"), 7);
        update.exec();
        QCOMPARE(update.rowsAffected(), 2);
        // An update reports no insert id at all rather than the id of an earlier insert.
        QVERIFY(update.lastInsertId().isNull());
        update.exec();
        QCOMPARE(update.rowsAffected(), 0);

        Query q(m_db);
        q.add(QStringLiteral("select count(*) as expr1001, sum(xsdj) as total from tb_ddb"));
        q.exec();
        // A select has no affected-row count and reports -1.
        QCOMPARE(q.rowsAffected(), -1);
        QVERIFY(q.next());
        // Column names are matched regardless of case, so the alias expr1001 is found as EXPR1001.
        QCOMPARE(q.value(QStringLiteral("EXPR1001")).toInt(), 2);
        QCOMPARE(q.value(QStringLiteral("total")).toDouble(), 0.6);
        QVERIFY(!q.next());
        // Asking for a column the result lacks throws instead of giving a null value.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.value(QStringLiteral("missing")));
    }

    // The rows are read at once, so nothing stays open on the connection: a VACUUM works while
    // the query object still holds its rows.
    void noStatementLeftOpen()
    {
        Query insert(m_db);
        insert.add(QStringLiteral("insert into tb_ddb (ddh) values ('a'), ('b')"));
        insert.exec();
        Query q(m_db);
        q.add(QStringLiteral("select ddh from tb_ddb"));
        q.exec();
        QVERIFY(q.next());
        Query vacuum(m_db);
        vacuum.add(QStringLiteral("vacuum into :file"));
        vacuum.bindText(QStringLiteral("file"), m_dir.filePath(QStringLiteral("copy.mdb")));
        vacuum.exec();
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("copy.mdb"))));
        // The second row still comes from q's own rows after the vacuum; the connection held no
        // cursor for it.
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("b"));
    }

    // A statement prepared once and run for many rows: each run binds its own values, in any
    // order, and one placeholder left without a new value stops the run instead of reusing
    // the value of the run before.
    void reusedStatementTakesFreshValuesEachRun()
    {
        // Reused makes one prepared statement serve many runs, each begun with reset. :ddh appears
        // twice and :TBYHM is in upper case, so three binds fill the four places.
        SqlStatement insert(m_db,
                            QStringLiteral("insert into tb_ddb (ddh, tbyhm, xsdj, bz) "
                                           "values (:ddh, :TBYHM, :xsdj, :ddh)"),
                            SqlStatement::Use::Reused);
        // Steps until the statement reports no further row; an insert gives none, so each call
        // runs the insert once.
        const auto run = [&insert] {
            while (insert.step()) {
            }
        };
        insert.reset();
        insert.bind(QStringLiteral("ddh"), SqlValue::text(QStringLiteral("1")));
        insert.bind(QStringLiteral(":tbyhm"), SqlValue::text(QStringLiteral("first")));
        insert.bind(QStringLiteral("xsdj"), SqlValue::currency(1.5));
        run();
        // Bound out of placeholder order this time.
        insert.reset();
        insert.bind(QStringLiteral("xsdj"), SqlValue::currency(2.5));
        insert.bind(QStringLiteral("tbyhm"), SqlValue::text(QString()));
        insert.bind(QStringLiteral("DDH"), SqlValue::text(QStringLiteral("2")));
        run();
        // bz takes :ddh's value, so both rows have ddh equal to bz.
        QCOMPARE(count(QStringLiteral("select count(*) from tb_ddb where ddh = bz")), 2);
        QCOMPARE(count(QStringLiteral("select count(*) from tb_ddb where ddh = '2' and "
                                      "tbyhm = '' and xsdj = 2.5")),
                 1);

        // tbyhm is left unbound on this run. The error names it as the SQL spells it, :TBYHM,
        // instead of reusing "first" or '' from an earlier run.
        insert.reset();
        insert.bind(QStringLiteral("ddh"), SqlValue::text(QStringLiteral("3")));
        insert.bind(QStringLiteral("xsdj"), SqlValue::currency(3));
        try {
            insert.step();
            QFAIL("ran with a value of the run before");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().contains(QLatin1String("\":TBYHM\" has no value")),
                     qPrintable(e.message()));
        }
        // A name the statement does not have throws as soon as it is bound, not only when the
        // statement is stepped.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, insert.bind(QStringLiteral("hbxh"), 1));
        // The refused run wrote nothing, so there are still two rows.
        QCOMPARE(count(QStringLiteral("select count(*) from tb_ddb")), 2);

        // bindAll on the same statement starts a run of its own.
        insert.bindAll({{QStringLiteral("ddh"), SqlValue::text(QStringLiteral("4"))},
                        {QStringLiteral("tbyhm"), SqlValue::text(QStringLiteral("x"))},
                        {QStringLiteral("xsdj"), SqlValue::currency(4)}});
        run();
        QCOMPARE(count(QStringLiteral("select count(*) from tb_ddb where bz = '4'")), 1);
    }

    // Texts arrive whole, as QString writes them in UTF-8, and an empty one is '' rather than
    // NULL.
    void textsOfAnyLengthAreBoundWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("chinese") << QStringLiteral("浙江省 杭州市 西湖区 文三路12号");
        // 1001 characters in all, enough to show that a long text is not cut short.
        QTest::newRow("long") << QString(1000, QChar(0x4E2D)) + QStringLiteral("x");
        // A lone surrogate has no UTF-8 form, so the expected value is whatever QString's own
        // UTF-8 round trip makes of it, not the input.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("a");
    }
    void textsOfAnyLengthAreBoundWhole()
    {
        QFETCH(QString, text);
        // Without a Use argument, the statement is made for a single run.
        SqlStatement insert(m_db, QStringLiteral("insert into tb_ddb (bz) values (:bz)"));
        insert.reset();
        insert.bind(QStringLiteral("bz"), SqlValue::text(text));
        insert.step();
        SqlStatement read(m_db, QStringLiteral("select bz, typeof(bz) from tb_ddb"));
        QVERIFY(read.step());
        // typeof shows that even the empty case was stored as text and not as NULL.
        QCOMPARE(read.columnValue(1).toString(), QStringLiteral("text"));
        QCOMPARE(read.columnValue(0).toString(), QString::fromUtf8(text.toUtf8()));
    }
};

QTEST_GUILESS_MAIN(TestQuery)
#include "test_query.moc"
