/*
 * Checks the platform helpers the other tests lean on: Paths follows the folders a TestFolders
 * puts in the environment and falls back without them, TestFolders restores the environment when
 * it goes out of scope, Clock can be held at a moment and moved on in milliseconds, and
 * Intervals::restoreDefaults undoes changes made through current().
 */
#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include "clock.h"
#include "intervals.h"
#include "paths.h"
#include "testfolders.h"

class TestPaths : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void programFolder();
    void programFilesFolder();
    void testFoldersRestoreEnvironment();
    void fixedClock();
    void intervalsRestored();
};

void TestPaths::programFolder()
{
    TestFolders folders;
    QCOMPARE(Paths::programFolder(), folders.home());
    QCOMPARE(Paths::programFile(QStringLiteral("dat/kvtrd.mdb")),
             folders.home() + QStringLiteral("/dat/kvtrd.mdb"));

    // The trailing "/sub/../" must be resolved and the final slash dropped, so the result still
    // equals home().
    qputenv("KESTROW_HOME", QFile::encodeName(folders.home() + QStringLiteral("/sub/../")));
    QCOMPARE(Paths::programFolder(), folders.home()); // cleaned, no trailing slash

    qunsetenv("KESTROW_HOME");
    // With the variable unset, the folder is the executable's own directory.
    QCOMPARE(Paths::programFolder(), QCoreApplication::applicationDirPath());
}

void TestPaths::programFilesFolder()
{
    TestFolders folders;
    QCOMPARE(Paths::programFilesFolder(), folders.programFiles());
    QCOMPARE(Paths::programFilesFile(QStringLiteral("nvsoft/nv.txt")),
             folders.programFiles() + QStringLiteral("/nvsoft/nv.txt"));

    // Both programs share one folder, whatever their application names.
    qunsetenv("KESTROW_PROGRAM_FILES");
    QCoreApplication::setApplicationName(QStringLiteral("nvprint"));
    const QString forMain = Paths::programFilesFolder();
    QCoreApplication::setApplicationName(QStringLiteral("nvzzcj"));
    QCOMPARE(Paths::programFilesFolder(), forMain);
    QVERIFY(QDir::isAbsolutePath(forMain));
    QVERIFY(forMain.endsWith(QLatin1String("/kestrow")));
}

void TestPaths::testFoldersRestoreEnvironment()
{
    // Set beforehand so the old value can be checked after TestFolders is destroyed, while the
    // unset variable must stay unset.
    qputenv("KESTROW_HOME", "/before");
    qunsetenv("KESTROW_PROGRAM_FILES");
    {
        TestFolders folders;
        QCOMPARE(qEnvironmentVariable("KESTROW_HOME"), folders.home());
        QCOMPARE(qEnvironmentVariable("KESTROW_REGISTRY_FILE"), folders.registryFile());
        QVERIFY(QDir(folders.programFiles()).exists());
    }
    QCOMPARE(qEnvironmentVariable("KESTROW_HOME"), QStringLiteral("/before"));
    QVERIFY(!qEnvironmentVariableIsSet("KESTROW_PROGRAM_FILES"));
    qunsetenv("KESTROW_HOME");
}

void TestPaths::fixedClock()
{
    // Thirty seconds before midnight: advancing 45 000 ms lands at 00:00:15 on 29 May, so today()
    // must follow the advanced moment.
    const QDateTime moment(QDate(2011, 5, 28), QTime(23, 59, 30));
    Clock::setFixed(moment);
    QCOMPARE(Clock::now(), moment);
    QCOMPARE(Clock::today(), QDate(2011, 5, 28));

    Clock::advance(45 * 1000);
    QCOMPARE(Clock::now(), moment.addSecs(45));
    QCOMPARE(Clock::today(), QDate(2011, 5, 29));

    // A null moment leaves fixed mode. The following advance is then ignored, and now() stays
    // within an hour of the system clock.
    Clock::setFixed(QDateTime());
    Clock::advance(24 * 3600 * 1000); // no effect on the system clock
    QVERIFY(qAbs(Clock::now().secsTo(QDateTime::currentDateTime())) < 3600);
}

void TestPaths::intervalsRestored()
{
    // These values are away from the defaults, so a restoreDefaults that did nothing would fail.
    Intervals::current().watchdog = 1;
    Intervals::current().captureTimer = 2;
    Intervals::restoreDefaults();
    QCOMPARE(Intervals::current().watchdog, 60);
    QCOMPARE(Intervals::current().captureTimer, 3900);
}

QTEST_GUILESS_MAIN(TestPaths)
#include "test_paths.moc"
