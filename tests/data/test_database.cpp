/*
 * Exercises Database::open and Transaction against a real database file that init writes fresh for
 * each test and that cleanup closes under the shared connection name. The helpers rows and
 * insertRow run through Query on whatever connection a test opened. The tests cover several cases:
 * the journal mode and a second open under a name already in use; a folder name with unusual
 * characters; files that must be refused and left byte for byte as they were; rollback and double
 * commit; nested transactions; and a write that meets a lock held by a second raw sqlite3
 * connection on another thread.
 */
#include <atomic>
#include <thread>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include "databaseerror.h"
#include "fixture.h"
#include "query.h"
#include "transaction.h"

class TestDatabase : public QObject {
    Q_OBJECT

private:
    // Holds every database file of the run; QTemporaryDir deletes it with its contents when the
    // test object goes away.
    QTemporaryDir m_dir;
    QString m_path;
    // Every open in this class uses this one connection name, which is why cleanup must close it
    // before the next test can open again.
    const QString m_name = QStringLiteral("orders");

    // Reads count(*) from tb_ddb; the result of next() is not checked because an aggregate without
    // group by always yields exactly one row.
    qint64 rows(const QSqlDatabase &db)
    {
        Query q(db);
        q.add(QStringLiteral("select count(*) from tb_ddb"));
        q.exec();
        q.next();
        return q.value(0).toLongLong();
    }

    // Binds ddh by name instead of splicing it into the text, and leaves every other column of
    // tb_ddb to the table's own defaults.
    void insertRow(const QSqlDatabase &db, const QString &ddh)
    {
        Query q(db);
        q.add(QStringLiteral("insert into tb_ddb (ddh) values (:ddh)"));
        q.bindText(QStringLiteral("ddh"), ddh);
        q.exec();
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("kvtrd.mdb"));
        // Removing first makes writeDatabaseFile start from no file, whatever an earlier test left
        // at this path.
        QFile::remove(m_path);
        writeDatabaseFile(m_path, orderTable());
    }
    void cleanup()
    {
        Database::close(m_name);
        // The read-only case of unusableFilesFail takes write permission away; restoring it here
        // keeps that case from leaking into later tests that reuse the path.
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    }

    void opensSharedAndWritable()
    {
        QSqlDatabase db = Database::open(m_path, m_name);
        QVERIFY(db.isOpen());
        Query mode(db);
        mode.add(QStringLiteral("pragma journal_mode"));
        mode.exec();
        QVERIFY(mode.next());
        QCOMPARE(mode.value(0).toString(), QStringLiteral("wal"));
        insertRow(db, QStringLiteral("1"));
        QCOMPARE(rows(db), 1);
        // The first connection is still open under m_name, so a second open under the same name
        // must throw.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, Database::open(m_path, m_name));
    }

    // Program folders of Chinese users hold spaces, Chinese and URI characters.
    void opensAnyFolderName()
    {
        const QString folder = m_dir.filePath(QStringLiteral("网店 订单#1?%20"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/kvtrd.mdb");
        writeDatabaseFile(path, orderTable());
        QSqlDatabase db = Database::open(path, m_name);
        insertRow(db, QStringLiteral("1"));
        QCOMPARE(rows(db), 1);
        // In WAL mode the write leaves a "-wal" file next to the database, which shows the data
        // really went to the file in the odd folder.
        QVERIFY(QFile::exists(path + QStringLiteral("-wal")));
    }

    void unusableFilesFail_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("not sqlite") << "text";
        QTest::newRow("read-only") << "read-only";
        QTest::newRow("folder") << "folder";
    }
    void unusableFilesFail()
    {
        QFETCH(QString, kind);
        QString path = m_path;
        if (kind == QLatin1String("missing")) {
            // The parent folder does not exist, so nothing can be opened there and, as checked
            // below, nothing may be created there.
            path = m_dir.filePath(QStringLiteral("absent/kvtrd.mdb"));
        } else if (kind == QLatin1String("text")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The explicit length of 56 keeps the embedded zero byte and everything after it;
            // repeated 100 times this gives 5600 bytes that are not an SQLite database.
            file.write(QByteArray("Standard Jet DB\0 not a database at all, just some bytes", 56)
                           .repeated(100));
        } else if (kind == QLatin1String("read-only")) {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        } else {
            // The folder case passes the temporary directory itself as the database path.
            path = m_dir.path();
        }
        // Takes a copy of the file before the open so that the check below can prove the failed
        // open changed nothing; the missing and folder cases have no file to copy and get an empty
        // array.
        const QByteArray before = QFileInfo(path).isFile() ? [&] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }() : QByteArray();

        QVERIFY_THROWS_EXCEPTION(DatabaseError, Database::open(path, m_name));
        // A refused open must not leave a connection registered under the name, or the next open
        // with that name would be turned away.
        QVERIFY(!QSqlDatabase::contains(m_name));
        if (kind == QLatin1String("missing")) {
            QVERIFY(!QFile::exists(path));
        } else if (QFileInfo(path).isFile()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before);
        }
    }

    void rollbackLeavesNoRow()
    {
        QSqlDatabase db = Database::open(m_path, m_name);
        {
            Transaction transaction(db);
            insertRow(db, QStringLiteral("1"));
            insertRow(db, QStringLiteral("2"));
            // Inside the transaction the two uncommitted rows are already visible to the same
            // connection.
            QCOMPARE(rows(db), 2);
        }
        // The transaction left its scope without commit, so its destruction rolled both inserts
        // back.
        QCOMPARE(rows(db), 0);
        {
            Transaction transaction(db);
            insertRow(db, QStringLiteral("1"));
            transaction.commit();
            // A transaction that has been committed once refuses a second commit.
            QVERIFY_THROWS_EXCEPTION(DatabaseError, transaction.commit());
        }
        QCOMPARE(rows(db), 1);
    }

    // A unit of work run inside another is a savepoint: its rollback undoes only its own rows,
    // and its commit is undone with the outer transaction.
    void nestedUnitsAreSavepoints()
    {
        QSqlDatabase db = Database::open(m_path, m_name);
        {
            Transaction outer(db);
            insertRow(db, QStringLiteral("outer"));
            {
                Transaction inner(db);
                insertRow(db, QStringLiteral("inner"));
            }
            // Only the "inner" row was undone: the outer row is still there, so the count is 1.
            QCOMPARE(rows(db), 1);
            {
                Transaction inner(db);
                insertRow(db, QStringLiteral("kept"));
                inner.commit();
            }
            outer.commit();
        }
        QCOMPARE(rows(db), 2);
        {
            Transaction outer(db);
            {
                Transaction inner(db);
                insertRow(db, QStringLiteral("lost"));
                inner.commit();
            }
        }
        // The inner commit of "lost" was only a savepoint release, and the uncommitted outer
        // transaction undid it, so the count stays at 2.
        QCOMPARE(rows(db), 2);
    }

    // Another program holding the write lock makes a write wait instead of failing.
    void writeWaitsForAnotherWriter()
    {
        QSqlDatabase db = Database::open(m_path, m_name);
        std::atomic<bool> locked = false;
        std::atomic<int> otherResult = -1;
        std::thread other([&] {
            sqlite3 *handle = nullptr;
            sqlite3_open(m_path.toUtf8().constData(), &handle);
            // "begin immediate" takes the write lock at once; the insert keeps it held until the
            // commit 300 ms later.
            sqlite3_exec(handle, "begin immediate; insert into tb_ddb (ddh) values ('other')",
                         nullptr, nullptr, nullptr);
            locked = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            otherResult = sqlite3_exec(handle, "commit", nullptr, nullptr, nullptr);
            sqlite3_close(handle);
        });
        // The main thread must not write before the other connection holds the lock, or the test
        // would prove nothing.
        while (!locked)
            std::this_thread::yield();
        try {
            insertRow(db, QStringLiteral("mine"));
        } catch (const DatabaseError &e) {
            // The thread has to be joined before QFAIL returns from the function, because
            // destroying a std::thread that is still joinable calls std::terminate.
            other.join();
            QFAIL(e.what());
        }
        other.join();
        // The other writer must still commit its row, which gives one row from each side.
        QCOMPARE(otherResult.load(), SQLITE_OK);
        QCOMPARE(rows(db), 2);
    }
};

// Builds a QCoreApplication with no GUI and runs every private slot of TestDatabase.
QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
