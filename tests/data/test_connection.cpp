#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <thread>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>

#include "damagedfiles.h"
#include "databaseerror.h"
#include "databasefile.h"
#include "filelocks.h"
#include "fixture.h"
#include "query.h"
#include "rawsql.h"
#include "testwaits.h"
#include "transaction.h"

class TestConnection : public QObject {
    Q_OBJECT

private:
    // A folder of its own for each test: a damaged file's -wal stays beside it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;

    qint64 rows(const Connection &db)
    {
        Query q(db);
        q.add(QStringLiteral("select count(*) from tb_ddb"));
        q.exec();
        q.next();
        return q.value(0).toLongLong();
    }

    // This test's program in another process, in one of the modes of main(); its exit code, or
    // -1 when it crashed or did not end.
    static int otherProgram(const char *mode, const QString &path)
    {
        QProcess other;
        other.setProcessChannelMode(QProcess::ForwardedChannels);
        other.start(QCoreApplication::applicationFilePath(), {QLatin1String(mode), path});
        return other.waitForFinished(TestWaits::programMs) &&
                       other.exitStatus() == QProcess::NormalExit
                   ? other.exitCode()
                   : -1;
    }

    void insertRow(const Connection &db, const QString &ddh)
    {
        Query q(db);
        q.add(QStringLiteral("insert into tb_ddb (ddh) values (:ddh)"));
        q.bindText(QStringLiteral("ddh"), ddh);
        q.exec();
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("kvtrd.mdb"));
        QFile::remove(m_path);
        writeDatabaseFile(m_path, orderTable());
    }
    void cleanup() { QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner); }

    void opensSharedAndWritable()
    {
        Connection db = Connection::open(m_path);
        QVERIFY(db.isOpen());
        Query mode(db);
        mode.add(QStringLiteral("pragma journal_mode"));
        mode.exec();
        QVERIFY(mode.next());
        QCOMPARE(mode.value(0).toString(), QStringLiteral("wal"));
        insertRow(db, QStringLiteral("1"));
        QCOMPARE(rows(db), 1);
        // A second program's connection sees the row.
        const Connection other = Connection::open(m_path);
        QVERIFY(!(other == db));
        QCOMPARE(rows(other), 1);
    }

    // Copies share one connection; close() closes it for all of them, and a closed
    // connection refuses work instead of touching a freed handle.
    void copiesShareOneConnection()
    {
        Connection db = Connection::open(m_path);
        const Connection copy = db;
        QVERIFY(copy == db);
        QCOMPARE(copy.id(), db.id());
        QCOMPARE(copy.path(), m_path);
        insertRow(copy, QStringLiteral("1"));
        QCOMPARE(rows(db), 1);
        const quint64 id = db.id();
        db.close();
        QVERIFY(!copy.isOpen());
        QCOMPARE(copy.id(), quint64(0));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, rows(copy));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, Transaction{copy});
        QVERIFY_THROWS_EXCEPTION(DatabaseError, Connection().handle());
        // A new connection never takes an old one's id.
        QVERIFY(Connection::open(m_path).id() > id);
    }

    // A read-only connection reads and never writes: the journal mode stays and a write fails.
    void readOnlyWritesNothing()
    {
        const QByteArray before = [&] {
            QFile file(m_path);
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }();
        {
            const Connection db = Connection::openReadOnly(m_path);
            QCOMPARE(rows(db), 0);
            Query mode(db);
            mode.add(QStringLiteral("pragma journal_mode"));
            mode.exec();
            QVERIFY(mode.next());
            QCOMPARE(mode.value(0).toString(), QStringLiteral("delete"));
            QVERIFY_THROWS_EXCEPTION(DatabaseError, insertRow(db, QStringLiteral("1")));
        }
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("kvtrd.mdb")});
    }

    // Making a file is for new databases only; it keeps the rollback journal.
    void openOrCreateMakesAFile()
    {
        const QString path = m_dir->filePath(QStringLiteral("new.mdb"));
        QFile::remove(path);
        {
            const Connection db = Connection::openOrCreate(path);
            Query create(db);
            create.add(QStringLiteral("create table t (a text)"));
            create.exec();
        }
        QVERIFY(QFileInfo(path).size() > 0);
        const Connection db = Connection::openReadOnly(path);
        Query mode(db);
        mode.add(QStringLiteral("pragma journal_mode"));
        mode.exec();
        QVERIFY(mode.next());
        QCOMPARE(mode.value(0).toString(), QStringLiteral("delete"));
        QFile::remove(path);
    }

    // Program folders of Chinese users hold spaces, Chinese and URI characters.
    void opensAnyFolderName()
    {
        const QString folder = m_dir->filePath(QStringLiteral("网店 订单#1?%20"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/kvtrd.mdb");
        writeDatabaseFile(path, orderTable());
        Connection db = Connection::open(path);
        insertRow(db, QStringLiteral("1"));
        QCOMPARE(rows(db), 1);
        QVERIFY(QFile::exists(path + QStringLiteral("-wal")));
    }

    void unusableFilesFail_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("empty") << "empty";
        QTest::newRow("not sqlite") << "text";
        QTest::newRow("read-only") << "read-only";
        QTest::newRow("folder") << "folder";
    }
    void unusableFilesFail()
    {
        QFETCH(QString, kind);
        QString path = m_path;
        if (kind == QLatin1String("missing")) {
            path = m_dir->filePath(QStringLiteral("absent/kvtrd.mdb"));
        } else if (kind == QLatin1String("empty")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        } else if (kind == QLatin1String("text")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray("Standard Jet DB\0 not a database at all, just some bytes", 56)
                           .repeated(100));
        } else if (kind == QLatin1String("read-only")) {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        } else {
            path = m_dir->path();
        }
        const QByteArray before = QFileInfo(path).isFile() ? [&] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }() : QByteArray();

        QVERIFY_THROWS_EXCEPTION(DatabaseError, Connection::open(path));
        if (kind != QLatin1String("read-only"))
            QVERIFY_THROWS_EXCEPTION(DatabaseError, Connection::openReadOnly(path));
        if (kind == QLatin1String("missing")) {
            QVERIFY(!QFile::exists(path));
        } else if (QFileInfo(path).isFile()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before);
        }
    }

    // Another connection of the same process, opened and closed while a job runs, leaves the
    // first one its locks: otherwise another program that closes last would take the -wal
    // file away from under it, and what it writes then is lost.
    void connectionsKeepTheirLocks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("shared") << "shared";
        QTest::newRow("read-only") << "read-only";
    }
    void connectionsKeepTheirLocks()
    {
        QFETCH(QString, kind);
        Connection db = Connection::open(m_path);
        insertRow(db, QStringLiteral("before"));
        const int held = posixLocksOn(m_path);
        QVERIFY2(held > 0, "an open connection holds a lock on its file");

        if (kind == QLatin1String("shared")) {
            Connection::open(m_path).close();
        } else {
            const Connection reader = Connection::openReadOnly(m_path);
            QCOMPARE(rows(reader), 1);
        }
        QCOMPARE(posixLocksOn(m_path), held);

        // Another process that opens and closes the file finds the first connection still
        // there: it checkpoints nothing away and leaves the -wal and -shm files in place.
        QProcess other;
        other.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--open-and-close"), m_path});
        QVERIFY(other.waitForFinished(TestWaits::programMs));
        QCOMPARE(other.exitStatus(), QProcess::NormalExit);
        QCOMPARE(other.exitCode(), 0);
        QVERIFY(QFile::exists(m_path + QStringLiteral("-wal")));
        QVERIFY(QFile::exists(m_path + QStringLiteral("-shm")));

        insertRow(db, QStringLiteral("after"));
        {
            // Counted once it is closed: while open, its read may hold a lock of its own.
            const Connection later = Connection::openReadOnly(m_path);
            QCOMPARE(rows(later), 2);
        }
        QCOMPARE(posixLocksOn(m_path), held);
    }

    // A folder that cannot take the -wal file is named as the cause, and nothing is made.
    void readOnlyFolderIsNamed()
    {
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(m_dir->path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        try {
            Connection::open(m_path);
            QFAIL("a database in a read-only folder opened for writing");
        } catch (const DatabaseError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("folder")), error.what());
            QVERIFY2(error.message().contains(m_dir->path()), error.what());
        }
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("kvtrd.mdb")});
    }

    // A write refused by the file's permissions names the file in the user's words.
    void readOnlyWriteNamesTheFile()
    {
        const Connection reader = Connection::openReadOnly(m_path);
        try {
            insertRow(reader, QStringLiteral("1"));
            QFAIL("a read-only connection wrote");
        } catch (const DatabaseError &error) {
            QVERIFY2(error.reason().contains(QFileInfo(m_path).absoluteFilePath()),
                     qPrintable(error.reason()));
        }
    }

    // Once one connection meets damage, no connection of the process writes to the file or
    // checkpoints it, not even the last one to close: the file and its -wal keep every byte,
    // and every refusal names both files. Reading goes on.
    void damagedFileIsLeftAsItWas()
    {
        QStringList rowsBefore{QStringLiteral("create index ix_tbyhm on tb_ddb (tbyhm)")};
        for (int i = 0; i < 40; ++i)
            rowsBefore << QStringLiteral("insert into tb_ddb (ddh, tbyhm, bz) values ('%1', "
                                         "'b%1', '%2')")
                              .arg(i)
                              .arg(QString(300, QLatin1Char('x')));
        rowsBefore << QStringLiteral("insert into tb_ddb (ddh, tbyhm) values ('gone', 'g')");
        writeDatabaseFile(m_path, rowsBefore);
        // The index keeps the entry of a row that is gone: only a read through it meets that.
        DamagedFiles::writeBehindIndex(m_path, QStringLiteral("ix_tbyhm"),
                                       {QStringLiteral("delete from tb_ddb where ddh = 'gone'")});
        // A write of an earlier run that never ended waits in the -wal.
        DamagedFiles::writeIntoWal(
            m_path, {QStringLiteral("update tb_ddb set bz = 'late' where ddh = '3'")});
        const QString wal = m_path + QStringLiteral("-wal");
        QVERIFY(QFileInfo(wal).size() > 0);
        const QByteArray fileBefore = DamagedFiles::fingerprint(m_path);
        const QByteArray walBefore = DamagedFiles::fingerprint(wal);
        const QString told = DatabaseError::damagedFileText(m_path);
        QVERIFY2(told.contains(QFileInfo(m_path).absoluteFilePath()) &&
                     told.contains(QFileInfo(wal).absoluteFilePath()),
                 qPrintable(told));
        const auto isDamage = [&told](const DatabaseError &error) {
            return (error.resultCode() & 0xff) == SQLITE_CORRUPT && error.reason() == told;
        };
        {
            Connection reader = Connection::open(m_path);
            Connection writer = Connection::open(m_path);
            const Connection bypass = Connection::open(m_path);
            // A unit under way on another connection before the damage shows.
            auto unit = std::make_unique<Transaction>(writer);
            insertRow(writer, QStringLiteral("pending"));

            try {
                Query read(reader);
                read.add(QStringLiteral("select bz from tb_ddb where tbyhm = 'g'"));
                read.exec();
                QFAIL("the damage was not met");
            } catch (const DatabaseError &error) {
                QVERIFY2(isDamage(error), error.what());
            }
            QVERIFY(Connection::isDamaged(m_path));

            // The unit under way is not committed; it is rolled back when it ends.
            try {
                unit->commit();
                QFAIL("a unit was committed to a damaged file");
            } catch (const DatabaseError &error) {
                QVERIFY2(isDamage(error), error.what());
            }
            unit.reset();
            // Nor is a write that goes round the program's statements, as SQLite's own calls
            // on a connection of another thread would.
            QVERIFY(RawSql::run(bypass, QStringLiteral("begin")).ok);
            QVERIFY(
                RawSql::run(bypass, QStringLiteral("insert into tb_ddb (ddh) values ('raw')")).ok);
            QVERIFY(!RawSql::run(bypass, QStringLiteral("commit")).ok);
            QVERIFY(sqlite3_get_autocommit(bypass.handle()));

            // No further write, on any connection, and no new connection for writing.
            for (const Connection &db : {reader, writer, bypass}) {
                try {
                    insertRow(db, QStringLiteral("after"));
                    QFAIL("a damaged file took a row");
                } catch (const DatabaseError &error) {
                    QVERIFY2(isDamage(error), error.what());
                }
                QVERIFY_THROWS_EXCEPTION(DatabaseError, Transaction{db});
            }
            try {
                Connection::open(m_path);
                QFAIL("a damaged file was opened for writing");
            } catch (const DatabaseError &error) {
                QVERIFY2(isDamage(error), error.what());
            }
            // Reading goes on, from the table itself.
            const auto notes = [](const Connection &db) {
                Query count(db);
                count.add(QStringLiteral("select count(bz) from tb_ddb"));
                count.exec();
                return count.next() ? count.value(0).toLongLong() : -1;
            };
            QCOMPARE(notes(writer), 40);
            QCOMPARE(notes(Connection::openReadOnly(m_path)), 40);
        }
        // Both closed: the last would have checkpointed the -wal into the file and removed it.
        QCOMPARE(DamagedFiles::fingerprint(m_path), fileBefore);
        QCOMPARE(DamagedFiles::fingerprint(wal), walBefore);
    }

    // A file made anew where a damaged one was (a scratch file the program makes again) is
    // another file: it takes writes.
    void newFileInPlaceOfADamagedOneIsUsed()
    {
        {
            QFile file(m_path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(4096, 'x'));
        }
        try {
            Connection::openOrCreate(m_path);
            QFAIL("a file that is no database opened");
        } catch (const DatabaseError &error) {
            QCOMPARE(error.resultCode() & 0xff, SQLITE_NOTADB);
        }
        QVERIFY(Connection::isDamaged(m_path));
        QVERIFY(QFile::remove(m_path));
        writeDatabaseFile(m_path, orderTable());
        QVERIFY(!Connection::isDamaged(m_path));
        const Connection db = Connection::open(m_path);
        insertRow(db, QStringLiteral("1"));
        QCOMPARE(rows(db), 1);
    }

    // A -wal or -shm file that cannot be written is refused at the open as a read-only
    // database file is, instead of failing every write later; nothing is changed.
    void readOnlyCompanionIsRefused_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("-wal") << "-wal";
        QTest::newRow("-shm") << "-shm";
    }
    void readOnlyCompanionIsRefused()
    {
        QFETCH(QString, suffix);
        DamagedFiles::writeIntoWal(m_path,
                                   {QStringLiteral("insert into tb_ddb (ddh) values ('1')")});
        const QString companion = m_path + suffix;
        QVERIFY(QFile::exists(companion));
        QVERIFY(QFile::setPermissions(companion, QFile::ReadOwner | QFile::ReadGroup));
        const auto restore = qScopeGuard(
            [&] { QFile::setPermissions(companion, QFile::ReadOwner | QFile::WriteOwner); });
        const QByteArray fileBefore = DamagedFiles::fingerprint(m_path);
        const QByteArray walBefore = DamagedFiles::fingerprint(m_path + QStringLiteral("-wal"));
        try {
            Connection::open(m_path);
            QFAIL("a database with a read-only companion opened for writing");
        } catch (const DatabaseError &error) {
            QVERIFY2(error.message().contains(QFileInfo(companion).absoluteFilePath()),
                     error.what());
            QVERIFY2(error.message().contains(QStringLiteral("read-only")), error.what());
        }
        QCOMPARE(DamagedFiles::fingerprint(m_path), fileBefore);
        QCOMPARE(DamagedFiles::fingerprint(m_path + QStringLiteral("-wal")), walBefore);
    }

    void rollbackLeavesNoRow()
    {
        Connection db = Connection::open(m_path);
        {
            Transaction transaction(db);
            insertRow(db, QStringLiteral("1"));
            insertRow(db, QStringLiteral("2"));
            QCOMPARE(rows(db), 2);
        }
        QCOMPARE(rows(db), 0);
        {
            Transaction transaction(db);
            insertRow(db, QStringLiteral("1"));
            transaction.commit();
            QVERIFY_THROWS_EXCEPTION(DatabaseError, transaction.commit());
        }
        QCOMPARE(rows(db), 1);
    }

    // A unit of work run inside another is a savepoint: its rollback undoes only its own rows,
    // and its commit is undone with the outer transaction.
    void nestedUnitsAreSavepoints()
    {
        Connection db = Connection::open(m_path);
        {
            Transaction outer(db);
            insertRow(db, QStringLiteral("outer"));
            {
                Transaction inner(db);
                insertRow(db, QStringLiteral("inner"));
            }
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
        QCOMPARE(rows(db), 2);
    }

    // A file found damaged by another program is left alone here as well, by a connection opened
    // before the damage was found and by every one opened after, whatever touched the file in
    // between: the mark beside the file names it by device, inode and birth, which no touch,
    // chmod, hard link or commit changes. Nothing is written, not even by the last close.
    void damageFoundByAnotherProgramIsKept_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("nothing") << "nothing";
        QTest::newRow("touch") << "touch";
        QTest::newRow("chmod to the same mode") << "chmod";
        QTest::newRow("hard link") << "link";
        QTest::newRow("another program's commit") << "commit";
    }
    void damageFoundByAnotherProgramIsKept()
    {
        QFETCH(QString, change);
        QStringList rowsBefore{QStringLiteral("create index ix_tbyhm on tb_ddb (tbyhm)")};
        for (int i = 0; i < 40; ++i)
            rowsBefore << QStringLiteral("insert into tb_ddb (ddh, tbyhm, bz) values ('%1', "
                                         "'b%1', '%2')")
                              .arg(i)
                              .arg(QString(300, QLatin1Char('x')));
        rowsBefore << QStringLiteral("insert into tb_ddb (ddh, tbyhm) values ('gone', 'g')");
        writeDatabaseFile(m_path, rowsBefore);
        DamagedFiles::writeBehindIndex(m_path, QStringLiteral("ix_tbyhm"),
                                       {QStringLiteral("delete from tb_ddb where ddh = 'gone'")});
        const QByteArray path = QFile::encodeName(m_path);
        // Open here before the other program meets the damage.
        Connection early = Connection::open(m_path);
        QCOMPARE(otherProgram("--meet-damage", m_path), 0);
        QVERIFY(QFile::exists(DatabaseFile::markerPathFor(m_path)));

        struct stat info = {};
        QCOMPARE(::stat(path.constData(), &info), 0);
        if (change == QLatin1String("touch")) {
            QCOMPARE(::utimensat(AT_FDCWD, path.constData(), nullptr, 0), 0);
        } else if (change == QLatin1String("chmod")) {
            QCOMPARE(::chmod(path.constData(), info.st_mode & 07777), 0);
        } else if (change == QLatin1String("link")) {
            QCOMPARE(::link(path.constData(), QFile::encodeName(m_path + ".link").constData()), 0);
        } else if (change == QLatin1String("commit")) {
            QCOMPARE(otherProgram("--raw-commit", m_path), 0);
        }
        struct stat after = {};
        QCOMPARE(::stat(path.constData(), &after), 0);
        if (change != QLatin1String("nothing"))
            QVERIFY(after.st_ctim.tv_sec != info.st_ctim.tv_sec ||
                    after.st_ctim.tv_nsec != info.st_ctim.tv_nsec);

        const QStringList files{m_path, m_path + QStringLiteral("-wal"),
                                m_path + QStringLiteral("-shm")};
        QList<QByteArray> before;
        for (const QString &file : files)
            before << DamagedFiles::fingerprint(file);
        const auto isDamage = [](const DatabaseError &error) {
            return (error.resultCode() & 0xff) == SQLITE_CORRUPT;
        };
        try {
            insertRow(early, QStringLiteral("early"));
            QFAIL("a connection opened before the damage was found wrote");
        } catch (const DatabaseError &error) {
            QVERIFY2(isDamage(error), error.what());
        }
        QVERIFY_THROWS_EXCEPTION(DatabaseError, Transaction{early});
        try {
            Connection::open(m_path);
            QFAIL("a damaged file was opened for writing");
        } catch (const DatabaseError &error) {
            QVERIFY2(isDamage(error), error.what());
        }
        QVERIFY(Connection::isDamaged(m_path));
        // The last connection to close leaves the -wal as it is.
        early.close();
        for (qsizetype i = 0; i < files.size(); ++i)
            QVERIFY2(DamagedFiles::fingerprint(files.at(i)) == before.at(i),
                     qPrintable(files.at(i)));
    }

    // The connections of a file whose check has not ended close without a checkpoint: the
    // -wal's pages reach the file only once the check has passed.
    void closeDuringThePageCheckLeavesTheFile()
    {
        Connection::open(m_path).close();
        DamagedFiles::writeIntoWal(m_path,
                                   {QStringLiteral("insert into tb_ddb (ddh) values ('early')")});
        const QString wal = m_path + QStringLiteral("-wal");
        const QByteArray fileBefore = DamagedFiles::fingerprint(m_path);
        const QByteArray walBefore = DamagedFiles::fingerprint(wal);
        const std::shared_ptr<DatabaseFile> file = DatabaseFile::of(m_path);
        QVERIFY(file);
        file->beginCheck();
        Connection::open(m_path).close();
        QCOMPARE(DamagedFiles::fingerprint(m_path), fileBefore);
        QCOMPARE(DamagedFiles::fingerprint(wal), walBefore);
        file->endCheck();
        Connection::open(m_path).close();
        QVERIFY(DamagedFiles::fingerprint(m_path) != fileBefore);
    }

    // A damage mark beside the file that names another file (the marked one was replaced by
    // another, put in its place) is removed at the first open of the file there now, here or in
    // another program, and that file takes writes. A mark that names the file there stays.
    void staleMarkIsRemovedAtOpen_data()
    {
        QTest::addColumn<bool>("here");
        QTest::newRow("opened here") << true;
        QTest::newRow("opened by another program") << false;
    }
    void staleMarkIsRemovedAtOpen()
    {
        QFETCH(bool, here);
        const QString marker = DatabaseFile::markerPathFor(m_path);
        Connection::markDamaged(m_path);
        QVERIFY(QFile::exists(marker));
        // Another file put in its place: made beside it, so that it gets another inode.
        const QString replacement = m_dir->filePath(QStringLiteral("replacement.mdb"));
        writeDatabaseFile(replacement, orderTable());
        QCOMPARE(::rename(QFile::encodeName(replacement).constData(),
                          QFile::encodeName(m_path).constData()),
                 0);
        QVERIFY(QFile::exists(marker));
        if (here)
            Connection::open(m_path).close();
        else
            QCOMPARE(otherProgram("--open-and-close", m_path), 0);
        QVERIFY(!QFile::exists(marker));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("kvtrd.mdb")});
        {
            const Connection db = Connection::open(m_path);
            insertRow(db, QStringLiteral("1"));
            QCOMPARE(rows(db), 1);
        }

        // Found damaged in its turn: that mark names it, and no open removes it.
        Connection::markDamaged(m_path);
        const QByteArray markBefore = DamagedFiles::fingerprint(marker);
        QCOMPARE(otherProgram("--open-and-close", m_path), 1);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, Connection::open(m_path));
        QCOMPARE(DamagedFiles::fingerprint(marker), markBefore);
    }

    // Another program's commit under way when this one finds the file damaged ends before the
    // mark is written, and no commit of that program comes after the mark: the mark waits for
    // the file's write lock, which the commit holds while it looks at the mark.
    void markWaitsForACommitUnderWay()
    {
        const QString marker = DatabaseFile::markerPathFor(m_path);
        QProcess other;
        other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        other.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--hold-write"), m_path});
        const auto readLine = [&other] {
            while (!other.canReadLine()) {
                if (!other.waitForReadyRead(TestWaits::programMs))
                    return QByteArray();
            }
            return other.readLine().trimmed();
        };
        QCOMPARE(readLine(), QByteArray("holding"));

        QSemaphore events;
        std::atomic<bool> waitedForWriter = false;
        std::atomic<bool> marked = false;
        DatabaseFile::setWriterWaitObserver([&] {
            waitedForWriter = true;
            events.release();
        });
        const auto noObserver = qScopeGuard([] { DatabaseFile::setWriterWaitObserver({}); });
        std::thread marking([&] {
            Connection::markDamaged(m_path);
            marked = true;
            events.release();
        });
        // On a failure too: the other program commits and ends, and the marking with it.
        const auto joined = qScopeGuard([&] {
            if (other.state() != QProcess::NotRunning) {
                other.write("commit\n");
                other.closeWriteChannel();
            }
            marking.join();
            other.waitForFinished(TestWaits::programMs);
        });
        QVERIFY(events.tryAcquire(1, TestWaits::eventMs));
        QVERIFY2(waitedForWriter && !marked, "the mark did not wait for the commit under way");
        QVERIFY(!QFile::exists(marker));

        other.write("commit\n");
        QCOMPARE(readLine(), QByteArray("committed"));
        QVERIFY(events.tryAcquire(1, TestWaits::eventMs));
        QVERIFY(marked);
        QVERIFY(QFile::exists(marker));
        const QStringList files{m_path, m_path + QStringLiteral("-wal")};
        QList<QByteArray> before;
        for (const QString &file : files)
            before << DamagedFiles::fingerprint(file);
        // Its next write finds the mark.
        other.write("write\n");
        QCOMPARE(readLine(), QByteArray("refused"));
        QVERIFY(other.waitForFinished(TestWaits::programMs));
        QCOMPARE(other.exitCode(), 0);
        for (qsizetype i = 0; i < files.size(); ++i)
            QVERIFY2(DamagedFiles::fingerprint(files.at(i)) == before.at(i),
                     qPrintable(files.at(i)));
    }

    // Another program holding the write lock makes a write wait instead of failing.
    void writeWaitsForAnotherWriter()
    {
        Connection db = Connection::open(m_path);
        std::atomic<bool> locked = false;
        std::atomic<int> otherResult = -1;
        std::thread other([&] {
            sqlite3 *handle = nullptr;
            sqlite3_open(m_path.toUtf8().constData(), &handle);
            sqlite3_exec(handle, "begin immediate; insert into tb_ddb (ddh) values ('other')",
                         nullptr, nullptr, nullptr);
            locked = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            otherResult = sqlite3_exec(handle, "commit", nullptr, nullptr, nullptr);
            sqlite3_close(handle);
        });
        while (!locked)
            std::this_thread::yield();
        try {
            insertRow(db, QStringLiteral("mine"));
        } catch (const DatabaseError &e) {
            other.join();
            QFAIL(e.what());
        }
        other.join();
        QCOMPARE(otherResult.load(), SQLITE_OK);
        QCOMPARE(rows(db), 2);
    }
};

// A line of the other program to the test.
void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Waits for a line from the test; false at the end of the input.
bool heard()
{
    char line[64];
    return std::fgets(line, sizeof line, stdin) != nullptr;
}

// "--open-and-close <file>": the other process of connectionsKeepTheirLocks.
// "--hold-write <file>": the other program of markWaitsForACommitUnderWay: writes a row in a
// transaction, says "holding", commits at the next line ("committed" or "refused"), then writes
// another row at the next line ("written" or "refused").
// "--meet-damage <file>": another program that meets the damage of
// damageFoundByAnotherProgramIsKept (exit code 0 when it did); "--raw-commit <file>": another
// program that writes to the file with SQLite's own calls, knowing nothing of marks.
int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--meet-damage") == 0) {
        try {
            const Connection db = Connection::open(QString::fromLocal8Bit(argv[2]));
            Query read(db);
            read.add(QStringLiteral("select bz from tb_ddb where tbyhm = 'g'"));
            read.exec();
            return 1;
        } catch (const DatabaseError &error) {
            return (error.resultCode() & 0xff) == SQLITE_CORRUPT ? 0 : 1;
        }
    }
    if (argc == 3 && qstrcmp(argv[1], "--hold-write") == 0) {
        const auto write = [](const Connection &db, const char *ddh) {
            Query q(db);
            q.add(QStringLiteral("insert into tb_ddb (ddh) values (:ddh)"));
            q.bindText(QStringLiteral("ddh"), QString::fromLatin1(ddh));
            q.exec();
        };
        try {
            const Connection db = Connection::open(QString::fromLocal8Bit(argv[2]));
            {
                Transaction held(db);
                write(db, "held");
                say("holding");
                if (!heard())
                    return 1;
                try {
                    held.commit();
                    say("committed");
                } catch (const DatabaseError &) {
                    say("refused");
                }
            }
            if (!heard())
                return 1;
            try {
                write(db, "after");
                say("written");
            } catch (const DatabaseError &) {
                say("refused");
            }
            return 0;
        } catch (const DatabaseError &error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    if (argc == 3 && qstrcmp(argv[1], "--raw-commit") == 0) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE, nullptr);
        const int rc =
            sqlite3_exec(db, "insert into tb_ddb (ddh) values ('raw')", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return rc == SQLITE_OK ? 0 : 1;
    }
    if (argc == 3 && qstrcmp(argv[1], "--open-and-close") == 0) {
        try {
            Connection db = Connection::open(QString::fromLocal8Bit(argv[2]));
            Query read(db);
            read.add(QStringLiteral("select count(*) from tb_ddb"));
            read.exec();
            db.close();
            return 0;
        } catch (const DatabaseError &error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    QCoreApplication app(argc, argv);
    TestConnection test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_connection.moc"
