#include <stdexcept>

#include <QAction>
#include <QtTest>

#include "commands.h"
#include "mainwindow.h"
#include "mainwindowfixture.h"
#include "marketplace.h"
#include "programmodules.h"

// The program as main() assembles it: every module installed on the main window.
class TestProgramAssembly : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyCommandHasItsHandler();
    void webEngineWaitsForTheFirstPage();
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

QTEST_MAIN(TestProgramAssembly)
#include "test_programassembly.moc"
