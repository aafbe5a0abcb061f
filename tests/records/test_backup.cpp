/*
 * Tests the backup window, which copies the order database into a backup folder on a job thread,
 * records the backup day and reports the outcome through the installed prompter. Before each test,
 * init builds a RecordsFixture while the clock stands at the creation day, then moves the clock to
 * the backup day. So the day read back from tb_rqb tells a successful backup from one that changed
 * nothing. Each test opens a BackupWindow from the menu or at exit, starts the backup and waits
 * until JobService no longer runs a job for it. Results are read through separate read-only
 * connections (rowCounts, recordedDay), not through the window's own connection. cleanup deletes
 * the window and then the fixture, and resets the clock.
 */
#include <sys/stat.h>

#include <optional>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include "backupservice.h"
#include "backupwindow.h"
#include "clock.h"
#include "damagedfiles.h"
#include "databaseerror.h"
#include "dataset.h"
#include "fulldisk.h"
#include "handlerguard.h"
#include "jobservice.h"
#include "messageboxprompter.h"
#include "orderdatabase.h"
#include "recordsfixture.h"
#include "testwaits.h"

namespace {

// A day recorded at creation stays in tb_rqb until a backup succeeds: 2011-05-20 means no backup
// landed, 2011-05-28 means one did.
const QDate created(2011, 5, 20);
const QDate backupDay(2011, 5, 28);
// rowCounts reads these tables in this order, so value(0) is always the tb_ddb count.
const QStringList countedTables = {"tb_ddb", "tb_cpmcb", "tb_fhrxxb", "tb_kdmcb", "tb_rzb"};

QByteArray readAll(const QString &path)
{
    // An unreadable or missing file gives an empty array, which never equals expected contents
    // such as "previous backup".
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // On failure QVERIFY returns from this helper only; the test is marked failed but the calling
    // test goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Row counts of a database file, read through a connection of its own.
QList<int> rowCounts(const QString &path)
{
    QList<int> counts;
    // If the file cannot be opened as a database, the DatabaseError is swallowed and an empty list
    // comes back. A comparison with real counts then fails, and value(0) gives 0, without the test
    // throwing.
    try {
        const Connection db = Connection::openReadOnly(path);
        for (const QString &table : countedTables)
            counts << RecordsFixture::scalarIn(db, QStringLiteral("select count(*) from ") + table)
                          .toInt();
    } catch (const DatabaseError &) {
    }
    return counts;
}

QString recordedDay(const QString &home)
{
    // Gives an empty string when the database cannot be opened, which matches neither expected
    // day.
    try {
        const Connection db = Connection::openReadOnly(orderDatabasePath(home));
        return RecordsFixture::scalarIn(db, QStringLiteral("select rq from tb_rqb")).toString();
    } catch (const DatabaseError &) {
        return {};
    }
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Installed once before any test; the full-disk row later enters a FullDisk::Scope only around
    // its backup.
    void initTestCase() { FullDisk::install(); }
    void init();
    void cleanup();
    void defaultBackupFromMenu();
    void backupAtExitLeavesConnectionClosed();
    void windowAnswersDuringBackup();
    void chosenFolder();
    void failedBackupKeepsPreviousOne_data();
    void failedBackupKeepsPreviousOne();
    void databaseInUse();
    void chooserChecks_data();
    void chooserChecks();
    void pathChoice();
    void snapshotGoesAndTheCauseIsTold_data();
    void snapshotGoesAndTheCauseIsTold();

private:
    void fillData();
    BackupWindow *openWindow(bool fromMenu);
    // The backup runs off the window's thread: the window goes on once its job has ended.
    void waitForBackup()
    {
        // Polls until JobService lists no job for the window and fails after TestWaits::eventMs.
        QTRY_VERIFY_WITH_TIMEOUT(!JobService::instance().runsFor(m_window), TestWaits::eventMs);
    }
    // The default target, wgmry.mdb in the program folder's backup subfolder; Edit1 shows that
    // folder in default mode.
    QString defaultBackup() const { return m_fixture->folders.homeFile("backup/wgmry.mdb"); }

    RecordsFixture *m_fixture = nullptr;
    BackupWindow *m_window = nullptr;
};

void TestBackup::init()
{
    // The fixture creates the database under this clock, so the day recorded at creation is
    // 2011-05-20; the clock then moves to the backup day for the test itself.
    Clock::setFixed(QDateTime(created, QTime(9, 0)));
    m_fixture = new RecordsFixture;
    Clock::setFixed(QDateTime(backupDay, QTime(17, 30)));
    fillData();
}

void TestBackup::cleanup()
{
    // The window was built on the fixture's data module, so it is deleted before the fixture.
    delete m_window;
    m_window = nullptr;
    delete m_fixture;
    m_fixture = nullptr;
    Clock::setFixed(QDateTime());
}

void TestBackup::fillData()
{
    // Five orders, D0 to D4, alternate between buyer0 and buyer1, so buyer1 has D1 and D3. That is
    // why the order list below has the two rows checked after a backup.
    for (int i = 0; i < 5; ++i)
        m_fixture->exec(
            QStringLiteral(
                "insert into tb_ddb(ddh,tbyhm,sjcjrq) values(?,?,'2011-05-20 00:00:00')"),
            {QStringLiteral("D%1").arg(i), QStringLiteral("buyer%1").arg(i % 2)});
    m_fixture->exec(QStringLiteral("insert into tb_cpmcb(cpmc) values('T恤')"));
    m_fixture->exec(QStringLiteral("insert into tb_rzb(ddh) values('D1')"));
    DataSet *orders = m_fixture->dataModule.orderList();
    // The list gets its own parameterised statement, so a reopened list with two rows shows that
    // the statement and parameter survived the backup.
    orders->setSql(QStringLiteral("select * from tb_ddb where tbyhm= :b order by iid"));
    orders->setParam(QStringLiteral("b"), SqlValue::text(QStringLiteral("buyer1")));
    orders->open();
}

BackupWindow *TestBackup::openWindow(bool fromMenu)
{
    m_window = new BackupWindow(m_fixture->dataModule, fromMenu ? BackupWindow::Opened::FromMenu
                                                                : BackupWindow::Opened::AtExit);
    m_window->show();
    return m_window;
}

void TestBackup::defaultBackupFromMenu()
{
    // Counted before the backup so the copy can be compared with the live file table by table.
    const QList<int> before = rowCounts(orderDatabasePath(m_fixture->folders.home()));
    openWindow(true);
    QCOMPARE(m_window->findChild<QLineEdit *>("Edit1")->text(),
             m_fixture->folders.homeFile("backup"));
    // spSkinButton12 starts the backup; click returns while the job still runs.
    m_window->findChild<QPushButton *>("spSkinButton12")->click();
    waitForBackup();

    QCOMPARE(m_fixture->prompter.texts(), QStringList{QStringLiteral("备份成功！")});
    QCOMPARE(m_window->result(), int(QDialog::Accepted));
    QVERIFY(!m_window->isVisible());
    QCOMPARE(rowCounts(defaultBackup()), before);
    // No .part file may remain beside the finished backup.
    QVERIFY(!QFile::exists(defaultBackup() + ".part"));
    QCOMPARE(recordedDay(m_fixture->folders.home()), QStringLiteral("2011-05-28 00:00:00"));

    // The program goes on: connection and order list are back, with the list's statement.
    QVERIFY(m_fixture->dataModule.isOpen());
    QVERIFY(m_fixture->dataModule.orderList()->isOpen());
    QCOMPARE(m_fixture->dataModule.orderList()->rowCount(), 2);
    // Other lists are not refreshed by the backup.
    QVERIFY(!m_fixture->dataModule.productRecords()->isOpen());
}

void TestBackup::backupAtExitLeavesConnectionClosed()
{
    // Opened at exit: after success the data module stays closed, unlike the menu case.
    openWindow(false);
    m_window->backUp();
    waitForBackup();
    QCOMPARE(m_fixture->prompter.texts(), QStringList{QStringLiteral("备份成功！")});
    // Five rows of tb_ddb from fillData; an unreadable backup would give 0 here.
    QCOMPARE(rowCounts(defaultBackup()).value(0), 5);
    QCOMPARE(recordedDay(m_fixture->folders.home()), QStringLiteral("2011-05-28 00:00:00"));
    QVERIFY(!m_fixture->dataModule.isOpen());
}

// The event loop turns while the backup is made: what was posted before it runs during it,
// finds the buttons off, a second start refused and the window not closing.
void TestBackup::windowAnswersDuringBackup()
{
    openWindow(true);
    auto *backup = m_window->findChild<QPushButton *>("spSkinButton12");
    auto *back = m_window->findChild<QPushButton *>("spSkinButton1");
    backup->click();
    // Back at once: the backup runs on its thread.
    QVERIFY(JobService::instance().runsFor(m_window));
    QVERIFY(!backup->isEnabled() && !back->isEnabled());
    // A second start while the job runs is refused with a notice; it is the first of the two texts
    // checked below.
    m_window->backUp();
    m_window->reject();
    // While the job runs, close is refused and the earlier reject does not hide the window.
    QVERIFY(!m_window->close());
    QVERIFY(m_window->isVisible());
    waitForBackup();
    QCOMPARE(m_fixture->prompter.texts(),
             (QStringList{QStringLiteral("上一次备份还没有完成，请稍候再试。"),
                          QStringLiteral("备份成功！")}));
    QCOMPARE(m_window->result(), int(QDialog::Accepted));
    QCOMPARE(rowCounts(defaultBackup()).value(0), 5);
    QVERIFY(backup->isEnabled() && back->isEnabled());
    QVERIFY(m_fixture->dataModule.orderList()->isOpen());
}

void TestBackup::chosenFolder()
{
    // A folder name with a space and non-ASCII characters, outside the program folder.
    const QString folder = m_fixture->folders.root() + QStringLiteral("/备份 盘");
    QVERIFY(QDir().mkpath(folder));
    // An older backup there is replaced.
    writeAll(folder + QStringLiteral("/wgmry.mdb"), "old backup");
    openWindow(true);
    // chooseOwnFolder enables Edit1, so the typed folder is used instead of the default one.
    m_window->chooseOwnFolder();
    m_window->findChild<QLineEdit *>("Edit1")->setText(folder);
    m_window->backUp();
    waitForBackup();

    QCOMPARE(m_fixture->prompter.texts(), QStringList{QStringLiteral("备份成功！")});
    QCOMPARE(rowCounts(folder + QStringLiteral("/wgmry.mdb")).value(0), 5);
    // When another folder is chosen, the default folder gets no copy.
    QVERIFY(!QFile::exists(defaultBackup()));
    // Only wgmry.mdb is left there: the old contents were replaced and no temporary file remains.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"wgmry.mdb"});
}

void TestBackup::failedBackupKeepsPreviousOne_data()
{
    QTest::addColumn<QString>("folder"); // "@" is the test's root folder
    QTest::addColumn<bool>("readOnly");  // the folder exists, without write permission
    // "@/afile/sub" lies under the regular file written by the test, so it can never be a folder.
    QTest::newRow("missing folder") << "@/missing" << false;
    QTest::newRow("under a file") << "@/afile/sub" << false;
    QTest::newRow("no write permission") << "@/locked" << true;
    QTest::newRow("relative path") << "backup2" << false;
    QTest::newRow("empty") << "" << false;
}

void TestBackup::failedBackupKeepsPreviousOne()
{
    QFETCH(QString, folder);
    QFETCH(bool, readOnly);
    // For example "@/missing" becomes root/missing; "backup2" and "" contain no "@" and stay as
    // given.
    folder.replace(QLatin1Char('@'), m_fixture->folders.root());
    // Written for every row so that the "under a file" row finds a file where a folder would be.
    writeAll(m_fixture->folders.root() + QStringLiteral("/afile"), "x");

    // A backup made earlier, by default and in the folder when it exists.
    QVERIFY(QDir().mkpath(m_fixture->folders.homeFile("backup")));
    writeAll(defaultBackup(), "previous backup");
    if (readOnly) {
        QVERIFY(QDir().mkpath(folder));
        writeAll(folder + QStringLiteral("/wgmry.mdb"), "previous backup");
        // 0555 takes write permission away from everyone; the folder is set back to 0755 after the
        // checks.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
    }

    openWindow(true);
    m_window->chooseOwnFolder();
    m_window->findChild<QLineEdit *>("Edit1")->setText(folder);
    m_window->backUp();
    waitForBackup();

    QCOMPARE(m_fixture->prompter.texts(), QStringList{QStringLiteral("数据库备份失败")});
    QVERIFY(m_window->isVisible());
    // A failed backup leaves the creation day in tb_rqb.
    QCOMPARE(recordedDay(m_fixture->folders.home()), QStringLiteral("2011-05-20 00:00:00"));
    // The earlier default backup is left byte for byte as it was.
    QCOMPARE(readAll(defaultBackup()), QByteArray("previous backup"));
    if (readOnly) {
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"wgmry.mdb"});
        QCOMPARE(readAll(folder + QStringLiteral("/wgmry.mdb")), QByteArray("previous backup"));
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
    // The connection is back after a failed backup from the menu, too.
    QVERIFY(m_fixture->dataModule.isOpen());
    // The list read again may still be arriving on a loaded machine: its count holds once read.
    m_fixture->dataModule.orderList()->fetchAll();
    QCOMPARE(m_fixture->dataModule.orderList()->rowCount(), 2);
}

void TestBackup::databaseInUse()
{
    // Another program is writing.
    Connection other = Connection::open(orderDatabasePath(m_fixture->folders.home()));
    // begin immediate takes SQLite's write lock on the other connection, held until the rollback
    // below.
    QVERIFY(RawSql::run(other, QStringLiteral("begin immediate")).ok);

    // At exit: reconnecting would wait for the other program's lock as well.
    openWindow(false);
    // The call goes through the handler guard, as a menu handler would, and the test expects it to
    // report true.
    QVERIFY(guarded([this] { m_window->backUp(); }));
    waitForBackup();
    // The lock is released only after the job has ended, so the whole attempt meets it.
    QVERIFY(RawSql::run(other, QStringLiteral("rollback")).ok);
    other.close();

    QCOMPARE(m_fixture->prompter.texts(), QStringList{QStringLiteral("其他程序可能正在使用文件 ") +
                                                      orderDatabasePath(m_fixture->folders.home()) +
                                                      QStringLiteral("，请关闭后再执行！")});
    QVERIFY(m_window->isVisible());
    // The backup refused for a busy file leaves no copy behind.
    QVERIFY(!QFile::exists(defaultBackup()));
    QCOMPARE(recordedDay(m_fixture->folders.home()), QStringLiteral("2011-05-20 00:00:00"));
}

void TestBackup::chooserChecks_data()
{
    // Answers are given to the folder chooser in order; an empty one cancels it.
    QTest::addColumn<QStringList>("answers"); // "@" is the program folder; empty cancels
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("edit1"); // "@" is the program folder
    const QString refused = QStringLiteral("不能和系统在用的数据库路径相同，请重新选择!");
    const QString notWritable = QStringLiteral("文件夹不可写，不能保存备份，请重新选择!");
    QTest::newRow("writable folder") << QStringList{"@/usb"} << QStringList{} << "@/usb";
    QTest::newRow("cancelled") << QStringList{""} << QStringList{} << "@/backup";
    // The database folder is refused and the chooser comes up again; the empty answer then
    // cancels, so Edit1 keeps the default folder.
    QTest::newRow("database folder, then cancel")
        << QStringList{"@/dat", ""} << QStringList{refused} << "@/backup";
    // The trailing slash and the ".." form still name the database folder, so both are refused
    // like the plain path.
    QTest::newRow("database folder with a trailing slash, then another")
        << QStringList{"@/dat/", "@/usb"} << QStringList{refused} << "@/usb";
    QTest::newRow("database folder by way of ..")
        << QStringList{"@/usb/../dat", ""} << QStringList{refused} << "@/backup";
    QTest::newRow("missing folder")
        << QStringList{"@/gone", ""} << QStringList{notWritable} << "@/backup";
}

void TestBackup::chooserChecks()
{
    QFETCH(QStringList, answers);
    QFETCH(QStringList, messages);
    QFETCH(QString, edit1);
    const QString home = m_fixture->folders.home();
    QVERIFY(QDir().mkpath(home + QStringLiteral("/usb")));
    // One answer is queued per expected chooser showing; the count of Folder texts below checks
    // that each was used.
    for (const QString &answer : answers)
        m_fixture->prompter.answerPath(QString(answer).replace(QLatin1Char('@'), home));

    openWindow(true);
    m_window->chooseOwnFolder();
    m_window->browseFolder();

    QCOMPARE(m_fixture->prompter.texts(ScriptedPrompter::Shown::Folder).size(), answers.size());
    QCOMPARE(m_fixture->prompter.texts(ScriptedPrompter::Shown::Notice), messages);
    // Only the refusal beginning with 不能 must carry the title 提示; the not-writable notice's title
    // goes unchecked.
    for (const ScriptedPrompter::Shown &shown : std::as_const(m_fixture->prompter.shown)) {
        if (shown.text == messages.value(0) && messages.value(0).startsWith(QStringLiteral("不能")))
            QCOMPARE(shown.title, QStringLiteral("提示"));
    }
    QCOMPARE(m_window->findChild<QLineEdit *>("Edit1")->text(),
             edit1.replace(QLatin1Char('@'), home));
}

void TestBackup::pathChoice()
{
    openWindow(true);
    auto *edit1 = m_window->findChild<QLineEdit *>("Edit1");
    auto *dots = m_window->findChild<QPushButton *>("BitBtn4");
    // On opening, the default choice is checked, and Edit1 and the BitBtn4 button are disabled,
    // with BitBtn4 hidden.
    QVERIFY(m_window->findChild<QRadioButton *>("RadioButton1")->isChecked());
    QVERIFY(!edit1->isEnabled());
    QVERIFY(!dots->isEnabled());
    QVERIFY(dots->isHidden());

    m_window->chooseOwnFolder();
    QVERIFY(edit1->isEnabled());
    QVERIFY(dots->isEnabled());
    QVERIFY(!dots->isHidden());
    edit1->setText(QStringLiteral("/somewhere"));

    // Going back to the default discards the typed path and shows the program's backup folder
    // again.
    m_window->chooseDefaultFolder();
    QCOMPARE(edit1->text(), m_fixture->folders.homeFile("backup"));
    QVERIFY(!edit1->isEnabled());
    QVERIFY(dots->isHidden());
}

void TestBackup::snapshotGoesAndTheCauseIsTold_data()
{
    QTest::addColumn<QString>("cause");
    // An empty cause is the successful row.
    QTest::newRow("backed up") << QString();
    QTest::newRow("damaged file") << QStringLiteral("damage");
    QTest::newRow("full disk") << QStringLiteral("full disk");
}

// The snapshot in tmp/ holds every order: it goes when the backup ends, whichever way. A backup
// that fails says why, in the program's own box, when the cause is one the seller can act on.
void TestBackup::snapshotGoesAndTheCauseIsTold()
{
    QFETCH(QString, cause);
    const QString database = orderDatabasePath(m_fixture->folders.home());
    if (cause == QLatin1String("damage")) {
        m_fixture->exec(QStringLiteral("begin"));
        // Rows 100 to 400 go in one transaction, enough to give tb_ddb leaf pages in its middle.
        for (const QString &row : DamagedFiles::orderRows(100, 400))
            m_fixture->exec(row);
        m_fixture->exec(QStringLiteral("commit"));
        // The truncating checkpoint moves the write-ahead log into the main file, so overwriting a
        // page there damages the file the backup reads.
        m_fixture->exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
        DamagedFiles::overwritePageElsewhere(
            database, DamagedFiles::middleLeafPage(database, QStringLiteral("tb_ddb")));
    }
    MessageBoxPrompter boxes;
    Prompter::install(&boxes);
    // The scripted prompter is reinstalled on every way out of the test, including a failed
    // QCOMPARE.
    const auto restore = qScopeGuard([this] { Prompter::install(&m_fixture->prompter); });
    QString shown;
    QTimer answer;
    answer.setInterval(10);
    // Every 10 ms the active modal QMessageBox, if any, has its text kept and is closed with Ok,
    // so the test reads what the user would see.
    connect(&answer, &QTimer::timeout, &answer, [&shown] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown = box->text();
        box->done(QMessageBox::Ok);
    });
    answer.start();

    // The capture program has the file open meanwhile: the backup's snapshot is what meets
    // the full disk.
    Connection capture;
    if (cause == QLatin1String("full disk"))
        capture = Connection::openReadOnly(database);
    openWindow(false);
    {
        // The optional lets the scope exist only in the full-disk row; it ends with this block,
        // once the job is over.
        std::optional<FullDisk::Scope> full;
        if (cause == QLatin1String("full disk"))
            full.emplace();
        m_window->findChild<QPushButton *>("spSkinButton12")->click();
        waitForBackup();
    }
    // The box may appear after the job has ended, so the test waits for its text.
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), TestWaits::eventMs);
    if (cause.isEmpty())
        QCOMPARE(shown, QStringLiteral("备份成功！"));
    else if (cause == QLatin1String("damage"))
        QCOMPARE(shown, QStringLiteral("数据库备份没有成功！\n") +
                            DatabaseError::damagedFileText(database));
    else
        QCOMPARE(shown, QStringLiteral("数据库备份没有成功！\n磁盘已满，数据写不进去。"));
    // tmp/ must be empty, hidden files included, in all three rows.
    QCOMPARE(QDir(m_fixture->folders.homeFile("tmp")).entryList(QDir::Files | QDir::Hidden),
             QStringList());
    // The default backup exists only in the successful row.
    QCOMPARE(QFile::exists(defaultBackup()), cause.isEmpty());
    capture.close();
}

QTEST_MAIN(TestBackup)
#include "test_backup.moc"
