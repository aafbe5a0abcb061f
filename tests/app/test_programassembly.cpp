#include <stdexcept>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include "commands.h"
#include "groupgrid.h"
#include "mainwindow.h"
#include "mainwindowfixture.h"
#include "marketplace.h"
#include "programmodules.h"
#include "testfolders.h"

// The program as main() assembles it: every module installed on the main window.
class TestProgramAssembly : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyCommandHasItsHandler();
    void webEngineWaitsForTheFirstPage();
    void startRemovesWhatAKilledRunLeft();
};

void TestProgramAssembly::initTestCase()
{
    // The capture browsers reach no real marketplace: a closed local port refuses them.
    Marketplace::setBase(QStringLiteral("http://127.0.0.1:9"));
}

void TestProgramAssembly::cleanupTestCase()
{
    Marketplace::setBase(QString());
}

void TestProgramAssembly::everyCommandHasItsHandler()
{
    MainWindowFixture fixture(QDate(2026, 3, 2));
    fixture.openDatabase();
    MainWindow frame(*fixture.dataModule(), *fixture.settings());
    ProgramModules modules(frame, *fixture.settings(), *fixture.dataModule());
    QVERIFY(frame.openDatabaseAndList());
    // Two modules that set the same command throw here.
    try {
        modules.install();
    } catch (const std::logic_error &error) {
        QFAIL(error.what());
    }

    // Hidden commands are pressed by program (a note after a waybill), so they need one too;
    // the visible ones are enabled with it.
    QStringList unhandled;
    QStringList disabled;
    for (int i = 0; i < commandCount; ++i) {
        const auto command = Command(i);
        if (!frame.hasCommand(command))
            unhandled << commandName(command);
        else if (!commandHidden(command) && !frame.command(command)->isEnabled())
            disabled << commandName(command);
    }
    QVERIFY2(unhandled.isEmpty(), qPrintable(unhandled.join(QLatin1Char(' '))));
    QVERIFY2(disabled.isEmpty(), qPrintable(disabled.join(QLatin1Char(' '))));
}

// The web engine's libraries are the largest the program has: the window comes up without
// them, and only a page made later loads them.
void TestProgramAssembly::webEngineWaitsForTheFirstPage()
{
    MainWindowFixture fixture(QDate(2026, 3, 2));
    fixture.openDatabase();
    MainWindow frame(*fixture.dataModule(), *fixture.settings());
    ProgramModules modules(frame, *fixture.settings(), *fixture.dataModule());
    QVERIFY(frame.openDatabaseAndList());
    modules.install();
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QCoreApplication::processEvents();

    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray loaded = maps.readAll();
    QVERIFY(loaded.contains("libQt6Widgets"));
    QVERIFY2(!loaded.contains("libQt6WebEngineCore"), "the web engine was loaded at start");
    QVERIFY(!loaded.contains("libkestrow_webengine"));
}

// A run killed during a backup or group statistics leaves copies of the buyers' data in the
// program folder: the backup's snapshot, the statistics' scratch file with its hot journal.
// The next start removes the snapshot and empties the scratch file before anything runs.
void TestProgramAssembly::startRemovesWhatAKilledRunLeft()
{
    MainWindowFixture fixture(QDate(2026, 3, 2));
    fixture.openDatabase();
    const TestFolders &folders = *fixture.folders();
    QVERIFY(QDir().mkpath(folders.homeFile(QStringLiteral("tmp"))));
    const QString snapshot = folders.homeFile(QStringLiteral("tmp/wgmry.mdb"));
    for (const QString &file : QStringList{snapshot, snapshot + QStringLiteral("-journal")}) {
        QFile left(file);
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.write(QByteArray(64 * 1024, 'o'));
    }
    // The statistics' copy half written when the process ended: the pages it spilled are in
    // the file, their old contents in the journal.
    const QString scratch = GroupStatistics::scratchPath();
    QCOMPARE(QFileInfo(scratch).absolutePath(), QFileInfo(folders.home()).absoluteFilePath());
    QProcess killed;
    killed.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import os, sqlite3, sys
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute('create table grp (t text)')
db.execute('pragma cache_size = 10')
db.execute('begin')
for i in range(2000):
    db.execute('insert into grp values (?)', ('x' * 500,))
os._exit(0)
)"),
                                                      scratch});
    QVERIFY(killed.waitForFinished(60000));
    QCOMPARE(killed.exitCode(), 0);
    QVERIFY(QFileInfo(scratch).size() > 100 * 1024);
    QVERIFY(QFileInfo(scratch + QStringLiteral("-journal")).size() > 0);

    MainWindow frame(*fixture.dataModule(), *fixture.settings());
    ProgramModules modules(frame, *fixture.settings(), *fixture.dataModule());
    QVERIFY(frame.openDatabaseAndList());
    modules.install();
    QVERIFY(!QFile::exists(snapshot));
    QVERIFY(!QFile::exists(snapshot + QStringLiteral("-journal")));
    QCOMPARE(QFileInfo(scratch).size(), 0);
    QVERIFY(!QFile::exists(scratch + QStringLiteral("-journal")));
}

QTEST_MAIN(TestProgramAssembly)
#include "test_programassembly.moc"
