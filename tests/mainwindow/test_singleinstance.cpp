#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include "inifile.h"
#include "intervals.h"
#include "orderdatabase.h"
#include "scriptedprompter.h"
#include "singleinstance.h"
#include "testfolders.h"
#include "testwaits.h"

class TestSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void laterCopyAsksFirstToRestore();
    void otherProgramFoldersDoNotCollide();
    void lockHeldTooLongFailsClearly();
    void secondProgramEndsAndFirstIsRestored();
    void secondProgramLeavesTheSettingsFileAlone();
};

void TestSingleInstance::laterCopyAsksFirstToRestore()
{
    TestFolders folders;
    SingleInstance first(QStringLiteral("nvprint"), folders.home());
    QVERIFY(first.claim());
    QSignalSpy restored(&first, &SingleInstance::restoreRequested);

    SingleInstance second(QStringLiteral("nvprint"), folders.home());
    QVERIFY(!second.claim());
    QVERIFY(restored.wait(TestWaits::eventMs));
    QCOMPARE(restored.size(), 1);
}

void TestSingleInstance::otherProgramFoldersDoNotCollide()
{
    TestFolders one;
    TestFolders other;
    SingleInstance first(QStringLiteral("nvprint"), one.home());
    SingleInstance second(QStringLiteral("nvprint"), other.home());
    QVERIFY(first.serverName() != second.serverName());
    QVERIFY(first.claim());
    QVERIFY(second.claim());
}

// A start that cannot get the lock within its bound says so and ends, rather than hanging
// or deciding it is the only copy.
void TestSingleInstance::lockHeldTooLongFailsClearly()
{
    TestFolders folders;
    ScriptedPrompter prompter;
    Intervals::current().instanceLock = 200;
    const auto restoreIntervals = qScopeGuard([] { Intervals::restoreDefaults(); });
    SingleInstance instance(QStringLiteral("nvprint"), folders.home());
    QLockFile held(instance.lockPath());
    QVERIFY(held.tryLock(0));

    QVERIFY(!instance.claim());
    QVERIFY(instance.failed());
    const QStringList failures = prompter.texts(ScriptedPrompter::Shown::Failure);
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().contains(instance.lockPath()), qPrintable(failures.first()));
    QCOMPARE(instance.errorString(), failures.first());
    QLocalSocket probe;
    probe.connectToServer(instance.serverName());
    QVERIFY(!probe.waitForConnected(200)); // it does not listen as the only copy

    // Once the other start is done, a claim goes through.
    held.unlock();
    QVERIFY(instance.claim());
    QVERIFY(!instance.failed());
    QCOMPARE(prompter.shown.size(), 1);
}

// The real program started twice on one program folder.
void TestSingleInstance::secondProgramEndsAndFirstIsRestored()
{
    const QString program = qEnvironmentVariable("KESTROW_DIST_DIR") + QStringLiteral("/Kestrow");
    QVERIFY2(QFile::exists(program), qPrintable(program));
    TestFolders folders;
    createOrderDatabase(orderDatabasePath(folders.home()));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("kestrow.instance.info=true"));

    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(program, {});
    QVERIFY(first.waitForStarted(TestWaits::programMs));
    // The first showing has written the settings file.
    const QString settings = QDir(folders.home()).filePath(QStringLiteral("kestrow.ini"));
    QTRY_VERIFY_WITH_TIMEOUT(
        IniFile(settings).value(QStringLiteral("judge"), QStringLiteral("str_exepath")) ==
            folders.home() + QLatin1Char('/'),
        TestWaits::programMs);

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(program, {});
    // The second start may wait for the first one's check before it asks it to restore.
    QVERIFY(second.waitForFinished(TestWaits::programMs + 4 * Intervals::current().instanceLock));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    QByteArray firstOutput;
    QTRY_VERIFY_WITH_TIMEOUT(
        (firstOutput += first.readAllStandardError()).contains("restoring the window"),
        TestWaits::eventMs);
    QCOMPARE(first.state(), QProcess::Running);

    first.kill();
    QVERIFY(first.waitForFinished(TestWaits::programMs));
}

// A later copy ends without writing the settings back: values it read at its start would
// overwrite what the running copy saved in the meantime.
void TestSingleInstance::secondProgramLeavesTheSettingsFileAlone()
{
    const QString program = qEnvironmentVariable("KESTROW_DIST_DIR") + QStringLiteral("/Kestrow");
    QVERIFY2(QFile::exists(program), qPrintable(program));
    TestFolders folders;
    createOrderDatabase(orderDatabasePath(folders.home()));
    // The running copy is this test.
    SingleInstance first(QStringLiteral("nvprint"), folders.home());
    QVERIFY(first.claim());
    QSignalSpy restored(&first, &SingleInstance::restoreRequested);
    const QByteArray saved = "[judge]\nstr_dcdp=saved by the running copy\n";
    const QString settings = folders.writeHomeFile(QStringLiteral("kestrow.ini"), saved);

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(environment);
    second.start(program, {});
    // The events run while the second start waits: this test's copy answers it.
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning,
                             TestWaits::programMs + 4 * Intervals::current().instanceLock);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(restored.size(), 1, TestWaits::eventMs);

    QFile file(settings);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), saved);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_singleinstance.moc"
