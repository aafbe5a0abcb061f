/*
 * Checks the schema that createOrderDatabase builds, read through RawSql over a plain Connection
 * rather than through the data module. initTestCase fixes Clock, creates the database once and
 * opens it. init begins a transaction and cleanup rolls it back, so every case starts from the
 * seeded rows alone. The cases cover columns the program's statements name, the Schema header
 * lists, the kinds read from declared types, twin tables that copy rows by position, defaults and
 * refused rows, case-insensitive text, seed rows, import and barcode copies, and ids that are
 * never reused.
 */
#include <algorithm>

#include <QDate>
#include <QTest>

#include "clock.h"
#include "connection.h"
#include "orderdatabase.h"
#include "rawsql.h"
#include "schema.h"
#include "sqlvalue.h"
#include "testfolders.h"

Q_DECLARE_METATYPE(FieldKind)

namespace {

const QDate madeOn(2026, 12, 15);

struct Column {
    QString name;
    QString type;
    bool notNull;
    QVariant defaultValue;
    bool primaryKey;
    bool operator==(const Column &) const = default;
};

} // namespace

// The schema that the build ships, read through a plain connection.
class TestSchema : public QObject {
    Q_OBJECT

private:
    TestFolders m_folders;
    Connection m_db;

    // Reads the columns of a table in declaration order (order by cid). An unknown table or a
    // failed query gives an empty list, which callers treat as a failure.
    QList<Column> columns(const QString &table)
    {
        const RawSql::Result q =
            RawSql::run(m_db,
                        QStringLiteral("select name, type, \"notnull\", dflt_value, pk "
                                       "from pragma_table_info(:t) order by cid"),
                        QVariantMap{{QStringLiteral("t"), table}});
        if (!q.ok)
            qWarning() << q.error;
        QList<Column> result;
        for (const QVariantList &row : q.rows)
            result.append({row.value(0).toString(), row.value(1).toString(), row.value(2).toBool(),
                           row.value(3), row.value(4).toBool()});
        return result;
    }

    // Returns only the first column of each row, e.g. one element for a count(*). On error it
    // warns with the statement and returns an empty list, which no expected list matches.
    QVariantList values(const QString &sql, const QVariantMap &bindings = {})
    {
        const RawSql::Result q = RawSql::run(m_db, sql, bindings);
        if (!q.ok)
            qWarning() << sql << q.error;
        QVariantList result;
        for (const QVariantList &row : q.rows)
            result.append(row.value(0));
        return result;
    }

    // Only success is reported; the error text is dropped, so refusedRows cannot tell which
    // constraint refused a row.
    bool run(const QString &sql, const QVariantMap &bindings = {})
    {
        return RawSql::run(m_db, sql, bindings).ok;
    }

    // The first row of a statement by column name; empty without a row.
    QVariantMap firstRow(const QString &sql)
    {
        const RawSql::Result q = RawSql::run(m_db, sql);
        QVariantMap row;
        if (q.ok && !q.rows.isEmpty()) {
            for (qsizetype c = 0; c < q.columns.size(); ++c)
                row.insert(q.columns.at(c), q.rows.first().at(c));
        }
        return row;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The clock is fixed before the database is created, because seedRows expects the seeded
        // day in tb_rqb to equal madeOn.
        Clock::setFixed(QDateTime(madeOn, QTime(9, 30)));
        const QString path = orderDatabasePath(m_folders.home());
        createOrderDatabase(path);
        m_db = Connection::openOrCreate(path);
    }

    void init()
    {
        // Each case starts from the seeded database.
        QVERIFY(RawSql::run(m_db, QStringLiteral("begin")).ok);
    }

    // The rollback undoes whatever the case inserted, even when the case failed midway.
    void cleanup() { QVERIFY(RawSql::run(m_db, QStringLiteral("rollback")).ok); }

    void cleanupTestCase()
    {
        m_db.close();
        // An empty QDateTime clears the fixed time, so later code sees the real clock.
        Clock::setFixed({});
    }

    // The columns that the program's statements read and write, per table.
    void statementColumnsExist_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("names");
        // Capture insert, then the columns only updates and selects name.
        QTest::newRow("tb_ddb capture")
            << "tb_ddb"
            << "ddh,sfxz,qzbz,tbyhm,dysj,kdmc,sfrdz,sfsf,sfrxm,bz,mfbz,ys,cm,cpmc,cpxhgg,sfth,tcmc,"
               "sjh,dhhm,xsdj,ddzt,gmsl,hjje,cjrq,kdps,kdfy,zzk,kddh,sjcjrq,sfdy,mcdp,sffk,sffh,"
               "sfthth,sfhf,ssfl,sfck,cppy,sfsq,sfdq,kdcbfy,ywy,mjfkfs,cpcbj,yzbm,qtsm,dcjrq,mjxz,"
               "hh,zrealje,sfgb";
        QTest::newRow("tb_ddb updates") << "tb_ddb"
                                        << "iid,hbxh,ddysj,dysj,sfdy,kddh,kdmc";
        QTest::newRow("tb_ddexcelb import")
            << "tb_ddexcelb"
            << "ddh,tbyhm,kdfy,hjje,zrealje,ddzt,bz,sfrxm,mjxz,dhhm,sjh,cjrq,cpmc,kddh,kdmc,mfbz,"
               "mcdp,sjcjrq,dcjrq,gmsl,xsdj,sfrdz,sfsf,sfsq,sfdq,yzbm,sffk,sffh,sfthth,sfhf,sfdy,"
               "sfgb,sfxz,iid";
        QTest::newRow("tb_ddbq") << "tb_ddbq"
                                 << "iid,hbxh,cpmc,cpxhgg,ddzt";
        QTest::newRow("tb_lsddb") << "tb_lsddb"
                                  << "iid,ddh";
        QTest::newRow("tb_rzb") << "tb_rzb"
                                << "iid,ddh,cpmc,cpxhgg,cjrq,sjcjrq,bz";
        QTest::newRow("tb_qsxhb") << "tb_qsxhb"
                                  << "qsxh";
        QTest::newRow("tb_fhrxxb")
            << "tb_fhrxxb"
            << "iid,jjr,jjrdz,dh,jbr,sjhm,yzbm,dwmc,csmc,strwz,tbyhm,bzsm,brqm,fhrsq,mm";
        QTest::newRow("tb_cpmcb") << "tb_cpmcb"
                                  << "iid,cpmc,xhgg,fl";
        QTest::newRow("szb") << "szb"
                             << "mm";
        QTest::newRow("tb_rqb") << "tb_rqb"
                                << "rq";
        QTest::newRow("tb_kdmcb") << "tb_kdmcb"
                                  << "iid,kdmc";
        QTest::newRow("tb_ddztb") << "tb_ddztb"
                                  << "ddzt";
        QTest::newRow("tb_fhtjb") << "tb_fhtjb"
                                  << "cpmc,cpxhgg,ys,cm,gmsl,hjje,zzk,kdfy,bz";
        QTest::newRow("tb_hb2") << "tb_hb2"
                                << "iid,hbxh";
        QTest::newRow("tb_hbxz2") << "tb_hbxz2"
                                  << "iid,hbxh,sfrdz,tbyhm,sfsf,sfsq,sfdq,bz";
        QTest::newRow("tb_fhzb")
            << "tb_fhzb"
            << "iid,tbyhm,sjcjrq,kddh,kdmc,sfrdz,sfsf,sfsq,sfdq,sfrxm,sjh,dhhm,hbxh,fhrxm,fhrdz,"
               "fhrsjhm,fhrdhhm,fhrq,fhrdw,ddh,fhjbr,fhnr,fhrsq,brqm,yzbm,fhryzbm,kdfy,cmyshh,zsl";
        QTest::newRow("tb_khb")
            << "tb_khb"
            << "tbyhm,rq,khsjh,khdhhm,fhrq,jfjbr,jfdwmc,f1,j1,y1,s1,b1,q1,w1,sw1,zbz,sfrxm,hbxh,"
               "jfdhhm,mcdp,sfrdz,ts,strwz,jfsjh";
        QTest::newRow("tb_mxb")
            << "tb_mxb"
            << "cpmc,ys,cm,gmsl,xsdj,hjje,bz,tbyhm,rq,f1,j1,y1,s1,b1,q1,w1,sw1,zzk,kdfy,hh,xh,tcmc,"
               "ddh,mfbz";
        QTest::newRow("tb_hbxhb") << "tb_hbxhb"
                                  << "iid,hbxh";
        QTest::newRow("tb_kddhb") << "tb_kddhb"
                                  << "iid,kddh";
        QTest::newRow("tb_kdpmb") << "tb_kdpmb"
                                  << "kdmc,ibuttonxz,ibuttonqr";
        QTest::newRow("tb_hdb") << "tb_hdb"
                                << "iid,hbxh,cpmc,cpxhgg,oldiid";
    }

    // Each expected list is split on commas with no trimming, so a space after a comma would make
    // that name fail to match.
    void statementColumnsExist()
    {
        QFETCH(QString, table);
        QFETCH(QString, names);
        QStringList present;
        for (const Column &c : columns(table))
            present.append(c.name);
        // An empty column list means the table itself is missing; the table name is the failure
        // message.
        QVERIFY2(!present.isEmpty(), qPrintable(table));
        for (const QString &name : names.split(QLatin1Char(',')))
            QVERIFY2(present.contains(name), qPrintable(table + QLatin1Char('.') + name));
    }

    // The header's lists are what the database holds, in order, for every table.
    void headerMatchesDatabase()
    {
        for (const Schema::Table &table : Schema::tables) {
            QStringList present;
            for (const Column &c : columns(QString::fromLatin1(table.name)))
                present.append(c.name);
            // Column names must match in order as well as in content, since the header lists are
            // compared whole.
            QCOMPARE(present, Schema::columnNames(QString::fromLatin1(table.name)));
        }
        // Internal sqlite_ tables such as sqlite_sequence are left out, so the count fails when
        // the database and Schema::tables disagree on the number of tables.
        QCOMPARE(values(QStringLiteral("select count(*) from sqlite_master where type = 'table' "
                                       "and name not like 'sqlite%'"))
                     .value(0)
                     .toInt(),
                 int(Schema::tables.size()));
    }

    void columnKinds_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<FieldKind>("kind");
        // One name can have different kinds in different tables: hbxh is Integer in tb_ddb but
        // Text in tb_khb, and hjje is Double in tb_mxb but Currency in tb_fhtjb.
        QTest::newRow("order key") << "tb_ddb"
                                   << "iid" << FieldKind::Counter;
        QTest::newRow("order number") << "tb_ddb"
                                      << "ddh" << FieldKind::Text;
        QTest::newRow("ticked") << "tb_ddb"
                                << "sfxz" << FieldKind::Bool;
        QTest::newRow("held") << "tb_ddb"
                              << "sfth" << FieldKind::Bool;
        QTest::newRow("printed") << "tb_ddb"
                                 << "sfdy" << FieldKind::Bool;
        QTest::newRow("paid flag text") << "tb_ddb"
                                        << "sffk" << FieldKind::Text;
        QTest::newRow("unit price") << "tb_ddb"
                                    << "xsdj" << FieldKind::Currency;
        QTest::newRow("received") << "tb_ddb"
                                  << "zrealje" << FieldKind::Currency;
        QTest::newRow("quantity") << "tb_ddb"
                                  << "gmsl" << FieldKind::Double;
        QTest::newRow("discount") << "tb_ddb"
                                  << "zzk" << FieldKind::Double;
        QTest::newRow("capture day") << "tb_ddb"
                                     << "sjcjrq" << FieldKind::Date;
        QTest::newRow("deal day") << "tb_ddb"
                                  << "dcjrq" << FieldKind::Date;
        QTest::newRow("print day") << "tb_ddb"
                                   << "ddysj" << FieldKind::Date;
        QTest::newRow("print time text") << "tb_ddb"
                                         << "dysj" << FieldKind::Text;
        QTest::newRow("merge number") << "tb_ddb"
                                      << "hbxh" << FieldKind::Integer;
        QTest::newRow("waybill fee text") << "tb_fhzb"
                                          << "kdfy" << FieldKind::Text;
        QTest::newRow("waybill quantity") << "tb_fhzb"
                                          << "zsl" << FieldKind::Double;
        QTest::newRow("waybill day") << "tb_fhzb"
                                     << "fhrq" << FieldKind::Date;
        QTest::newRow("note number text") << "tb_khb"
                                          << "hbxh" << FieldKind::Text;
        QTest::newRow("note day") << "tb_khb"
                                  << "rq" << FieldKind::Date;
        QTest::newRow("note line amount") << "tb_mxb"
                                          << "hjje" << FieldKind::Double;
        QTest::newRow("note line price") << "tb_mxb"
                                         << "xsdj" << FieldKind::Currency;
        QTest::newRow("note line number") << "tb_mxb"
                                          << "xh" << FieldKind::Integer;
        QTest::newRow("statistics sum") << "tb_fhtjb"
                                        << "hjje" << FieldKind::Currency;
        QTest::newRow("backup day") << "tb_rqb"
                                    << "rq" << FieldKind::Date;
        QTest::newRow("counter row") << "tb_qsxhb"
                                     << "qsxh" << FieldKind::Integer;
        QTest::newRow("button ordinal") << "tb_kdpmb"
                                        << "ibuttonqr" << FieldKind::Integer;
        QTest::newRow("checked row") << "tb_hdb"
                                     << "oldiid" << FieldKind::Integer;
    }

    void columnKinds()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(FieldKind, kind);
        const QList<Column> all = columns(table);
        const auto it =
            std::find_if(all.begin(), all.end(), [&](const Column &c) { return c.name == column; });
        QVERIFY(it != all.end());
        // The primary-key flag goes in with the declared type, because a key column such as iid
        // reads as Counter rather than Integer.
        QCOMPARE(kindOfDeclaredType(it->type, it->primaryKey), kind);
    }

    // Rows move between the orders table and its twins by position ("select *").
    void twinsMirrorOrders_data()
    {
        QTest::addColumn<QString>("twin");
        QTest::newRow("import staging") << "tb_ddexcelb";
        QTest::newRow("barcode check") << "tb_ddbq";
    }

    void twinsMirrorOrders()
    {
        QFETCH(QString, twin);
        const QList<Column> orders = columns(QStringLiteral("tb_ddb"));
        // The orders table has 54 columns; the twins must have the same count in the same
        // positions.
        QCOMPARE(orders.size(), 54);
        // Each column becomes one line of name, type, not-null flag, default and key flag, so a
        // failing comparison shows which column differs.
        const auto describe = [](const QList<Column> &list) {
            QStringList lines;
            for (const Column &c : list)
                lines.append(QStringList{c.name, c.type, QString::number(c.notNull),
                                         c.defaultValue.toString(), QString::number(c.primaryKey)}
                                 .join(QLatin1Char(' ')));
            return lines;
        };
        QCOMPARE(describe(columns(twin)), describe(orders));
    }

    void newOrderRowTakesDefaults()
    {
        QVERIFY(run(QStringLiteral("insert into tb_ddb (ddh, sjcjrq) values (:ddh, :d)"),
                    {{QStringLiteral("ddh"), QStringLiteral("1001")},
                     {QStringLiteral("d"), SqlValue::date(madeOn)}}));
        const QVariantMap row = firstRow(QStringLiteral("select * from tb_ddb"));
        QVERIFY(!row.isEmpty());
        // The text flags default to the same "否" value that importCopyFillsSameColumns expects for
        // sffk.
        for (const char *flag : {"sffk", "sffh", "sfthth", "sfhf", "sfgb", "sfck"})
            QCOMPARE(row.value(QLatin1String(flag)).toString(), QStringLiteral("否"));
        // Numeric flags and the merge number default to a stored 0, not NULL; isNull is checked
        // first because toInt on NULL would also give 0.
        for (const char *zero : {"sfxz", "sfth", "sfdy", "hbxh"}) {
            QVERIFY(!row.value(QLatin1String(zero)).isNull());
            QCOMPARE(row.value(QLatin1String(zero)).toInt(), 0);
        }
        QCOMPARE(row.value(QStringLiteral("xsdj")).toDouble(), 0.0);
        // The waybill number defaults to an empty string, not NULL.
        QVERIFY(!row.value(QStringLiteral("kddh")).isNull());
        QCOMPARE(row.value(QStringLiteral("kddh")).toString(), QString());
        // No date until something gives one.
        QVERIFY(row.value(QStringLiteral("ddysj")).isNull());
        QVERIFY(row.value(QStringLiteral("dcjrq")).isNull());
        // iid is given by the database when the insert leaves it out.
        QVERIFY(row.value(QStringLiteral("iid")).toLongLong() > 0);

        // The address repair counts on new scratch rows being unresolved.
        QVERIFY(run(QStringLiteral("insert into tb_hbxz2 (hbxh, tbyhm) values (3, 'a')")));
        // The bz default of the scratch table is "N".
        QCOMPARE(values(QStringLiteral("select bz from tb_hbxz2")),
                 QVariantList{QStringLiteral("N")});
    }

    void refusedRows_data()
    {
        QTest::addColumn<QString>("sql");
        // sjcjrq is not null and has no default, so an order row that omits it is refused.
        QTest::newRow("order without capture day") << "insert into tb_ddb (ddh) values ('1')";
        QTest::newRow("staging without capture day")
            << "insert into tb_ddexcelb (ddh) values ('1')";
        // Even with a capture day given, an explicit NULL in a text column is refused.
        QTest::newRow("NULL text")
            << "insert into tb_ddb (ddh, sjcjrq) values (NULL, '2026-12-15 00:00:00')";
        QTest::newRow("NULL text of a record") << "insert into tb_cpmcb (cpmc) values (NULL)";
    }

    void refusedRows()
    {
        QFETCH(QString, sql);
        QVERIFY(!run(sql));
    }

    void textComparesWithoutCase()
    {
        // The two names differ only in case, and both rows are inserted with the same day.
        for (const QString &buyer : {QStringLiteral("Alice"), QStringLiteral("ALICE")})
            QVERIFY(
                run(QStringLiteral("insert into tb_ddb (tbyhm, sjcjrq) values (:b, :d)"),
                    {{QStringLiteral("b"), buyer}, {QStringLiteral("d"), SqlValue::date(madeOn)}}));
        // Both rows match the lower-case lookup, giving 2, so the column compares without case.
        QCOMPARE(values(QStringLiteral("select count(*) from tb_ddb where tbyhm = :b"),
                        {{QStringLiteral("b"), QStringLiteral("alice")}}),
                 QVariantList{2});
        // One merge group, as the merge-number assignment groups them.
        QCOMPARE(values(QStringLiteral("select count(*) from (select tbyhm from tb_ddb "
                                       "group by tbyhm, sjcjrq)")),
                 QVariantList{1});
    }

    void seedRows()
    {
        QCOMPARE(values(QStringLiteral("select qsxh from tb_qsxhb")), QVariantList{0});
        QCOMPARE(values(QStringLiteral("select mm from szb")), QVariantList{QStringLiteral("1")});
        QCOMPARE(values(QStringLiteral("select rq from tb_rqb")),
                 QVariantList{SqlValue::date(madeOn)});
        QCOMPARE(values(QStringLiteral("select dpmc from tb_dpb")),
                 QVariantList{QStringLiteral("我的店铺")});
        QCOMPARE(values(QStringLiteral("select tbyhm from tb_fhrxxb")),
                 QVariantList{QStringLiteral("我的店铺")});

        // The statuses are checked as a set: equal size and each expected one present, with any
        // order.
        const QVariantList statuses = values(QStringLiteral("select ddzt from tb_ddztb"));
        const QStringList expectedStatuses = {QStringLiteral("等待买家付款"),
                                              QStringLiteral("买家已付款，等待卖家发货"),
                                              QStringLiteral("卖家已发货，等待买家确认"),
                                              QStringLiteral("交易成功"),
                                              QStringLiteral("交易关闭"),
                                              QStringLiteral("退款中的订单"),
                                              QStringLiteral("换货中的订单"),
                                              QStringLiteral("宝贝已买下，等待付款。")};
        QCOMPARE(statuses.size(), expectedStatuses.size());
        for (const QString &status : expectedStatuses)
            QVERIFY2(statuses.contains(status), qPrintable(status));
    }

    // Couriers written by waybill printing, recognised by automatic shipping, and the
    // default courier of the settings.
    void seededCouriers_data()
    {
        QTest::addColumn<QString>("courier");
        for (const char *name :
             {"申通E物流", "顺丰速运", "一统快递", "天天快递", "邮政包裹快递", "韵达快运",
              "UPS快递",   "汇通快运", "圆通速递", "中通速递", "宅急送",       "EMS",
              "CCES",      "德邦物流", "佳吉快运", "联邦快递", "星晨急便",     "E邮宝",
              "一邦速递",  "中铁快运", "邮政平邮", "亚风",     "全一",         "龙邦",
              "长宇",      "大田",     "长发",     "安得",     "申通09"})
            QTest::newRow(name) << QString::fromUtf8(name);
    }

    void seededCouriers()
    {
        QFETCH(QString, courier);
        // Exact spelling: shipping compares some names as they are.
        QCOMPARE(values(QStringLiteral("select count(*) from tb_kdmcb where kdmc = :k "
                                       "collate binary"),
                        {{QStringLiteral("k"), courier}}),
                 QVariantList{1});
    }

    void importCopyFillsSameColumns()
    {
        // The import's own statement copies by position; every column lands where it belongs.
        QVERIFY(run(QStringLiteral("insert into tb_ddexcelb (iid, ddh, tbyhm, sfxz, xsdj, gmsl, "
                                   "sjcjrq, dcjrq, sffh, hbxh, zrealje) values (500, 'T1', 'bob', "
                                   "1, 12.5, 2, :d, :d, '是', 0, 9.75)"),
                    {{QStringLiteral("d"), SqlValue::date(madeOn)}}));
        // select * copies by position, so any difference in column order would put values in the
        // wrong columns; the not in clause skips order numbers already stored.
        QVERIFY(run(QStringLiteral("insert into tb_ddb select * from tb_ddexcelb where ddh not "
                                   "in (select ddh from tb_ddb )")));
        const QVariantMap row = firstRow(QStringLiteral("select * from tb_ddb where ddh = 'T1'"));
        QVERIFY(!row.isEmpty());
        QCOMPARE(row.value(QStringLiteral("tbyhm")).toString(), QStringLiteral("bob"));
        QCOMPARE(row.value(QStringLiteral("sfxz")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("xsdj")).toDouble(), 12.5);
        QCOMPARE(row.value(QStringLiteral("gmsl")).toDouble(), 2.0);
        QCOMPARE(row.value(QStringLiteral("sffh")).toString(), QStringLiteral("是"));
        QCOMPARE(row.value(QStringLiteral("sffk")).toString(), QStringLiteral("否"));
        QCOMPARE(row.value(QStringLiteral("zrealje")).toDouble(), 9.75);
        QCOMPARE(row.value(QStringLiteral("dcjrq")), SqlValue::date(madeOn));
        // The staging iid of 500 is copied as it is, because select * includes the key.
        QCOMPARE(row.value(QStringLiteral("iid")).toInt(), 500);
    }

    void importCopyWithoutKeysTakesNewIds()
    {
        // Staging keys collide with stored ones; the copy that leaves iid out still lands.
        QVERIFY(run(QStringLiteral("insert into tb_ddb (iid, ddh, sjcjrq) values (1, 'OLD', :d)"),
                    {{QStringLiteral("d"), SqlValue::date(madeOn)}}));
        QVERIFY(run(QStringLiteral("insert into tb_ddexcelb (iid, ddh, sjcjrq) values (1, 'NEW', "
                                   ":d)"),
                    {{QStringLiteral("d"), SqlValue::date(madeOn)}}));
        // Key::Leave leaves iid out of the list, so tb_ddb gives the copied row its own id.
        const QString columns = Schema::columnList(Schema::ddbColumns, Schema::Key::Leave);
        QVERIFY(!columns.contains(QStringLiteral("iid")));
        // %1 stands for the same column list twice, once for the target and once for the select.
        QVERIFY(run(QStringLiteral("insert into tb_ddb (%1) select %1 from tb_ddexcelb s where not "
                                   "exists (select 1 from tb_ddb o where o.ddh = s.ddh)")
                        .arg(columns)));
        // The stored row keeps iid 1 and the staged row, whose key was also 1, is given 2 instead
        // of colliding.
        QCOMPARE(values(QStringLiteral("select iid from tb_ddb order by iid")),
                 (QVariantList{1, 2}));
        QCOMPARE(values(QStringLiteral("select ddh from tb_ddb where iid = 2")),
                 QVariantList{QStringLiteral("NEW")});
    }

    void barcodeCopyKeepsIds()
    {
        // The three orders get merge numbers 7, 8 and 7.
        for (int i = 0; i < 3; ++i)
            QVERIFY(
                run(QStringLiteral("insert into tb_ddb (ddh, hbxh, sjcjrq) values (:h, :n, :d)"),
                    {{QStringLiteral("h"), QString::number(i)},
                     {QStringLiteral("n"), i == 1 ? 8 : 7},
                     {QStringLiteral("d"), SqlValue::date(madeOn)}}));
        QVERIFY(run(QStringLiteral("insert into tb_ddbq select * from tb_ddb where hbxh= :hbxh "),
                    {{QStringLiteral("hbxh"), 7}}));
        // Only the two rows with merge number 7 are copied, and they keep their tb_ddb ids.
        QCOMPARE(values(QStringLiteral("select iid from tb_ddbq order by iid")),
                 values(QStringLiteral("select iid from tb_ddb where hbxh = 7 order by iid")));
    }

    void idsAreNeverGivenTwice_data()
    {
        QTest::addColumn<QString>("table");
        // Only tables with an iid column get a row.
        for (const Schema::Table &table : Schema::tables) {
            if (Schema::columnNames(QString::fromLatin1(table.name))
                    .contains(QLatin1String(Columns::iid)))
                QTest::newRow(table.name) << QString::fromLatin1(table.name);
        }
    }

    void idsAreNeverGivenTwice()
    {
        QFETCH(QString, table);
        // The orders table and its twins share one column list and need a capture day to insert.
        const bool orders = Schema::columnNames(table) == Schema::columnNames(Tables::ddb);
        // A product name is listed once.
        const bool products = table == QLatin1String(Tables::cpmcb);
        // Products get names p0, p1, p2 from the current row count, so each is distinct; other
        // tables insert default values.
        const QString insert =
            orders     ? QStringLiteral("insert into %1 (sjcjrq) values ('2026-12-15 00:00:00')")
            : products ? QStringLiteral("insert into %1 (cpmc) select 'p' || count(*) from %1")
                       : QStringLiteral("insert into %1 default values");
        for (int i = 0; i < 3; ++i)
            QVERIFY(run(insert.arg(table)));
        const int highest =
            values(QStringLiteral("select max(iid) from %1").arg(table)).value(0).toInt();
        QVERIFY(run(QStringLiteral("delete from %1 where iid = :i").arg(table),
                    {{QStringLiteral("i"), highest}}));
        QVERIFY(run(insert.arg(table)));
        // Deleting the highest id and inserting again must give a larger id: with an empty table
        // ids 1, 2, 3, and after deleting 3 the next is 4, not 3.
        QVERIFY(values(QStringLiteral("select max(iid) from %1").arg(table)).value(0).toInt() >
                highest);
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "test_schema.moc"
