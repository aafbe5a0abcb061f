// A damaged order database, as a careless restore or a failing disk leaves it, under both
// programs run as processes: the main program (as main() assembles it, in a process of this
// test) and the built capture program. Each refuses the file or stops writing to it, tells the
// seller to keep it and its -wal, and neither file changes by a byte, whether the program ends
// normally or is killed.
#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include "capturetoolfixture.h"
#include "damagedfiles.h"
#include "databaseerror.h"
#include "handlerguard.h"
#include "mainwindow.h"
#include "marketplace.h"
#include "messageboxprompter.h"
#include "orderdatabase.h"
#include "orderdatamodule.h"
#include "programmodules.h"
#include "programsettings.h"
#include "programtitles.h"
#include "query.h"
#include "testfolders.h"
#include "testwaits.h"
#include "translations.h"
#include "waitwindow.h"

using namespace CaptureToolFixture;

namespace {

// ---- The main program's side, run with "--main-program <close|leave>" ----
//
// The program as main() assembles it, with its real message boxes. Each box is written to
// standard output as "box\t<title>\t<text>" (line breaks as "\n"); with "close" it is then
// closed, with "leave" it stays up, as when the seller walks away. The wait window's text is
// written as "wait\t<text>" each time it shows. Lines on standard input:
//   "sql <statement>"  runs on the program's connection through the handler guard, as the
//                      store of a command does;
//   "quit"             closes the main window, as the seller does; the program then ends.
// "ready" is written once the window is up, "done" after each line has run.

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class BoxReporter : public QObject {
public:
    explicit BoxReporter(bool close) : m_close(close)
    {
        connect(&m_poll, &QTimer::timeout, this, [this] { look(); });
        m_poll.start(5);
    }

private:
    void look()
    {
        const WaitWindow *wait = visibleWaitWindow();
        // What runs, under the caption.
        if (wait && !m_waitShown)
            say(QStringLiteral("wait\t") +
                (wait->doing().isEmpty() ? wait->text() : wait->doing()));
        m_waitShown = wait != nullptr;
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Marked on the box itself: a later box may take the address of one gone.
        if (!box || !box->isVisible() || box->property("reported").toBool())
            return;
        box->setProperty("reported", true);
        say(QStringLiteral("box\t%1\t%2")
                .arg(box->windowTitle(),
                     QString(box->text()).replace(QLatin1Char('\n'), QStringLiteral("\\n"))));
        if (m_close)
            box->done(QMessageBox::Ok);
    }

    bool m_close;
    bool m_waitShown = false;
    QTimer m_poll;
};

int runMainProgram(int &argc, char **argv, bool closeBoxes)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(ProgramTitle::mainProgram());
    MessageBoxPrompter::installAsDefault();
    Translations::loadChinese(app);
    // The capture browsers reach no real marketplace.
    Marketplace::setBase(QStringLiteral("http://127.0.0.1:9"));
    BoxReporter boxes(closeBoxes);

    ProgramSettings global(ProgramSettings::Program::Main);
    OrderDataModule dataModule;
    MainWindow formmain(dataModule, global);
    ProgramModules modules(formmain, global, dataModule);
    if (!formmain.openDatabaseAndList())
        return 1;
    modules.install();
    formmain.show();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &formmain, [&] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, got);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            if (line == QLatin1String("quit")) {
                formmain.close();
                continue;
            }
            if (line.startsWith(QLatin1String("sql "))) {
                guarded([&] {
                    Query query(dataModule.database());
                    query.setSql(line.mid(4));
                    query.exec();
                });
            }
            say(QStringLiteral("done"));
        }
    });
    say(QStringLiteral("ready"));
    return app.exec();
}

// ---- The test's side ----

// The main program's process and what it has written.
class MainProgram {
public:
    explicit MainProgram(bool closeBoxes)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--main-program"),
                         closeBoxes ? QStringLiteral("close") : QStringLiteral("leave")});
    }
    ~MainProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(TestWaits::programMs);
        }
    }

    // Reads lines until one is `word` (true) or the process has ended (false).
    bool waitFor(const QString &word)
    {
        return readUntil([&](const QString &line) { return line == word; });
    }
    // Reads lines until `count` boxes have been shown.
    bool waitForBoxes(qsizetype count)
    {
        return boxes.size() >= count ||
               readUntil([&](const QString &) { return boxes.size() >= count; });
    }
    void send(const QString &line) { m_process.write(line.toUtf8() + '\n'); }
    void kill() { ::kill(pid_t(m_process.processId()), SIGKILL); }
    // The exit code of a normal end; -2 after a crash or a kill, -1 when still running.
    int finish()
    {
        if (!m_process.waitForFinished(TestWaits::programMs))
            return -1;
        waitFor({});
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -2;
    }

    QStringList boxes; // "<title>\t<text>"
    QStringList waits; // the wait window's texts

private:
    template <typename Enough> bool readUntil(Enough enough)
    {
        for (;;) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).chopped(1);
                if (line.startsWith(QLatin1String("box\t")))
                    boxes << line.mid(4).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
                if (line.startsWith(QLatin1String("wait\t")))
                    waits << line.mid(5);
                if (enough(line))
                    return true;
            }
            if (m_process.state() == QProcess::NotRunning)
                return false;
            if (!m_process.waitForReadyRead(TestWaits::programMs) &&
                m_process.state() != QProcess::NotRunning)
                return false;
        }
    }

    QProcess m_process;
};

// The box texts of both programs are Chinese: with the file names taken out, no word of the
// database's English is left.
bool isChinese(QString text, QStringList files)
{
    // The longest first: the -wal's name holds the file's.
    std::sort(files.begin(), files.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &file : std::as_const(files))
        text.remove(file);
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]{2,}"));
    return !text.contains(latin);
}

} // namespace

class TestDamagedDatabase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void damagedFileIsLeftAsItWas_data();
    void damagedFileIsLeftAsItWas();
    void damageFoundByOneProgramStopsTheOther_data();
    void damageFoundByOneProgramStopsTheOther();

private:
    QString path() const { return orderDatabasePath(m_folders->home()); }
    QString wal() const { return path() + QStringLiteral("-wal"); }
    QString captureFolder() const
    {
        return m_folders->programFiles() + QStringLiteral("/brevlin7");
    }
    void makeDamaged(const QString &kind);
    QStringList runCaptureProgram(int *exitCode);

    TestFolders *m_folders = nullptr;
};

void TestDamagedDatabase::init()
{
    m_folders = new TestFolders;
    qunsetenv("KESTROW_MARKETPLACE_BASE");
}

void TestDamagedDatabase::cleanup()
{
    delete m_folders;
    m_folders = nullptr;
}

// The seller's database: 300 orders, in WAL mode, closed as a program closes it.
void TestDamagedDatabase::makeDamaged(const QString &kind)
{
    createOrderDatabase(path());
    // The browser's menu entry was registered at an earlier start, so a start writes nothing
    // of its own.
    DamagedFiles::write(path(), DamagedFiles::orderRows(0, 20)
                                    << QStringLiteral("update szb set mm = '2'")
                                    << QStringLiteral("pragma journal_mode = wal"));
    if (kind == QLatin1String("stray -wal")) {
        // Another computer's copy of the file, taken when it had 20 orders, wrote on; its
        // -wal is put beside the seller's file, which has gone on to 300 orders.
        DamagedFiles::layStrayWal(
            path(), m_folders->root() + QStringLiteral("/other.mdb"),
            DamagedFiles::orderRows(20, 300),
            {QStringLiteral("delete from tb_ddb where ddh in ('A3', 'A4')"),
             QStringLiteral("update tb_ddb set bz = 'other' where ddh = 'A9'")});
        return;
    }
    DamagedFiles::write(path(), DamagedFiles::orderRows(20, 300));
    if (kind == QLatin1String("damaged page")) {
        // Writes of a run that was killed wait in the -wal; a page of orders is overwritten.
        const int page = DamagedFiles::middleLeafPage(path(), QStringLiteral("tb_ddb"));
        DamagedFiles::writeIntoWal(
            path(), {QStringLiteral("update tb_ddb set bz = 'late' where ddh = 'A7'")});
        DamagedFiles::overwritePage(path(), page);
        QVERIFY(QFileInfo(wal()).size() > 0);
    } else {
        // Damage that no program reads at its start after a clean end: an order of the last
        // capture run with no address, missing from the index of buyers. Removing it fails as
        // damage, and the capture program removes such rows first. A run that only read and
        // was killed left an empty -wal: nothing to check.
        DamagedFiles::writeBehindIndex(
            path(), QStringLiteral("ix_ddb_tbyhm"),
            {QStringLiteral("insert into tb_ddb (ddh, tbyhm, sfrdz, sjcjrq) values "
                            "('LOST', 'zz', '', '2027-03-01 00:00:00')"),
             QStringLiteral("insert into tb_lsddb (ddh) values ('LOST')")});
        QFile empty(wal());
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
}

QStringList TestDamagedDatabase::runCaptureProgram(int *exitCode)
{
    QDir().mkpath(captureFolder());
    QFile settings(captureFolder() + QStringLiteral("/qmvcj.ini"));
    if (settings.open(QIODevice::WriteOnly))
        settings.write("[Judge]\nstr_exepath=" + QFile::encodeName(m_folders->home()) + "/\n");
    settings.close();
    QFile dumpFile(captureFolder() + QStringLiteral("/1122.txt"));
    if (dumpFile.open(QIODevice::WriteOnly))
        dumpFile.write(dump(listAddress(), pageText(QStringLiteral("list_new.txt"))));
    dumpFile.close();
    // The main program it would start at its end: a stand-in that notes the start.
    const QString started = m_folders->root() + QStringLiteral("/started.txt");
    QFile kestrow(m_folders->homeFile(QStringLiteral("Kestrow")));
    if (kestrow.open(QIODevice::WriteOnly))
        kestrow.write("#!/bin/sh\necho started >> '" + QFile::encodeName(started) + "'\n");
    kestrow.close();
    kestrow.setPermissions(kestrow.permissions() | QFile::ExeOwner);

    const QString prompts = m_folders->root() + QStringLiteral("/prompts.txt");
    QFile::remove(prompts); // the boxes of this run only
    QProcess capture;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTROW_HOME"), captureFolder());
    env.insert(QStringLiteral("KESTROW_PROMPT_LOG"), prompts);
    capture.setProcessEnvironment(env);
    capture.setWorkingDirectory(captureFolder());
    capture.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    capture.start(qEnvironmentVariable("KESTROW_DIST_DIR") + QStringLiteral("/qmvcj"), {});
    *exitCode = -1;
    if (capture.waitForFinished(TestWaits::programMs))
        *exitCode = capture.exitStatus() == QProcess::NormalExit ? capture.exitCode() : -2;
    if (QFile::exists(started))
        *exitCode = 100; // the main program was started: the capture went through
    QFile log(prompts);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestDamagedDatabase::damagedFileIsLeftAsItWas_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("program");
    for (const char *kind : {"stray -wal", "damaged page", "damage met while running"}) {
        for (const char *program : {"main program ends", "main program killed", "capture"})
            QTest::addRow("%s, %s", kind, program) << kind << program;
    }
}

void TestDamagedDatabase::damagedFileIsLeftAsItWas()
{
    QFETCH(QString, kind);
    QFETCH(QString, program);
    makeDamaged(kind);
    if (QTest::currentTestFailed())
        return;
    const QByteArray fileBefore = DamagedFiles::fingerprint(path());
    const QByteArray walBefore = DamagedFiles::fingerprint(wal());
    // The file and its -wal, named in the user's words.
    const QString told = DatabaseError::damagedFileText(path());
    QVERIFY(told.contains(path()) && told.contains(wal()));
    const bool refusedAtStart = kind != QLatin1String("damage met while running");

    if (program == QLatin1String("capture")) {
        int exitCode = 0;
        const QStringList prompts = runCaptureProgram(&exitCode);
        QCOMPARE(exitCode, 1);
        QCOMPARE(prompts.size(), 1);
        if (refusedAtStart) {
            QCOMPARE(prompts.first(), QStringLiteral("notice\tnvzzcj\t") + told);
        } else {
            // What was not done, where, and that the page can be captured again.
            const QString dumpPath = captureFolder() + QStringLiteral("/1122.txt");
            QCOMPARE(prompts.first(),
                     QStringLiteral("failure\tnvzzcj\t采集到的订单都没有保存到数据文件“%1”，"
                                    "采集已停止。网页内容仍留在“%2”，可以重新采集。 ")
                             .arg(path(), dumpPath) +
                         told);
        }
        QVERIFY2(isChinese(prompts.first().section(QLatin1Char('\t'), 2),
                           {path(), wal(), captureFolder() + QStringLiteral("/1122.txt")}),
                 qPrintable(prompts.first()));
    } else {
        const bool killed = program == QLatin1String("main program killed");
        MainProgram main(!killed);
        const QString nvprint = ProgramTitle::mainProgram();
        if (refusedAtStart) {
            // Refused at its start; killed while the box is up, or ending when it is closed.
            QVERIFY(main.waitForBoxes(1));
            QCOMPARE(main.boxes, QStringList(nvprint + QLatin1Char('\t') + told));
            // A -wal of another database is refused before the whole file is read; damaged
            // pages are found by that check, under the wait window.
            QCOMPARE(main.waits, kind == QLatin1String("damaged page")
                                     ? QStringList{MainWindow::leftFileCheckText()}
                                     : QStringList{});
            if (killed) {
                main.kill();
                QCOMPARE(main.finish(), -2);
            } else {
                QCOMPARE(main.finish(), 1);
            }
        } else {
            QVERIFY(main.waitFor(QStringLiteral("ready")));
            // The seller removes the order: the damage shows, and the box says so.
            main.send(QStringLiteral("sql delete from tb_ddb where ddh = 'LOST'"));
            QVERIFY2(main.waitForBoxes(1), qPrintable(main.boxes.join(QLatin1Char('\n'))));
            // Any later write is refused as well, with the same cause.
            main.send(QStringLiteral("sql update tb_qsxhb set qsxh = qsxh + 1"));
            QVERIFY2(main.waitForBoxes(2), qPrintable(main.boxes.join(QLatin1Char('\n'))));
            for (const QString &box : std::as_const(main.boxes)) {
                QVERIFY2(box.startsWith(nvprint + QLatin1Char('\t')) && box.endsWith(told),
                         qPrintable(box));
                QVERIFY2(isChinese(box.section(QLatin1Char('\t'), 1), {path(), wal()}),
                         qPrintable(box));
            }
            if (killed) {
                main.kill();
                QCOMPARE(main.finish(), -2);
            } else {
                QVERIFY(main.waitFor(QStringLiteral("done")));
                main.send(QStringLiteral("quit"));
                QCOMPARE(main.finish(), 0);
            }
            QCOMPARE(main.boxes.size(), 2);
        }
    }
    // Read once every process has ended.
    QCOMPARE(DamagedFiles::fingerprint(path()), fileBefore);
    QCOMPARE(DamagedFiles::fingerprint(wal()), walBefore);
}

void TestDamagedDatabase::damageFoundByOneProgramStopsTheOther_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("first");
    QTest::newRow("main program meets damage, capture beside and after")
        << "damage met while running"
        << "main program";
    QTest::newRow("main program's start check finds damage, capture beside and after")
        << "damaged page"
        << "main program";
    QTest::newRow("capture meets damage, main program after") << "damage met while running"
                                                              << "capture";
}

// Damage that one program found keeps the other from writing to the file too, whether it runs
// beside the first or starts after it: it refuses the file at its start with the same text, and
// no file changes by a byte.
void TestDamagedDatabase::damageFoundByOneProgramStopsTheOther()
{
    QFETCH(QString, kind);
    QFETCH(QString, first);
    makeDamaged(kind);
    if (QTest::currentTestFailed())
        return;
    const QString shm = path() + QStringLiteral("-shm");
    const QString told = DatabaseError::damagedFileText(path());
    const QString nvprint = ProgramTitle::mainProgram();
    const auto fingerprints = [&] {
        return QStringList{QString::fromLatin1(DamagedFiles::fingerprint(path())),
                           QString::fromLatin1(DamagedFiles::fingerprint(wal())),
                           QString::fromLatin1(DamagedFiles::fingerprint(shm))};
    };
    const auto captureIsRefused = [&] {
        int exitCode = 0;
        const QStringList prompts = runCaptureProgram(&exitCode);
        QCOMPARE(exitCode, 1);
        QCOMPARE(prompts, QStringList{QStringLiteral("notice\tnvzzcj\t") + told});
    };

    if (first == QLatin1String("capture")) {
        const QString fileBefore = fingerprints().at(0);
        int exitCode = 0;
        const QStringList prompts = runCaptureProgram(&exitCode);
        QCOMPARE(exitCode, 1);
        QCOMPARE(prompts.size(), 1);
        QVERIFY2(prompts.first().endsWith(told), qPrintable(prompts.first()));
        const QStringList before = fingerprints();
        QCOMPARE(before.at(0), fileBefore);
        MainProgram main(true);
        QVERIFY(main.waitForBoxes(1));
        QCOMPARE(main.boxes, QStringList(nvprint + QLatin1Char('\t') + told));
        QCOMPARE(main.finish(), 1);
        QVERIFY(main.waits.isEmpty());
        QCOMPARE(fingerprints(), before);
        return;
    }

    const QString fileBefore = fingerprints().at(0);
    const QString walBefore = fingerprints().at(1);
    // The box stays up: the program still runs, with the file open or not.
    MainProgram main(false);
    if (kind == QLatin1String("damaged page")) {
        QVERIFY(main.waitForBoxes(1));
    } else {
        QVERIFY(main.waitFor(QStringLiteral("ready")));
        main.send(QStringLiteral("sql delete from tb_ddb where ddh = 'LOST'"));
        QVERIFY(main.waitForBoxes(1));
    }
    QVERIFY2(main.boxes.first().endsWith(told), qPrintable(main.boxes.first()));
    const QStringList beside = fingerprints();
    captureIsRefused();
    QCOMPARE(fingerprints(), beside);
    main.kill();
    QCOMPARE(main.finish(), -2);
    const QStringList after = fingerprints();
    captureIsRefused();
    QCOMPARE(fingerprints(), after);
    QCOMPARE(after.at(0), fileBefore);
    QCOMPARE(after.at(1), walBefore);
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--main-program") == 0)
        return runMainProgram(argc, argv, qstrcmp(argv[2], "close") == 0);
    QCoreApplication app(argc, argv);
    TestDamagedDatabase test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_damageddatabase.moc"
