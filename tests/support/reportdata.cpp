/*
 * Builds a fresh SQLite file with four tables for report tests, points four DataSets at them and
 * registers each under a name in m_registry. Rows go in through RawSql, outside the code under
 * test, and any SQL error ends the test program.
 */
#include "reportdata.h"

#include <QtTest>

#include "rawsql.h"

// path() reads m_dir, so m_dir has to be constructed before m_db is initialised here.
ReportData::ReportData() : m_db(Connection::openOrCreate(path()))
{
    // By SQLite's affinity rules DOUBLE and CURRENCY REAL columns hold reals, DATETIME TEXT
    // columns hold text, and every text column compares without case.
    exec(QStringLiteral(
        "create table tb_fhzb (iid INTEGER PRIMARY KEY AUTOINCREMENT, sfrxm TEXT COLLATE NOCASE "
        "default '', sfrdz TEXT COLLATE NOCASE default '', fhnr TEXT COLLATE NOCASE default '', "
        "cmyshh TEXT COLLATE NOCASE default '', zsl DOUBLE default 0, fhrq DATETIME TEXT, "
        "kdfy TEXT COLLATE NOCASE default '')"));
    exec(QStringLiteral("create table tb_khb (tbyhm TEXT COLLATE NOCASE default '', rq DATETIME "
                        "TEXT, hbxh TEXT COLLATE NOCASE default '')"));
    exec(QStringLiteral(
        "create table tb_mxb (iid INTEGER PRIMARY KEY AUTOINCREMENT, tbyhm TEXT COLLATE NOCASE "
        "default '', rq DATETIME TEXT, cpmc TEXT COLLATE NOCASE default '', gmsl DOUBLE default "
        "0, hjje CURRENCY REAL default 0)"));
    exec(QStringLiteral("create table tb_fhtjb (cpmc TEXT COLLATE NOCASE default '', gmsl "
                        "DOUBLE default 0)"));
    const struct {
        DataSet *dataSet;
        const char *sql;
        const char *name;
    } sets[] = {
        {&waybills, "select * from tb_fhzb order by iid", "qkdst_s"},
        {&headers, "select * from tb_khb order by rowid", "qkhdb_s"},
        {&lines, "select * from tb_mxb order by iid", "qdddb_s"},
        {&statistics, "select * from tb_fhtjb", "qftjb_s"},
    };
    // All four sets share the one connection; ordering by iid or rowid returns rows in insertion
    // order, while the statistics set has no order.
    for (const auto &set : sets) {
        set.dataSet->setDatabase(m_db);
        set.dataSet->setSql(QString::fromLatin1(set.sql));
        m_registry.add(QString::fromLatin1(set.name), set.dataSet);
    }
}

ReportData::~ReportData()
{
    // Sets are closed and let go of the connection before m_db closes, so none is left pointing at
    // a closed database.
    for (DataSet *set : {&waybills, &headers, &lines, &statistics}) {
        set->close();
        set->setDatabase(Connection());
    }
    m_db.close();
}

QString ReportData::path() const
{
    return m_dir.filePath(QStringLiteral("report.db"));
}

Connection ReportData::database() const
{
    return m_db;
}

QString ReportData::fixture(const QString &name)
{
    // qEnvironmentVariable gives an empty string when the variable is unset, which leaves a path
    // starting at the root folder.
    return qEnvironmentVariable("KESTROW_SOURCE_DIR") + QStringLiteral("/tests/report/fixtures/") +
           name;
}

void ReportData::exec(const QString &sql, const QVariantList &values)
{
    const RawSql::Result result = RawSql::run(m_db, sql, values);
    if (!result.ok)
        qFatal("%s", qPrintable(result.error));
}

void ReportData::addWaybill(const QString &receiver, const QString &address, const QString &goods,
                            const QString &attributes, double quantity)
{
    // Every waybill gets the same fixed date and fee, so only the five arguments tell rows apart.
    exec(QStringLiteral("insert into tb_fhzb (sfrxm, sfrdz, fhnr, cmyshh, zsl, fhrq, kdfy) values "
                        "(?, ?, ?, ?, ?, ?, ?)"),
         {receiver, address, goods, attributes, quantity, QStringLiteral("2026-12-15 00:00:00"),
          QStringLiteral("12")});
}

void ReportData::addNote(const QString &buyer, const QString &date, const QString &number)
{
    // The time part is appended here and in addLine, so rq holds the same text in both tables for
    // one date string.
    exec(QStringLiteral("insert into tb_khb (tbyhm, rq, hbxh) values (?, ?, ?)"),
         {buyer, QString(date + QStringLiteral(" 00:00:00")), number});
}

void ReportData::addLine(const QString &buyer, const QString &date, const QString &product,
                         double quantity, double amount)
{
    exec(QStringLiteral("insert into tb_mxb (tbyhm, rq, cpmc, gmsl, hjje) values (?, ?, ?, ?, ?)"),
         {buyer, QString(date + QStringLiteral(" 00:00:00")), product, quantity, amount});
}

void ReportData::addNoteFixture()
{
    // Matched on buyer and date, the first note takes lines A and B (quantity 3, amount 25.5), the
    // second C, D and E (6.5, 23), the third F and G (4, 103).
    addNote(QStringLiteral("alice"), QStringLiteral("2026-03-01"), QStringLiteral("260301-1"));
    addNote(QStringLiteral("bob"), QStringLiteral("2026-03-01"), QStringLiteral("260301-2"));
    addNote(QStringLiteral("alice"), QStringLiteral("2026-03-02"), QStringLiteral("260302-3"));
    // Lines out of header order, so that only the link puts them under the right note.
    addLine(QStringLiteral("alice"), QStringLiteral("2026-03-02"), QStringLiteral("F"), 3, 3);
    addLine(QStringLiteral("alice"), QStringLiteral("2026-03-01"), QStringLiteral("A"), 2, 20);
    addLine(QStringLiteral("bob"), QStringLiteral("2026-03-01"), QStringLiteral("C"), 1, 8);
    addLine(QStringLiteral("alice"), QStringLiteral("2026-03-02"), QStringLiteral("G"), 1, 100);
    addLine(QStringLiteral("alice"), QStringLiteral("2026-03-01"), QStringLiteral("B"), 1, 5.5);
    addLine(QStringLiteral("bob"), QStringLiteral("2026-03-01"), QStringLiteral("D"), 4, 9);
    addLine(QStringLiteral("bob"), QStringLiteral("2026-03-01"), QStringLiteral("E"), 1.5, 6);
}

void ReportData::linkLinesToHeaders()
{
    // The lines set gets headers as its master over the two columns both tables share.
    lines.setMaster(&headers, {QStringLiteral("tbyhm"), QStringLiteral("rq")});
}
