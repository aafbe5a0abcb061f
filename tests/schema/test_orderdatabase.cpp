#include <cstdio>
#include <functional>
#include <thread>

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include "clock.h"
#include "connection.h"
#include "damagedfiles.h"
#include "databaseerror.h"
#include "intervals.h"
#include "orderdatabase.h"
#include "rawsql.h"
#include "sqlstatement.h"
#include "sqlvalue.h"
#include "testfolders.h"
#include "testwaits.h"

namespace {

const QDate today(2027, 3, 8);

QByteArray fingerprint(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Runs statements on a database file through a connection of its own.
void change(const QString &path, const QStringList &statements)
{
    const Connection db = Connection::openOrCreate(path);
    for (const QString &sql : statements)
        QVERIFY2(RawSql::run(db, sql).ok, qPrintable(sql));
}

QVariantList column(const Connection &db, const QString &sql)
{
    QVariantList values;
    for (const QVariantList &row : RawSql::run(db, sql).rows)
        values.append(row.value(0));
    return values;
}

} // namespace

class TestOrderDatabase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { Clock::setFixed(QDateTime(today, QTime(18, 5))); }
    void cleanup() { Clock::setFixed({}); }

    void createdDatabaseOpens()
    {
        TestFolders folders;
        const QString path = orderDatabasePath(folders.home());
        QCOMPARE(path, folders.home() + QStringLiteral("/dat/kvtrd.mdb"));
        QVERIFY(!QDir(folders.homeFile(QStringLiteral("dat"))).exists());
        createOrderDatabase(path);
        QVERIFY(QFileInfo(path).isFile());
        // Nothing is left beside it from the making.
        QCOMPARE(QDir(folders.homeFile(QStringLiteral("dat"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("kvtrd.mdb")});

        Connection db = openOrderDatabase(folders.home());
        QVERIFY(db.isOpen());
        QCOMPARE(column(db, QStringLiteral("select rq from tb_rqb")),
                 QVariantList{SqlValue::date(today)});
    }

    void createNeverReplacesAFile()
    {
        TestFolders folders;
        const QString path = orderDatabasePath(folders.home());
        createOrderDatabase(path);
        change(path, {QStringLiteral("update tb_qsxhb set qsxh = 77")});
        const QByteArray before = fingerprint(path);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, createOrderDatabase(path));
        QCOMPARE(fingerprint(path), before);
    }

    void missingFileIsNotCreated()
    {
        TestFolders folders;
        QVERIFY_THROWS_EXCEPTION(DatabaseError, openOrderDatabase(folders.home()));
        QVERIFY(!QFile::exists(orderDatabasePath(folders.home())));
    }

    void damagedFileFailsCleanly_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("named");
        QTest::newRow("no courier ordinals")
            << QStringList{QStringLiteral("drop table tb_kdpmb")} << "tb_kdpmb";
        QTest::newRow("no one-row table") << QStringList{QStringLiteral("drop table szb")} << "szb";
        QTest::newRow("staging lacks a column")
            << QStringList{QStringLiteral("drop table tb_ddexcelb"),
                           QStringLiteral("create table tb_ddexcelb (ddh text, sfxz integer)")}
            << "qzbz";
        QTest::newRow("columns in another order")
            << QStringList{QStringLiteral("drop table tb_hdb"),
                           QStringLiteral("create table tb_hdb (iid integer primary key, cpmc "
                                          "text, hbxh integer, cpxhgg text, oldiid integer)")}
            << "tb_hdb";
    }

    void damagedFileFailsCleanly()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, named);
        TestFolders folders;
        const QString path = orderDatabasePath(folders.home());
        createOrderDatabase(path);
        change(path, statements);
        try {
            openOrderDatabase(folders.home());
            QFAIL("a damaged database opened");
        } catch (const DatabaseError &error) {
            QVERIFY2(error.message().contains(named), qPrintable(error.message()));
        }
    }

    void notADatabaseFails()
    {
        TestFolders folders;
        const QString path = orderDatabasePath(folders.home());
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, openOrderDatabase(folders.home()));
    }

    // The seller is told which file and what is wrong with it.
    void refusalNamesTheFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("told"); // %1: the file
        const QString unusable = QStringLiteral(
            "数据文件“%1”无法使用：它已损坏、不是本程序的订单数据库，或正被其他程序锁定。");
        QTest::newRow("missing") << "missing"
                                 << "找不到数据文件“%1”，程序无法打开订单数据。";
        QTest::newRow("read-only") << "read-only"
                                   << "数据文件“%1”是只读的，程序不能在其中保存订单。";
        QTest::newRow("a folder in its place") << "folder"
                                               << "找不到数据文件“%1”，程序无法打开订单数据。";
        // To be kept as it is: it may be an order database whose first page was overwritten.
        QTest::newRow("not a database") << "garbage" << QString(); // damagedFileText()
        QTest::newRow("order database without a table") << "damaged" << unusable;
    }

    void refusalNamesTheFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, told);
        TestFolders folders;
        const QString path = orderDatabasePath(folders.home());
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("garbage")) {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        } else if (kind != QLatin1String("missing")) {
            createOrderDatabase(path);
            if (kind == QLatin1String("damaged"))
                change(path, {QStringLiteral("drop table szb")});
            else
                QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        }
        const QString expected =
            told.isEmpty() ? DatabaseError::damagedFileText(path) : told.arg(path);
        try {
            openOrderDatabase(folders.home());
            QFAIL("the database opened");
        } catch (const DatabaseError &error) {
            QCOMPARE(error.userText(), expected);
            QCOMPARE(orderDatabaseRefusal(path), expected);
        }
    }

    // A file that is refused is left exactly as it was: an empty file does not become an
    // SQLite file, and a foreign database keeps its journal mode.
    void refusedFileIsLeftAsItWas_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty file") << "empty";
        QTest::newRow("foreign database") << "foreign";
        QTest::newRow("order database without a table") << "damaged";
        // SQLite would make -wal and -shm files with the file's own permissions, and they
        // would stay read-only after the seller makes the file writable.
        QTest::newRow("read-only WAL database") << "read-only";
        // Passes the schema check; switching it to WAL would write its header.
        QTest::newRow("damaged pages") << "pages";
        // Read as it lies on disk: a connection that only reads would make a -wal and -shm.
        QTest::newRow("WAL order database without a table, no -wal") << "wal without a table";
    }

    void refusedFileIsLeftAsItWas()
    {
        QFETCH(QString, kind);
        TestFolders folders;
        const QString path = orderDatabasePath(folders.home());
        const QDir folder(QFileInfo(path).absolutePath());
        QVERIFY(QDir().mkpath(folder.path()));
        if (kind == QLatin1String("empty")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("foreign")) {
            change(path, {QStringLiteral("create table foo (a text)"),
                          QStringLiteral("insert into foo values ('x')")});
        } else if (kind == QLatin1String("read-only")) {
            createOrderDatabase(path);
            openOrderDatabase(folders.home()).close();
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        } else if (kind == QLatin1String("pages")) {
            createOrderDatabase(path);
            QStringList rows;
            for (int i = 0; i < 300; ++i)
                rows << QStringLiteral("insert into tb_ddb (ddh, bz, sjcjrq) values ('%1', '%2', "
                                       "'2027-03-01 00:00:00')")
                            .arg(i)
                            .arg(QString(200, QLatin1Char('x')));
            change(path, rows);
            // No connection is open: the bytes of a page in the middle are overwritten.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const qint64 pages = file.size() / 4096;
            QVERIFY(pages > 10);
            QVERIFY(file.seek((pages / 2) * 4096));
            file.write(QByteArray(4096, '\xff'));
        } else if (kind == QLatin1String("wal without a table")) {
            createOrderDatabase(path);
            change(path,
                   {QStringLiteral("pragma journal_mode = wal"), QStringLiteral("drop table szb")});
            QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
        } else {
            createOrderDatabase(path);
            change(path, {QStringLiteral("drop table szb")});
        }
        const QByteArray before = fingerprint(path);
        const qint64 size = QFileInfo(path).size();

        try {
            openOrderDatabase(folders.home());
            QFAIL("the database opened");
        } catch (const DatabaseError &error) {
            if (kind == QLatin1String("read-only"))
                QCOMPARE(
                    error.userText(),
                    QStringLiteral("数据文件“%1”是只读的，程序不能在其中保存订单。").arg(path));
        }
        QCOMPARE(QFileInfo(path).size(), size);
        QCOMPARE(fingerprint(path), before);
        // No journal or WAL file was made beside it either; damaged pages are marked so.
        QStringList beside{QStringLiteral("kvtrd.mdb")};
        if (kind == QLatin1String("pages"))
            beside << QStringLiteral("kvtrd.mdb.damaged");
        QCOMPARE(folder.entryList(QDir::Files), beside);
        QVERIFY2(!orderDatabaseRefusal(path).contains(QStringLiteral("-wal")),
                 qPrintable(orderDatabaseRefusal(path)));
        if (kind == QLatin1String("read-only")) {
            // Made writable again, the file opens and takes writes.
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
            const Connection db = openOrderDatabase(folders.home());
            QVERIFY(RawSql::run(db, QStringLiteral("insert into tb_ddb (ddh, sjcjrq) values "
                                                   "('1', '2027-03-01 00:00:00')"))
                        .ok);
        } else if (kind != QLatin1String("empty")) {
            const Connection look = Connection::openReadOnly(path);
            QCOMPARE(column(look, QStringLiteral("pragma journal_mode")),
                     QVariantList{kind == QLatin1String("wal without a table")
                                      ? QStringLiteral("wal")
                                      : QStringLiteral("delete")});
        }
    }

    // A WAL file with a -wal that no other program has open was left by a run that did not end:
    // it is read whole, with what the -wal lays over it, before anything is written. A -wal of
    // another order database (a careless restore), an earlier -wal of the file's own put back
    // beside it (its pages mix with later ones: only the indexes show it) and damaged pages are
    // refused, the seller is told to keep the file and its -wal, and both keep every byte. The
    // file's own -wal, left by a program that was killed, is no damage and keeps every order.
    // A file closed as any program closes it is not read at the open: its damage is refused
    // when a read meets it.
    void walFileIsCheckedAtOpen_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("checks"); // of a file left by a run
        QTest::newRow("own -wal of a killed run") << "own" << 1;
        QTest::newRow("-wal of an earlier copy of the file") << "smaller" << 0;
        QTest::newRow("earlier own -wal, the file not grown since") << "earlier" << 1;
        QTest::newRow("damaged page, own -wal") << "pages" << 1;
        QTest::newRow("damaged page, no -wal") << "pages only" << 0;
    }
    void walFileIsCheckedAtOpen()
    {
        QFETCH(QString, kind);
        QFETCH(int, checks);
        TestFolders folders;
        const QString path = orderDatabasePath(folders.home());
        const QString wal = path + QStringLiteral("-wal");
        createOrderDatabase(path);
        change(path, DamagedFiles::orderRows(0, 20) << QStringLiteral("pragma journal_mode = wal"));
        if (kind == QLatin1String("smaller")) {
            // Another computer's copy of the file, taken when it had 20 orders, wrote on; its
            // -wal is put beside the file, which has gone on to 300 orders.
            DamagedFiles::layStrayWal(
                path, folders.root() + QStringLiteral("/other.mdb"),
                DamagedFiles::orderRows(20, 300),
                {QStringLiteral("delete from tb_ddb where ddh in ('A3', 'A4')"),
                 QStringLiteral("update tb_ddb set bz = 'other' where ddh = 'A9'")});
        } else {
            change(path, DamagedFiles::orderRows(20, 300));
        }
        if (kind == QLatin1String("own")) {
            DamagedFiles::writeIntoWal(path, {QStringLiteral("update tb_ddb set bz = 'late' "
                                                             "where ddh = 'A7'")});
        } else if (kind == QLatin1String("earlier")) {
            // A copy of dat/ taken while a program ran holds this -wal; later work changes the
            // buyer of the same order without the file growing, and the copy's -wal is put
            // back beside the file.
            DamagedFiles::writeIntoWal(path, {QStringLiteral("update tb_ddb set bz = 'late' "
                                                             "where ddh = 'A7'")});
            const QString earlier = folders.root() + QStringLiteral("/earlier-wal");
            QVERIFY(QFile::copy(wal, earlier));
            DamagedFiles::write(
                path, {QStringLiteral("update tb_ddb set tbyhm = 'zA7' where ddh = 'A7'")});
            QVERIFY(!QFile::exists(wal));
            QVERIFY(QFile::copy(earlier, wal));
        } else if (kind != QLatin1String("smaller")) {
            const int page = DamagedFiles::middleLeafPage(path, QStringLiteral("tb_ddb"));
            if (kind == QLatin1String("pages"))
                DamagedFiles::writeIntoWal(path, {QStringLiteral("update tb_ddb set bz = 'late' "
                                                                 "where ddh = 'A7'")});
            DamagedFiles::overwritePage(path, page);
        }
        const QByteArray fileBefore = DamagedFiles::fingerprint(path);
        const QByteArray walBefore = DamagedFiles::fingerprint(wal);
        const int checksBefore = leftFileChecksRun();

        if (kind == QLatin1String("own")) {
            const Connection db = openOrderDatabase(folders.home());
            QCOMPARE(leftFileChecksRun() - checksBefore, checks);
            QCOMPARE(column(db, QStringLiteral("select bz from tb_ddb where ddh = 'A7'")),
                     QVariantList{QStringLiteral("late")});
            QCOMPARE(column(db, QStringLiteral("select count(*) from tb_ddb")), QVariantList{300});
            return;
        }
        if (kind == QLatin1String("pages only")) {
            // Opened at once; the first read of the damaged page finds it.
            const Connection db = openOrderDatabase(folders.home());
            QCOMPARE(leftFileChecksRun() - checksBefore, checks);
            QVERIFY_THROWS_EXCEPTION(
                DatabaseError,
                SqlStatement(db, QStringLiteral("select count(bz) from tb_ddb")).step());
            QVERIFY(Connection::isDamaged(path));
        } else {
            try {
                openOrderDatabase(folders.home());
                QFAIL("the damaged database opened");
            } catch (const DatabaseError &error) {
                QCOMPARE(error.userText(), DatabaseError::damagedFileText(path));
                QCOMPARE(orderDatabaseRefusal(path), error.userText());
            }
            QCOMPARE(leftFileChecksRun() - checksBefore, checks);
            QVERIFY2(orderDatabaseRefusal(path).contains(wal),
                     qPrintable(orderDatabaseRefusal(path)));
        }
        QVERIFY(Connection::isDamaged(path));
        QCOMPARE(DamagedFiles::fingerprint(path), fileBefore);
        if (kind != QLatin1String("pages only"))
            QCOMPARE(DamagedFiles::fingerprint(wal), walBefore);
        // Refused again, without another look at the file.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, openOrderDatabase(folders.home()));
        QCOMPARE(leftFileChecksRun() - checksBefore, checks);
    }

    // The whole file is read only where a -wal could be replayed into it: after a run that
    // did not end, on the runner the caller gives (the main program runs it on a thread under
    // its wait window). A clean end, a -wal that another program holds open (it checked the
    // file when it opened it) and a file not yet in WAL mode (read before the open switches
    // it, as it always was) run no such check.
    void checkRunsOnlyForAFileLeftByARun_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("checks");
        QTest::newRow("clean end") << "clean" << 0;
        QTest::newRow("-wal of a killed run") << "killed" << 1;
        QTest::newRow("-wal, another program has the file open") << "held" << 0;
        QTest::newRow("not yet in WAL mode") << "rollback" << 0;
    }
    void checkRunsOnlyForAFileLeftByARun()
    {
        QFETCH(QString, kind);
        QFETCH(int, checks);
        TestFolders folders;
        const QString path = orderDatabasePath(folders.home());
        createOrderDatabase(path);
        if (kind != QLatin1String("rollback"))
            change(path, {QStringLiteral("pragma journal_mode = wal")});
        change(path, DamagedFiles::orderRows(0, 30));
        if (kind == QLatin1String("killed") || kind == QLatin1String("held"))
            DamagedFiles::writeIntoWal(
                path, {QStringLiteral("update tb_ddb set bz = 'late' where ddh = 'A7'")});
        QProcess holder;
        if (kind == QLatin1String("held")) {
            holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), path});
            QVERIFY(holder.waitForReadyRead(TestWaits::programMs));
            QVERIFY(Connection::isOpenInAnotherProcess(path));
        }
        const int checksBefore = leftFileChecksRun();
        int runs = 0;
        bool onAnotherThread = false;
        const LeftFileCheckRunner runner = [&](const LeftFileCheck &check) {
            ++runs;
            const std::thread::id caller = std::this_thread::get_id();
            std::thread worker([&] {
                onAnotherThread = std::this_thread::get_id() != caller;
                check.run();
            });
            worker.join();
        };
        {
            const Connection db = openOrderDatabase(folders.home(), runner);
            QCOMPARE(leftFileChecksRun() - checksBefore, checks);
            QCOMPARE(runs, checks);
            QCOMPARE(onAnotherThread, checks > 0);
            QCOMPARE(column(db, QStringLiteral("select count(*) from tb_ddb")), QVariantList{30});
            if (kind != QLatin1String("clean") && kind != QLatin1String("rollback"))
                QCOMPARE(column(db, QStringLiteral("select bz from tb_ddb where ddh = 'A7'")),
                         QVariantList{QStringLiteral("late")});
            // What it checked may be written now.
            QVERIFY(RawSql::run(db, QStringLiteral("update tb_ddb set bz = 'new' where ddh = 'A1'"))
                        .ok);
        }
        if (holder.state() != QProcess::NotRunning) {
            holder.closeWriteChannel();
            QVERIFY(holder.waitForFinished(TestWaits::programMs));
        }
    }

    // A -wal or -shm beside the file that cannot be written is refused as a read-only file
    // is: every write of the program would fail.
    void readOnlyCompanionIsNamed_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("-wal") << "-wal";
        QTest::newRow("-shm") << "-shm";
    }
    void readOnlyCompanionIsNamed()
    {
        QFETCH(QString, suffix);
        TestFolders folders;
        const QString path = orderDatabasePath(folders.home());
        createOrderDatabase(path);
        DamagedFiles::writeIntoWal(path, {QStringLiteral("update szb set mm = '2'")});
        const QString companion = path + suffix;
        QVERIFY(QFile::setPermissions(companion, QFile::ReadOwner | QFile::ReadGroup));
        const QByteArray fileBefore = DamagedFiles::fingerprint(path);
        const QByteArray walBefore = DamagedFiles::fingerprint(path + QStringLiteral("-wal"));
        try {
            openOrderDatabase(folders.home());
            QFAIL("the database opened");
        } catch (const DatabaseError &error) {
            QCOMPARE(error.userText(),
                     QStringLiteral("数据文件“%1”旁边的“%2”是只读的，程序不能保存订单，"
                                    "请让它可写。")
                         .arg(path, companion));
        }
        QCOMPARE(DamagedFiles::fingerprint(path), fileBefore);
        QCOMPARE(DamagedFiles::fingerprint(path + QStringLiteral("-wal")), walBefore);
        // Made writable again, the file opens and takes writes.
        QVERIFY(QFile::setPermissions(companion, QFile::ReadOwner | QFile::WriteOwner));
        const Connection db = openOrderDatabase(folders.home());
        QVERIFY(RawSql::run(db, QStringLiteral("insert into tb_ddb (ddh, sjcjrq) values "
                                               "('1', '2027-03-01 00:00:00')"))
                    .ok);
    }

    // A folder that cannot take the -wal file is named as the cause, not a damaged file.
    void readOnlyFolderIsNamed()
    {
        TestFolders folders;
        const QString path = orderDatabasePath(folders.home());
        createOrderDatabase(path);
        const QString folder = QFileInfo(path).absolutePath();
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        try {
            openOrderDatabase(folders.home());
            QFAIL("the database opened");
        } catch (const DatabaseError &error) {
            QCOMPARE(error.userText(),
                     QStringLiteral("数据文件夹“%1”是只读的，程序不能在其中记下订单数据的改动，"
                                    "请让它可写。")
                         .arg(folder));
        }
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("kvtrd.mdb")});
    }

    void lostRowsComeBack_data()
    {
        QTest::addColumn<QStringList>("orders");
        QTest::addColumn<int>("counter");
        QTest::newRow("no orders") << QStringList{} << 0;
        QTest::newRow("numbered orders")
            << QStringList{QStringLiteral(
                               "insert into tb_ddb (hbxh, sjcjrq) values (5, '2027-03-01 "
                               "00:00:00')"),
                           QStringLiteral(
                               "insert into tb_ddb (hbxh, sjcjrq) values (9, '2027-03-02 "
                               "00:00:00')"),
                           QStringLiteral(
                               "insert into tb_ddb (hbxh, sjcjrq) values (0, '2027-03-03 "
                               "00:00:00')")}
            << 9;
    }

    void lostRowsComeBack()
    {
        QFETCH(QStringList, orders);
        QFETCH(int, counter);
        TestFolders folders;
        const QString path = orderDatabasePath(folders.home());
        createOrderDatabase(path);
        change(path, orders + QStringList{QStringLiteral("delete from tb_qsxhb"),
                                          QStringLiteral("delete from szb"),
                                          QStringLiteral("delete from tb_rqb")});

        Connection db = openOrderDatabase(folders.home());
        QCOMPARE(column(db, QStringLiteral("select qsxh from tb_qsxhb")), QVariantList{counter});
        QCOMPARE(column(db, QStringLiteral("select mm from szb")),
                 QVariantList{QStringLiteral("1")});
        QCOMPARE(column(db, QStringLiteral("select rq from tb_rqb")),
                 QVariantList{SqlValue::date(today)});
        db.close();

        // Opening again adds nothing.
        db = openOrderDatabase(folders.home());
        QCOMPARE(column(db, QStringLiteral("select count(*) from tb_qsxhb")), QVariantList{1});
        QCOMPARE(column(db, QStringLiteral("select count(*) from szb")), QVariantList{1});
        QCOMPARE(column(db, QStringLiteral("select count(*) from tb_rqb")), QVariantList{1});
    }

    void presentRowsStay()
    {
        TestFolders folders;
        const QString path = orderDatabasePath(folders.home());
        createOrderDatabase(path);
        change(path, {QStringLiteral("insert into tb_ddb (hbxh, sjcjrq) values (50, '2027-03-01 "
                                     "00:00:00')"),
                      QStringLiteral("update tb_qsxhb set qsxh = 42"),
                      QStringLiteral("update szb set mm = '2'"),
                      QStringLiteral("update tb_rqb set rq = '2026-01-02 00:00:00'")});
        Connection db = openOrderDatabase(folders.home());
        QCOMPARE(restoreOneRowTables(db), QStringList());
        QCOMPARE(column(db, QStringLiteral("select qsxh from tb_qsxhb")), QVariantList{42});
        QCOMPARE(column(db, QStringLiteral("select mm from szb")),
                 QVariantList{QStringLiteral("2")});
        QCOMPARE(column(db, QStringLiteral("select rq from tb_rqb")),
                 QVariantList{QStringLiteral("2026-01-02 00:00:00")});
    }

    void opensWhileAnotherProgramWrites()
    {
        TestFolders folders;
        const QString path = orderDatabasePath(folders.home());
        createOrderDatabase(path);
        {
            Connection writer = Connection::open(path);
            QVERIFY(RawSql::run(writer, QStringLiteral("begin immediate")).ok);
            // An ordinary open only reads, so the other program's write lock does not stop it.
            Connection db = openOrderDatabase(folders.home());
            QCOMPARE(column(db, QStringLiteral("select count(*) from tb_qsxhb")), QVariantList{1});
            QVERIFY(RawSql::run(writer, QStringLiteral("rollback")).ok);
            writer.close();
        }
    }

    // The start-up list and the courier and province lists of the navigator trees are read in
    // index order: on a shop with many orders a sort of the whole table would hold up the
    // first showing.
    void startUpListsNeedNoSort_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("start-up list") << "select * from tb_ddb order by  tbyhm,iid";
        QTest::newRow("couriers")
            << "select distinct kdmc from tb_ddb where kdmc<> :kdmc order by kdmc ";
        QTest::newRow("provinces")
            << "select distinct sfsf from tb_ddb where sfsf <> :sfsf  order by sfsf ";
    }
    void startUpListsNeedNoSort()
    {
        QFETCH(QString, sql);
        TestFolders folders;
        createOrderDatabase(orderDatabasePath(folders.home()));
        Connection db = openOrderDatabase(folders.home());
        const RawSql::Result plan = RawSql::run(db, QStringLiteral("explain query plan ") + sql);
        QVERIFY2(plan.ok, qPrintable(plan.error));
        QStringList steps;
        for (const QVariantList &step : plan.rows)
            steps << step.value(3).toString();
        QVERIFY2(!steps.join(QLatin1Char(';')).contains(QLatin1String("TEMP B-TREE")),
                 qPrintable(steps.join(QLatin1Char(';'))));
        QVERIFY2(steps.join(QLatin1Char(';')).contains(QLatin1String("INDEX")),
                 qPrintable(steps.join(QLatin1Char(';'))));
    }

    // A file made before an index was added gets it by an upgrade (the main program runs it
    // as a job once its list shows; the open itself writes nothing for it), but never by
    // waiting for the other program's write lock: then it comes at a later start.
    void indexMissingFromAnOlderFileIsAdded()
    {
        TestFolders folders;
        const QString path = orderDatabasePath(folders.home());
        createOrderDatabase(path);
        change(path, {QStringLiteral("drop index ix_ddb_tbyhm")});
        const QString present =
            QStringLiteral("select count(*) from sqlite_master where name = 'ix_ddb_tbyhm'");
        {
            Connection writer = Connection::open(path);
            QVERIFY(RawSql::run(writer, QStringLiteral("begin immediate")).ok);
            // A wait for the lock would last far longer than the slowest open.
            Intervals::current().databaseBusy = TestWaits::programMs;
            QElapsedTimer timer;
            timer.start();
            Connection db = openOrderDatabase(folders.home());
            QVERIFY(hasIndexUpgrades(db));
            upgradeOrderIndexes(db);
            const qint64 took = timer.elapsed();
            Intervals::restoreDefaults();
            QVERIFY2(took < TestWaits::programMs, "the open waited for the lock");
            QCOMPARE(column(db, present), QVariantList{0});
            db.close();
            QVERIFY(RawSql::run(writer, QStringLiteral("rollback")).ok);
            writer.close();
        }

        // An open alone adds nothing.
        Connection db = openOrderDatabase(folders.home());
        QCOMPARE(column(db, present), QVariantList{0});
        upgradeOrderIndexes(db);
        QCOMPARE(column(db, present), QVariantList{1});
        QVERIFY(!hasIndexUpgrades(db));
        db.close();
        // Once there, an upgrade leaves the file as it is.
        const QByteArray before = fingerprint(path);
        db = openOrderDatabase(folders.home());
        upgradeOrderIndexes(db);
        db.close();
        QCOMPARE(fingerprint(path), before);
    }

    // An older file's narrow courier and province indexes give way to the wider ones that list
    // a navigator node's rows in order: dropped at the open that finds the replacement there,
    // never while the replacement is missing (the other program holding the write lock).
    void retiredIndexGoesOnceItsReplacementIsThere()
    {
        TestFolders folders;
        const QString path = orderDatabasePath(folders.home());
        createOrderDatabase(path);
        change(path, {QStringLiteral("drop index ix_ddb_kdmc_order"),
                      QStringLiteral("create index ix_ddb_kdmc on tb_ddb (kdmc)"),
                      QStringLiteral("create index ix_ddb_sfsf on tb_ddb (sfsf)")});
        const QString present = QStringLiteral(
            "select name from sqlite_master where name in ('ix_ddb_kdmc', 'ix_ddb_kdmc_order', "
            "'ix_ddb_sfsf', 'ix_ddb_sfsf_order') order by name");
        {
            Connection writer = Connection::open(path);
            QVERIFY(RawSql::run(writer, QStringLiteral("begin immediate")).ok);
            Intervals::current().databaseBusy = TestWaits::programMs;
            Connection db = openOrderDatabase(folders.home());
            upgradeOrderIndexes(db);
            Intervals::restoreDefaults();
            QCOMPARE(column(db, present),
                     (QVariantList{QStringLiteral("ix_ddb_kdmc"), QStringLiteral("ix_ddb_sfsf"),
                                   QStringLiteral("ix_ddb_sfsf_order")}));
            db.close();
            QVERIFY(RawSql::run(writer, QStringLiteral("rollback")).ok);
            writer.close();
        }
        Connection db = openOrderDatabase(folders.home());
        QVERIFY(hasIndexUpgrades(db));
        upgradeOrderIndexes(db);
        QVERIFY(!hasIndexUpgrades(db));
        QCOMPARE(column(db, present), (QVariantList{QStringLiteral("ix_ddb_kdmc_order"),
                                                    QStringLiteral("ix_ddb_sfsf_order")}));
    }

    // The unique product-name index comes to an older file at an open, but only once its
    // names are unique: a file that lists a name twice (in any case) still opens, keeps its
    // rows and is not written to, and the indexes after it in the schema still come.
    void uniqueProductIndexWaitsForUniqueNames()
    {
        TestFolders folders;
        const QString path = orderDatabasePath(folders.home());
        createOrderDatabase(path);
        change(path, {QStringLiteral("drop index ux_cpmcb_cpmc"),
                      QStringLiteral("drop index ix_kddhb_kddh"),
                      QStringLiteral("create index ix_cpmcb_cpmc on tb_cpmcb (cpmc)"),
                      QStringLiteral("insert into tb_cpmcb (cpmc, xhgg) values ('T恤', 'S')"),
                      QStringLiteral("insert into tb_cpmcb (cpmc, xhgg) values ('t恤', 'M')")});
        const QString present = QStringLiteral(
            "select name from sqlite_master where name in ('ux_cpmcb_cpmc', 'ix_kddhb_kddh') "
            "order by name");

        Connection db = openOrderDatabase(folders.home());
        upgradeOrderIndexes(db);
        QCOMPARE(column(db, present), QVariantList{QStringLiteral("ix_kddhb_kddh")});
        QCOMPARE(column(db, QStringLiteral("select xhgg from tb_cpmcb order by iid")),
                 (QVariantList{QStringLiteral("S"), QStringLiteral("M")}));
        db = Connection();
        const QByteArray before = fingerprint(path);
        db = openOrderDatabase(folders.home());
        upgradeOrderIndexes(db);
        db = Connection();
        QCOMPARE(fingerprint(path), before);

        change(path, {QStringLiteral("delete from tb_cpmcb where xhgg = 'M'")});
        db = openOrderDatabase(folders.home());
        upgradeOrderIndexes(db);
        QCOMPARE(column(db, present),
                 (QVariantList{QStringLiteral("ix_kddhb_kddh"), QStringLiteral("ux_cpmcb_cpmc")}));
        db = Connection();
    }

    void buildToolMakesOnlyMissingFiles()
    {
        TestFolders folders;
        const QString path = orderDatabasePath(folders.home());

        QProcess tool;
        tool.start(QStringLiteral(MAKEDB_PATH), {path});
        QVERIFY(tool.waitForFinished(TestWaits::programMs));
        QCOMPARE(tool.exitCode(), 0);
        QVERIFY(QFile::exists(path));
        openOrderDatabase(folders.home());

        // An existing file, even one that is no database, is left exactly as it is.
        const auto runKeeps = [&] {
            const QByteArray before = fingerprint(path);
            const QDateTime modified = QFileInfo(path).lastModified();
            tool.start(QStringLiteral(MAKEDB_PATH), {path});
            QVERIFY(tool.waitForFinished(TestWaits::programMs));
            QCOMPARE(tool.exitCode(), 0);
            QCOMPARE(fingerprint(path), before);
            QCOMPARE(QFileInfo(path).lastModified(), modified);
        };
        runKeeps();
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a database");
        file.close();
        runKeeps();
    }
};

// "--hold <file>": another program that has the file open, until its standard input closes.
int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--hold") == 0) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "select count(*) from tb_ddb", nullptr, nullptr, nullptr);
        std::printf("held\n");
        std::fflush(stdout);
        char buffer[16];
        while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
        }
        sqlite3_close(db);
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestOrderDatabase test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_orderdatabase.moc"
