/*
 * Checks that OrderListStore::tickListed ticks every listed order together, and what the open list
 * shows when that fails. Each test starts from a new SQLite file holding four rows and registers
 * two SQL functions on the connection. list_readable() filters the list's select, and break_list()
 * makes that filter fail from then on. Temp triggers abort the update of one row, sometimes
 * breaking the list first. The tests then check the committed table, the DataSet's rows and
 * current row, whether views are suspended, and the text of the DatabaseError.
 */
#include <sqlite3.h>

#include <QTemporaryDir>
#include <QTest>

#include "connection.h"
#include "databaseerror.h"
#include "dataset.h"
#include "orderliststore.h"
#include "rawsql.h"

namespace {

// While set, the list's statement fails: the file became unreadable after the rollback.
bool listBroken = false;

// Filter in openList's where clause: it yields 1, so every row passes, until listBroken is set.
// After that it raises an error, so any later run of the list's statement fails with this message.
void listReadable(sqlite3_context *context, int, sqlite3_value **)
{
    if (listBroken)
        sqlite3_result_error(context, "the list cannot be read", -1);
    else
        sqlite3_result_int(context, 1);
}

// Called from a trigger's select, which ignores the NULL result; only the side effect of setting
// the flag matters.
void breakList(sqlite3_context *context, int, sqlite3_value **)
{
    listBroken = true;
    sqlite3_result_null(context);
}

} // namespace

// Ticking every listed order in one transaction, and what the list shows when that fails.
class TestOrderListStore : public QObject {
    Q_OBJECT

private:
    // Holds the database file for every test; init removes the file from it and creates it again.
    QTemporaryDir m_dir;
    Connection m_db;

    // QVERIFY2 here marks the test failed but returns only from exec, so the calling test keeps
    // running.
    void exec(const QString &sql)
    {
        const RawSql::Result result = RawSql::run(m_db, sql);
        QVERIFY2(result.ok, qPrintable(result.error));
    }

    // Counts in the table itself rather than in the DataSet, so it shows what was committed.
    int tickedInTable()
    {
        return RawSql::run(m_db, QStringLiteral("select count(*) from tb_ddb where sfxz = 1"))
            .first()
            .toInt();
    }

    // The current row starts at 2, so the tests can see tickListed move it to 0.
    void openList(DataSet &orders)
    {
        orders.setDatabase(m_db);
        orders.setSql(QStringLiteral("select * from tb_ddb where list_readable() order by iid"));
        orders.open();
        orders.setCurrentRow(2);
    }

private Q_SLOTS:
    // Resets the flag because the last test's trigger may have left it true. It also removes the
    // old file, so the table is new and the ids run 1 to 4, which the triggers' new.iid = 3 relies
    // on.
    void init()
    {
        listBroken = false;
        const QString path = m_dir.filePath(QStringLiteral("orders.mdb"));
        QFile::remove(path);
        m_db = Connection::openOrCreate(path);
        exec(QStringLiteral("create table tb_ddb (iid INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "ddh TEXT COLLATE NOCASE default '', sfxz BOOLEAN INTEGER default 0)"));
        for (int i = 1; i <= 4; ++i)
            exec(QStringLiteral("insert into tb_ddb (ddh) values ('%1')").arg(i));
        // SQL functions belong to one connection, so both must be registered again after each
        // openOrCreate; both take zero arguments.
        sqlite3_create_function(m_db.handle(), "list_readable", 0, SQLITE_UTF8, nullptr,
                                listReadable, nullptr, nullptr);
        sqlite3_create_function(m_db.handle(), "break_list", 0, SQLITE_UTF8, nullptr, breakList,
                                nullptr, nullptr);
    }
    // Closing releases the file so the next init can remove it.
    void cleanup() { m_db.close(); }

    void ticksEveryListedRow()
    {
        DataSet orders;
        openList(orders);
        OrderListStore::tickListed(orders, m_db, true);
        QCOMPARE(tickedInTable(), 4);
        QCOMPARE(orders.currentRow(), 0);
        QVERIFY(!orders.viewsSuspended());
    }

    // A row that cannot be written rolls every row back; the list is read again and shows
    // the table as it is.
    void failedTickRereadsTheList()
    {
        // The trigger aborts at row 3, after rows 1 and 2 were updated in the same transaction, so
        // a count of 0 shows the whole tick was rolled back.
        exec(QStringLiteral("create temp trigger refuse before update of sfxz on tb_ddb "
                            "when new.iid = 3 begin select raise(abort, 'refused'); end"));
        DataSet orders;
        openList(orders);
        try {
            OrderListStore::tickListed(orders, m_db, true);
            QFAIL("the tick went through");
        } catch (const DatabaseError &error) {
            QVERIFY2(error.message().contains(QLatin1String("refused")), error.what());
            // The list was read again without trouble here, so the error must carry only the
            // trigger's message.
            QVERIFY2(!error.message().contains(QLatin1String("read again")), error.what());
        }
        QCOMPARE(tickedInTable(), 0);
        QVERIFY(orders.isOpen());
        QCOMPARE(orders.rowCount(), 4);
        for (int row = 0; row < orders.rowCount(); ++row)
            QVERIFY(!orders.value(row, QStringLiteral("sfxz")).toBool());
        QCOMPARE(orders.currentRow(), 0);
        QVERIFY(!orders.viewsSuspended());
    }

    // When the list cannot be read again either, the error says so: the list no longer shows
    // what the table holds.
    void failedRereadIsReported()
    {
        // break_list runs before raise, so by the time the update aborts, the list's own statement
        // already fails when it is read again.
        exec(QStringLiteral("create temp trigger refuse before update of sfxz on tb_ddb "
                            "when new.iid = 3 begin select break_list(); "
                            "select raise(abort, 'refused'); end"));
        DataSet orders;
        openList(orders);
        try {
            OrderListStore::tickListed(orders, m_db, true);
            QFAIL("the tick went through");
        } catch (const DatabaseError &error) {
            QVERIFY2(error.message().contains(QLatin1String("refused")), error.what());
            QVERIFY2(error.message().contains(QLatin1String("could not be read again")),
                     error.what());
            // The message from listReadable is passed on along with the failed read.
            QVERIFY2(error.message().contains(QLatin1String("the list cannot be read")),
                     error.what());
        }
        QCOMPARE(tickedInTable(), 0);
        // Views must be resumed even when both the tick and the re-read fail.
        QVERIFY(!orders.viewsSuspended());
    }
};

QTEST_GUILESS_MAIN(TestOrderListStore)
#include "test_orderliststore.moc"
