/*
 * Starts the built Kestrow program offscreen with KESTROW_REPORT_LIST_SHOWN set to "quit" on a
 * fresh program folder holding an empty order database. The test then checks that the program ends
 * normally by itself. Its whole standard output must be one timing and memory line.
 */
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "orderdatabase.h"
#include "testfolders.h"
#include "testwaits.h"

// The start-up benchmark's switch in the real program.
class TestStartupReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listShownIsReportedAndTheProgramEnds();
};

void TestStartupReport::listShownIsReportedAndTheProgramEnds()
{
    const QString program = qEnvironmentVariable("KESTROW_DIST_DIR") + QStringLiteral("/Kestrow");
    QVERIFY2(QFile::exists(program), qPrintable(program));
    TestFolders folders;
    createOrderDatabase(orderDatabasePath(folders.home()));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The "quit" value makes the program end on its own after the report, so waitForFinished can
    // return instead of timing out.
    environment.insert(QStringLiteral("KESTROW_REPORT_LIST_SHOWN"), QStringLiteral("quit"));
    QProcess kestrow;
    kestrow.setProcessEnvironment(environment);
    kestrow.start(program, {});
    // The program must exit within TestWaits::programMs with status NormalExit and code 0; a crash
    // or a hang fails here.
    QVERIFY(kestrow.waitForFinished(TestWaits::programMs));
    QCOMPARE(kestrow.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kestrow.exitCode(), 0);

    const QString output = QString::fromUtf8(kestrow.readAllStandardOutput());
    // The pattern is anchored at both ends and allows one trailing newline, so any other output on
    // stdout fails the match.
    static const QRegularExpression line(
        QStringLiteral("^list shown after (\\d+) ms, resident (\\d+) kB, peak (\\d+) kB\\n$"));
    const QRegularExpressionMatch match = line.match(output);
    QVERIFY2(match.hasMatch(), qPrintable(output));
    // Each captured figure must be a positive whole number of milliseconds or kilobytes.
    QVERIFY(match.captured(1).toInt() > 0);
    QVERIFY(match.captured(2).toInt() > 0);
    QVERIFY(match.captured(3).toInt() > 0);
}

QTEST_GUILESS_MAIN(TestStartupReport)
#include "test_startupreport.moc"
