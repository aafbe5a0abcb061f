#include <QTest>

#include "fixture.h"
#include "platform/data/databaseerror.h"
#include "platform/data/query.h"

class TestQuery : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QSqlDatabase m_db;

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
        QFile::remove(path);
        writeDatabaseFile(path, orderTable());
        m_db = Database::open(path, QStringLiteral("query"));
    }
    void cleanup()
    {
        m_db = QSqlDatabase();
        Database::close(QStringLiteral("query"));
    }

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

        QCOMPARE(count(QStringLiteral("select count(distinct sjcjrq) from tb_ddb")), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from (select tbyhm, sjcjrq from tb_ddb "
                                      "group by tbyhm, sjcjrq)")),
                 1);
        QCOMPARE(count(QStringLiteral("select count(*) from tb_ddb where sjcjrq = :rq"),
                       {{QStringLiteral("rq"), SqlValue::dateTime(QDateTime(day, QTime(0, 0)))}}),
                 3);
        QCOMPARE(count(QStringLiteral("select count(*) from tb_ddb where sjcjrq >= :rq1 and "
                                      "sjcjrq <= :rq2"),
                       {{QStringLiteral("rq1"), SqlValue::date(day.addDays(-1))},
                        {QStringLiteral("rq2"), SqlValue::date(day)}}),
                 3);
    }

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
        const QString pattern =
            SqlValue::escapeLike(QStringLiteral("O'Brien_%")) + QLatin1Char('%');
        Query q(m_db);
        q.add(QStringLiteral("select tbyhm from tb_ddb where tbyhm like :p escape '\\'"));
        q.add(QStringLiteral("order by iid"));
        q.bindText(QStringLiteral("p"), pattern);
        q.exec();
        QStringList found;
        while (q.next())
            found << q.value(QStringLiteral("tbyhm")).toString();
        QCOMPARE(found, (QStringList{QStringLiteral("O'Brien_%x"), QStringLiteral("o'brien_%")}));
    }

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
        QTest::newRow("name inside a literal") << "select count(*) from tb_ddb where ddh = ':ddh'"
                                               << QStringList{"ddh"} << "no parameter \":ddh\"";
        QTest::newRow("positional")
            << "select count(*) from tb_ddb where ddh = ?" << QStringList{} << "must be named";
        QTest::newRow("two statements")
            << "delete from tb_ddb; delete from tb_ddb" << QStringList{} << "one statement";
    }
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
        insert.bindCurrency(QStringLiteral("xsdj"), 0.1 + 0.2);
        insert.exec();
        const qint64 first = insert.lastInsertId().toLongLong();
        insert.bindText(QStringLiteral("ddh"), QStringLiteral("2"));
        insert.exec();
        QCOMPARE(insert.lastInsertId().toLongLong(), first + 1);

        Query update(m_db);
        update.add(QStringLiteral("update tb_ddb set hbxh = :hbxh where hbxh = 0"));
        update.bindInteger(QStringLiteral("hbxh"), 7);
        update.exec();
        QCOMPARE(update.rowsAffected(), 2);
        QVERIFY(update.lastInsertId().isNull());
        update.exec();
        QCOMPARE(update.rowsAffected(), 0);

        Query q(m_db);
        q.add(QStringLiteral("select count(*) as expr1001, sum(xsdj) as total from tb_ddb"));
        q.exec();
        QCOMPARE(q.rowsAffected(), -1);
        QVERIFY(q.next());
        QCOMPARE(q.value(QStringLiteral("EXPR1001")).toInt(), 2);
        QCOMPARE(q.value(QStringLiteral("total")).toDouble(), 0.6);
        QVERIFY(!q.next());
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
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("b"));
    }
};

QTEST_GUILESS_MAIN(TestQuery)
#include "test_query.moc"
