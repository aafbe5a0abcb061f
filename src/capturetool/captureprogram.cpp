#include "captureprogram.h"

#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "browserversion.h"
#include "connection.h"
#include "databaseerror.h"
#include "dumpcapture.h"
#include "dumpfile.h"
#include "explainederror.h"
#include "handlerguard.h"
#include "keptnotices.h"
#include "mergenumbers.h"
#include "messageboxmodule.h"
#include "orderdatabase.h"
#include "paths.h"
#include "programlock.h"
#include "programsettings.h"
#include "programtitles.h"
#include "prompter.h"
#include "shell.h"
#include "unattendedprompter.h"

CaptureProgram::CaptureProgram(ProgramSettings &settings, QObject *parent)
    : QObject(parent), m_settings(settings)
{
}

CaptureProgram::~CaptureProgram()
{
    closeDatabase();
}

void CaptureProgram::start()
{
    // No window is shown first, so the run has nothing to wait for.
    QTimer::singleShot(0, this, [this] { startOnce(); });
}

void CaptureProgram::startOnce()
{
    if (m_started)
        return;
    m_started = true;
    if (!connectToDatabase())
        return;
    // The browser version chooses the page layout of the parse.
    if (!guarded([this] { m_ieVersion = BrowserVersionNumber(ReadIEVersion()); })) {
        endProgram(1);
        return;
    }
    captureDump();
}

bool CaptureProgram::connectToDatabase()
{
    try {
        m_db = openOrderDatabase(m_settings.mainProgramFolder());
    } catch (const DatabaseError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        Prompter::instance().notice(QCoreApplication::applicationName(), error.userText());
        endProgram(1);
        return false;
    }
    return true;
}

void CaptureProgram::captureDump()
{
    // After an error the rows stored so far stay, but nothing is numbered and the main program
    // is not started; the program ends rather than lingering unseen, which would turn every
    // later capture away as a second copy.
    if (!guarded([this] { runCapture(); }))
        endProgram(1);
}

void CaptureProgram::runCapture()
{
    QByteArray dump;
    try {
        dump = DumpFile::read(DumpFile::path());
    } catch (const DumpFileTooLarge &error) {
        // No page is that large: ends as a dump that is no page dump does.
        std::fprintf(stderr, "%s\n", error.what());
        endProgram(0);
        return;
    }
    DumpCapture capture(dump);
    switch (capture.check()) {
    case DumpCapture::Outcome::TooFewParts:
        endProgram(0);
        return;
    case DumpCapture::Outcome::NotLogisticsList:
        Prompter::instance().notice(QCoreApplication::applicationName(),
                                    DumpCapture::wrongPageMessage());
        endProgram(0);
        return;
    default:
        break;
    }
    // The rows of this run take the shop of the captured page, even when it has none.
    const QString nick = capture.shopNick();
    m_settings.setShopName(nick);
    DumpCapture::Outcome stored = DumpCapture::Outcome::Stored;
    try {
        stored = capture.store(m_db, nick, m_ieVersion);
    } catch (ExplainedError &error) {
        // The dump stays where it is: the seller can capture again once the cause is gone.
        error.setUserText(error.userText() + QStringLiteral("网页内容仍留在“%1”，可以重新采集。")
                                                 .arg(QDir::toNativeSeparators(DumpFile::path())));
        throw;
    }
    if (stored == DumpCapture::Outcome::NoOrderLabel) {
        Prompter::instance().notice(QCoreApplication::applicationName(),
                                    DumpCapture::wrongPageMessage());
        endProgram(0);
        return;
    }
    explainFailure(QStringLiteral("采集到的订单已保存到数据文件“%1”，但没有编上合并序号，"
                                  "主程序也没有启动。")
                       .arg(QDir::toNativeSeparators(QFileInfo(m_db.path()).absoluteFilePath())),
                   [this] { MergeNumbers(m_db).assign(); });
    closeDatabase();
    startMainProgram();
    endProgram(0);
}

void CaptureProgram::startMainProgram()
{
    // The main program of the folder the settings name, run for that folder: this program
    // runs for the capture folder, which holds no database. A main program already running
    // for that folder comes to the front and the one started here ends.
    const QString folder = QDir(m_settings.mainProgramFolder()).absolutePath();
    const QString program = QDir(folder).filePath(QStringLiteral("Kestrow"));
    if (!StartProgramFor(program, folder)) {
        Prompter::instance().notice(
            QCoreApplication::applicationName(),
            QStringLiteral("订单已经采集，但主程序“%1”无法启动，请手动启动它查看订单。")
                .arg(QDir::toNativeSeparators(program)));
    }
}

void CaptureProgram::closeDatabase()
{
    if (!m_db.isOpen())
        return;
    m_db.close();
}

void CaptureProgram::endProgram(int exitCode)
{
    closeDatabase();
    QCoreApplication::exit(exitCode);
}

namespace {

// The kept boxes go to real message boxes, from the module beside the program or in the main
// program's folder. Without it they go to standard error, which is all that is left.
void showKept(KeptNotices &kept, int &argc, char **argv, const QStringList &folders)
{
    QString error;
    if (const MessageBoxModule::ShowBoxes showBoxes = MessageBoxModule::load(folders, &error)) {
        const QString title = ProgramTitle::captureProgram();
        showBoxes(
            &argc, argv, &title,
            [](Prompter &boxes, void *context) {
                static_cast<KeptNotices *>(context)->showThrough(boxes);
            },
            &kept);
        return;
    }
    std::fprintf(stderr, "The message boxes cannot be shown: %s\n", qPrintable(error));
    ConsolePrompter console;
    kept.showThrough(console);
}

} // namespace

int RunCaptureProgram(int &argc, char **argv)
{
    // The run opens no window: it runs on a plain application, and its boxes are kept and shown
    // once it has ended, by a widget application made only then.
    KeptNotices kept;
    int result = 0;
    QStringList boxFolders;
    {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(ProgramTitle::captureProgram());
        boxFolders << QCoreApplication::applicationDirPath();
        const std::unique_ptr<UnattendedPrompter> unattended =
            UnattendedPrompter::fromEnvironment();
        if (unattended)
            Prompter::install(unattended.get());
        else
            Prompter::install(&kept);

        // A second start ends before it reads the settings, so it never writes stale ones back
        // over those of the copy that runs. The running copy has no window to bring forward.
        ProgramLock instance(QCoreApplication::applicationName(), Paths::programFolder());
        if (instance.claim()) {
            // Written back when it goes, after the event loop (the shop nick of the run too).
            ProgramSettings global(ProgramSettings::Program::Capture);
            CaptureProgram program(global);
            program.start();
            result = QCoreApplication::exec();
            boxFolders << global.mainProgramFolder();
        } else if (instance.failed()) {
            result = 1;
        }
        Prompter::install(nullptr);
    }
    if (!kept.isEmpty())
        showKept(kept, argc, argv, boxFolders);
    return result;
}
