// The hand-back with real processes: the main program of a program folder installs its capture
// folder, the context-menu entry hands a page over to the capture program there, and the
// capture program brings the main program of that program folder to the front, or starts it.
#include <csignal>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include "capturemenuentry.h"
#include "capturetoolfixture.h"
#include "connection.h"
#include "dumpfile.h"
#include "inifile.h"
#include "orderdatabase.h"
#include "paths.h"
#include "singleinstance.h"
#include "testfolders.h"
#include "testwaits.h"
#include "webbrowser.h"

using namespace CaptureToolFixture;

namespace {

constexpr int startWithin = TestWaits::programMs;

// The running processes of a program file.
QList<qint64> runningCopies(const QString &program)
{
    const QString target = QFileInfo(program).canonicalFilePath();
    QList<qint64> pids;
    const QStringList entries =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        // A process that has ended (a zombie too) has no program file any more.
        if (isPid && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == target)
            pids << pid;
    }
    return pids;
}

// An environment variable of a running process.
QString environmentOf(qint64 pid, const QByteArray &name)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &entry : file.readAll().split('\0')) {
        if (entry.startsWith(QByteArray(name + "=")))
            return QString::fromLocal8Bit(entry.mid(name.size() + 1));
    }
    return {};
}

QString settingOf(const QString &file, const QString &key)
{
    return IniFile(file).value(QStringLiteral("judge"), key);
}

} // namespace

class TestHandback : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void handBackFindsOrStartsTheProgramFoldersMainProgram();

private:
    QString programFolder() const { return QFileInfo(m_folders->home()).canonicalFilePath(); }
    QString mainProgram() const { return programFolder() + QStringLiteral("/Kestrow"); }
    QString captureFolder() const { return DumpFile::captureFolder(); }
    // What picking the context-menu entry on the logistics list does.
    void handOver();

    TestFolders *m_folders = nullptr;
};

void TestHandback::init()
{
    m_folders = new TestFolders;
    // The capture program tells what it would show into a file instead of waiting; the
    // marketplace is the real one, whose address the dump carries.
    qputenv("KESTROW_PROMPT_LOG", QFile::encodeName(m_folders->root() + "/prompts.txt"));
    for (const char *name :
         {"KESTROW_MARKETPLACE_BASE", "KESTROW_TAOBAO_BASE", "KESTROW_PAIPAI_BASE"})
        qunsetenv(name);
}

void TestHandback::cleanup()
{
    // The main programs this test started, also those the capture program started for it.
    for (const qint64 pid : runningCopies(mainProgram()))
        ::kill(pid_t(pid), SIGKILL);
    QTRY_VERIFY_WITH_TIMEOUT(runningCopies(mainProgram()).isEmpty(), TestWaits::programMs);
    qunsetenv("KESTROW_PROMPT_LOG");
    delete m_folders;
    m_folders = nullptr;
}

void TestHandback::handOver()
{
    PageDump page;
    page.url = QUrl(listAddress());
    page.text = pageText(QStringLiteral("list_new.txt"));
    CaptureMenuEntry::handOver(page);
}

void TestHandback::handBackFindsOrStartsTheProgramFoldersMainProgram()
{
    // The program folder as the build lays it out: the two programs and the order database.
    const QString dist = qEnvironmentVariable("KESTROW_DIST_DIR");
    for (const QString &name : {QStringLiteral("Kestrow"), QStringLiteral("qmvcj")})
        QVERIFY2(QFile::copy(dist + QLatin1Char('/') + name, m_folders->homeFile(name)),
                 qPrintable(name));
    createOrderDatabase(orderDatabasePath(m_folders->home()));

    // The seller starts the main program; it runs for its own folder and installs the capture
    // folder at its first showing.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QString::fromLatin1(Paths::programFolderVariable));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("kestrow.instance.info=true"));
    QProcess running;
    running.setProcessEnvironment(environment);
    running.setWorkingDirectory(QDir::tempPath());
    running.start(mainProgram(), {});
    QVERIFY(running.waitForStarted(TestWaits::programMs));
    const QString captureSettings = captureFolder() + QStringLiteral("/qmvcj.ini");
    QTRY_VERIFY_WITH_TIMEOUT(settingOf(captureSettings, QStringLiteral("str_exepath")) ==
                                 programFolder() + QLatin1Char('/'),
                             startWithin);
    QVERIFY(QFileInfo(captureFolder() + QStringLiteral("/qmvcj")).isExecutable());

    // The hand-back while it runs: the orders land in its database, it is brought to the front,
    // and the copy the capture program started ends; one main program is left.
    handOver();
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT(
        (output += running.readAllStandardError()).contains("restoring the window"), startWithin);
    QTRY_COMPARE_WITH_TIMEOUT(runningCopies(mainProgram()),
                              QList<qint64>{qint64(running.processId())}, startWithin);
    QCOMPARE(running.state(), QProcess::Running);
    {
        const Connection db = openOrderDatabase(m_folders->home());
        QCOMPARE(scalar(db, QStringLiteral("select group_concat(ddh) from "
                                           "(select ddh from tb_ddb order by ddh)"))
                     .toString(),
                 QStringLiteral("12345678901234,22222222222222,22222222222222_2,33333333333333,"
                                "33333333333333_2,33333333333333_3"));
    }
    QVERIFY(!QFile::exists(m_folders->root() + QStringLiteral("/prompts.txt")));

    // The hand-back with no main program running starts the program folder's, for that
    // folder: it opens that folder's database and shows its window (its first showing writes
    // the settings file again), and it listens as that folder's one copy.
    running.kill();
    QVERIFY(running.waitForFinished(TestWaits::programMs));
    QVERIFY(QFile::remove(m_folders->homeFile(QStringLiteral("kestrow.ini"))));
    handOver();
    QTRY_VERIFY_WITH_TIMEOUT(settingOf(m_folders->homeFile(QStringLiteral("kestrow.ini")),
                                       QStringLiteral("str_exepath")) ==
                                 programFolder() + QLatin1Char('/'),
                             startWithin);
    const QList<qint64> started = runningCopies(mainProgram());
    QCOMPARE(started.size(), 1);
    QCOMPARE(environmentOf(started.first(), Paths::programFolderVariable), programFolder());
    QLocalSocket probe;
    probe.connectToServer(SingleInstance(QStringLiteral("nvprint"), programFolder()).serverName());
    QVERIFY(probe.waitForConnected(TestWaits::eventMs));
    probe.disconnectFromServer();
    QVERIFY(!QFile::exists(m_folders->root() + QStringLiteral("/prompts.txt")));
}

QTEST_GUILESS_MAIN(TestHandback)
#include "test_handback.moc"
