#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>

#include "explainederror.h"
#include "inputerror.h"
#include "jobservice.h"
#include "messageboxprompter.h"
#include "offthread.h"
#include "stoptoken.h"
#include "testwaits.h"
#include "waitwindow.h"
#include "windowclick.h"

namespace {

const JobType exportType{QStringLiteral("export"),
                         QStringLiteral("导出"),
                         {JobLook::Window::Wait, QStringLiteral("请稍候"),
                          QStringLiteral("正在导出数据…"), JobLook::CanStop}};
const JobType backupType{QStringLiteral("backup"), QStringLiteral("备份")};

// The program's real message boxes: a timer of the event loop closes each one shown and keeps
// its title and text.
class AnsweredBoxes {
public:
    AnsweredBoxes()
    {
        Prompter::install(&m_prompter);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                boxes.append(box->windowTitle() + QLatin1Char('/') + box->text());
                box->done(QMessageBox::Ok);
            }
        });
        m_ticker.start(0);
    }
    ~AnsweredBoxes() { Prompter::install(nullptr); }
    QStringList boxes;

private:
    MessageBoxPrompter m_prompter;
    QTimer m_ticker;
};

// Keeps the texts of the wait window of a held close, and the jobs presented.
class RecordingPresenter : public JobPresenter {
public:
    void present(Job &job) override { presented.append(job.type().id); }
    void showWait(const QString &text) override { waitTexts.append(text); }
    QStringList presented;
    QStringList waitTexts;
};

// Counts the turns of the event loop with a timer of no interval: each turn fires it once.
class LoopTurns {
public:
    LoopTurns()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++turns; });
        m_timer.start(0);
    }
    int turns = 0;

private:
    QTimer m_timer;
};

} // namespace

class TestJobService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void startReturnsBeforeTheWorkEnds();
    void secondStartOfAKindIsRefused();
    void progressEndsOnTheLastReport();
    void closeWaitsForTheJob_data();
    void closeWaitsForTheJob();
    void startedJobReportsItsEnd();
    void stopReachesTheWork();
    void failureOfDoneIsShown();
    void resultIsTyped();
    void endIsToldOnce_data();
    void endIsToldOnce();
    void jobWindowShowsOverItsStarter_data();
    void jobWindowShowsOverItsStarter();
    void delayedLookWaitsAMoment();
    void stopTakesRealClicksUnderAModalDialog();

private:
    RecordingPresenter m_presenter;
};

void TestJobService::init()
{
    m_presenter = RecordingPresenter();
    JobService::instance().setPresenter(&m_presenter);
}

// No event loop of the window's code waits for a job: start returns while the work is still
// held on its thread, and the window's code goes on in done, on this thread, once it ends.
void TestJobService::startReturnsBeforeTheWorkEnds()
{
    JobService &jobs = JobService::instance();
    QSemaphore release;
    std::atomic<bool> workEnded{false};
    int turnsInWork = 0;
    const LoopTurns loop;
    QThread *doneOn = nullptr;
    Job *job = jobs.run<void>(
        exportType, nullptr,
        [&](const JobContext &) {
            release.acquire();
            workEnded = true;
        },
        [&](JobResult<void> &) { doneOn = QThread::currentThread(); });
    QVERIFY(job);
    // Returned at once, the work still held, and no turn of an event loop on the way.
    QVERIFY(!workEnded);
    QCOMPARE(loop.turns, turnsInWork);
    QVERIFY(job->isRunning());
    release.release();
    QTRY_VERIFY_WITH_TIMEOUT(jobs.running().isEmpty(), TestWaits::eventMs);
    QVERIFY(workEnded);
    QCOMPARE(doneOn, QThread::currentThread());
}

// One registry: while a job runs it is listed and a second job of its kind is refused with the
// one refusal text in a real message box, while a job of another kind runs beside it.
void TestJobService::secondStartOfAKindIsRefused()
{
    AnsweredBoxes answered;
    JobService &jobs = JobService::instance();
    QSemaphore release;
    QStringList events;
    bool secondRan = false;
    Job *job = jobs.run<void>(
        exportType, nullptr, [&](const JobContext &) { release.acquire(); },
        [&](JobResult<void> &) { events.append(QStringLiteral("done")); });
    QVERIFY(job);
    connect(job, &Job::finished, [&events] { events.append(QStringLiteral("finished")); });
    QCOMPARE(jobs.running().size(), 1);
    QCOMPARE(jobs.running(exportType.id), job);
    QVERIFY(!jobs.run<void>(
        exportType, nullptr, [&](const JobContext &) { secondRan = true; },
        [&](JobResult<void> &) { secondRan = true; }));
    Job *other = jobs.run<void>(
        backupType, nullptr, [](const JobContext &) {}, [](JobResult<void> &) {});
    QVERIFY(other);
    QCOMPARE(answered.boxes,
             QStringList{QStringLiteral("提示/上一次导出还没有完成，请稍候再试。")});
    release.release();
    QTRY_VERIFY_WITH_TIMEOUT(jobs.running().isEmpty(), TestWaits::eventMs);
    QVERIFY(!secondRan);
    QCOMPARE(events, (QStringList{QStringLiteral("done"), QStringLiteral("finished")}));
}

// The last progress shown is the last one the work reported, also when its percentage did not
// change and so was not posted on its own.
void TestJobService::progressEndsOnTheLastReport()
{
    for (const QList<QPair<int, int>> &reports : {QList<QPair<int, int>>{{0, 1000}, {5, 1000}},
                                                  QList<QPair<int, int>>{{1, 3}, {2, 3}, {3, 3}}}) {
        QList<QPair<int, int>> emitted;
        Job *job = JobService::instance().run<void>(
            exportType, nullptr,
            [reports](const JobContext &job) {
                for (const auto &report : reports)
                    job.progress()(report.first, report.second);
            },
            [](JobResult<void> &) {});
        QVERIFY(job);
        connect(job, &Job::progress, [&emitted](int done, int total) {
            emitted.append({done, total});
        });
        QTRY_VERIFY_WITH_TIMEOUT(JobService::instance().running().isEmpty(), TestWaits::eventMs);
        QVERIFY(!emitted.isEmpty());
        QCOMPARE(emitted.last(), reports.last());
    }
}

void TestJobService::closeWaitsForTheJob_data()
{
    QTest::addColumn<bool>("owned");  // the window owns the job; else it is the main window
    QTest::addColumn<bool>("dialog"); // a dialog, closed by Esc
    QTest::newRow("owner closed") << true << false;
    QTest::newRow("dialog escaped") << true << true;
    QTest::newRow("main window closed") << false << false;
}

// Closing a window while a job of its runs holds the close: the window stays, painting, the
// wait window up, the job goes on to its end untouched, and then the window closes by itself.
void TestJobService::closeWaitsForTheJob()
{
    QFETCH(bool, owned);
    QFETCH(bool, dialog);
    JobService &jobs = JobService::instance();
    std::unique_ptr<QWidget> window(dialog ? new QDialog : new QWidget);
    window->show();
    if (!owned)
        jobs.setMainWindow(window.get());
    QObject *owner = owned ? window.get() : nullptr;

    QSemaphore release;
    std::atomic<bool> workEnded{false};
    const auto work = [&release, &workEnded](const JobContext &) {
        release.acquire();
        workEnded = true;
    };
    QVERIFY(jobs.run<void>(exportType, owner, work, [](JobResult<void> &) {}));
    {
        const auto letGo = qScopeGuard([&] { release.release(); });
        if (dialog) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(window.get(), &escape);
        } else {
            QVERIFY(!window->close());
        }
        QVERIFY(jobs.closeHeld(window.get()));
        QVERIFY(!workEnded);
        QVERIFY(window->isVisible());
        // The event loop goes on turning while the close waits.
        const LoopTurns loop;
        QTRY_VERIFY_WITH_TIMEOUT(loop.turns >= 3, TestWaits::eventMs);
        QVERIFY(window->isVisible());
    }
    QTRY_VERIFY_WITH_TIMEOUT(jobs.running().isEmpty(), TestWaits::eventMs);
    QVERIFY(workEnded);
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), TestWaits::eventMs);
    QVERIFY(!jobs.closeHeld(window.get()));
    QCOMPARE(m_presenter.waitTexts, (QStringList{QStringLiteral("请稍候"), QString()}));
    jobs.setMainWindow(nullptr);
}

// A job started in the background tells its end on the window's thread, with what its work
// threw, and only then leaves the registry.
void TestJobService::startedJobReportsItsEnd()
{
    JobService &jobs = JobService::instance();
    QString told;
    bool listedWhenTold = false;
    Job *job = jobs.run<void>(
        backupType, nullptr,
        [](const JobContext &job) {
            job.progress()(1, 2);
            throw std::runtime_error("disk gone");
        },
        [&](JobResult<void> &result) {
            listedWhenTold = jobs.running(backupType.id) != nullptr;
            QVERIFY(result.failed());
            QVERIFY(!result.stopped());
            try {
                std::rethrow_exception(result.error());
            } catch (const std::runtime_error &thrown) {
                told = QString::fromLatin1(thrown.what());
            }
            result.told();
        });
    QVERIFY(job);
    QVERIFY(!job->canStop());
    QList<QPair<int, int>> progress;
    connect(job, &Job::progress, [&progress](int done, int total) {
        progress.append({done, total});
    });
    QVERIFY(jobs.running(backupType.id) == job);
    QTRY_VERIFY_WITH_TIMEOUT(jobs.running().isEmpty(), TestWaits::eventMs);
    QCOMPARE(told, QStringLiteral("disk gone"));
    QVERIFY(listedWhenTold);
    QCOMPARE(progress.last(), qMakePair(1, 2));
}

// A stop asked on the window's thread reaches the work's loop on its thread; the work's
// JobStopped comes to done. A job whose work takes no token cannot be stopped.
void TestJobService::stopReachesTheWork()
{
    JobService &jobs = JobService::instance();
    std::atomic<int> rounds{0};
    bool stopped = false;
    int stopping = 0;
    Job *job = jobs.run<void>(
        exportType, nullptr,
        [&rounds](const JobContext &job) {
            for (;;) {
                ++rounds;
                job.stop().throwIfStopped();
                job.stop().waitFor(5);
            }
        },
        [&stopped](JobResult<void> &result) { stopped = result.stopped() && !result.failed(); });
    QVERIFY(job);
    QVERIFY(job->canStop());
    connect(job, &Job::stopping, [&stopping] { ++stopping; });
    QTRY_VERIFY_WITH_TIMEOUT(rounds > 2, TestWaits::eventMs);
    QVERIFY(jobs.running(exportType.id) == job);
    job->stop();
    job->stop();
    QVERIFY(job->stopAsked());
    QTRY_VERIFY_WITH_TIMEOUT(jobs.running().isEmpty(), TestWaits::eventMs);
    QVERIFY(stopped);
    QCOMPARE(stopping, 1);

    // A token wakes a wait at once; a wait without a stop runs its time out.
    const StopToken token;
    QVERIFY(!token.waitFor(1));
    token.requestStop();
    QVERIFY(token.waitFor(TestWaits::eventMs));
    QVERIFY_THROWS_EXCEPTION(JobStopped, token.throwIfStopped());
    QVERIFY(!JobStopped::is(std::make_exception_ptr(std::runtime_error("other"))));
    QVERIFY(!JobStopped::is(nullptr));
}

// What done throws is shown in the failure box, as any handler's failure is, and the job ends.
void TestJobService::failureOfDoneIsShown()
{
    AnsweredBoxes answered;
    JobService &jobs = JobService::instance();
    QVERIFY(jobs.run<void>(
        backupType, nullptr, [](const JobContext &) {},
        [](JobResult<void> &) { throw std::runtime_error("报告没有写成"); }));
    QTRY_VERIFY_WITH_TIMEOUT(jobs.running().isEmpty(), TestWaits::eventMs);
    QTRY_COMPARE_WITH_TIMEOUT(answered.boxes.size(), 1, TestWaits::eventMs);
    QVERIFY2(answered.boxes.first().contains(QStringLiteral("报告没有写成")),
             qPrintable(answered.boxes.first()));
}

// A job gives done what its work returned, a value that may only move, or how it ended.
void TestJobService::resultIsTyped()
{
    JobService &jobs = JobService::instance();
    std::optional<int> value;
    bool succeeded = false;
    QVERIFY(jobs.run<std::unique_ptr<int>>(
        backupType, nullptr, [](const JobContext &) { return std::make_unique<int>(42); },
        [&](JobResult<std::unique_ptr<int>> &result) {
            succeeded = result.succeeded() && !result.stopped() && !result.failed();
            if (result.value() && *result)
                value = **result;
        }));
    QTRY_VERIFY_WITH_TIMEOUT(jobs.running().isEmpty(), TestWaits::eventMs);
    QVERIFY(succeeded);
    QCOMPARE(value, 42);
}

namespace {

// What a job's work ends with, for endIsToldOnce.
enum class Ending { Explained, ExplainedWithoutText, Plain, Input, Stopped, StoppedQuietly, Told };

} // namespace

void TestJobService::endIsToldOnce_data()
{
    QTest::addColumn<int>("ending");
    QTest::addColumn<QStringList>("boxes");
    const QString title = QApplication::applicationName();
    QTest::newRow("explained error: its own text, its reason")
        << int(Ending::Explained)
        << QStringList{QStringLiteral("%1/订单 1001 没有保存。\n磁盘已满。").arg(title)};
    QTest::newRow("explained error without a text: what was not done")
        << int(Ending::ExplainedWithoutText)
        << QStringList{QStringLiteral("%1/文件没有写成。").arg(title)};
    QTest::newRow("other error: what was not done above its message")
        << int(Ending::Plain) << QStringList{QStringLiteral("%1/文件没有写成。\n坏了").arg(title)};
    QTest::newRow("what the user typed: a notice")
        << int(Ending::Input) << QStringList{QStringLiteral("提示/单号不对")};
    QTest::newRow("stopped: the stop text")
        << int(Ending::Stopped) << QStringList{QStringLiteral("提示/导出已停止。")};
    QTest::newRow("stopped quietly") << int(Ending::StoppedQuietly) << QStringList();
    QTest::newRow("told by done") << int(Ending::Told) << QStringList();
}

// The end of a job is told once, in the program's real message boxes: a failure in the
// failure box with the error's own user text, else what the start said was not done; a stop
// with the type's stop text or not at all; nothing when done told it already.
void TestJobService::endIsToldOnce()
{
    QFETCH(int, ending);
    QFETCH(QStringList, boxes);
    AnsweredBoxes answered;
    const Ending end = Ending(ending);
    JobType type = backupType;
    type.look.options = JobLook::CanStop;
    if (end == Ending::Stopped)
        type.look.stopped = QStringLiteral("导出已停止。");
    bool doneRan = false;
    Job *job = JobService::instance().run<void>(
        type, nullptr,
        [end](const JobContext &job) {
            switch (end) {
            case Ending::Explained: {
                ExplainedError error("disk full", QStringLiteral("database or disk is full"),
                                     QStringLiteral("订单 1001 没有保存。"));
                error.setReason(QStringLiteral("磁盘已满。"));
                throw error;
            }
            case Ending::ExplainedWithoutText:
                throw ExplainedError("disk full", QStringLiteral("database or disk is full"));
            case Ending::Plain:
            case Ending::Told:
                throw std::runtime_error("坏了");
            case Ending::Input:
                throw InputError(QStringLiteral("单号不对"));
            case Ending::Stopped:
            case Ending::StoppedQuietly:
                while (!job.stop().waitFor(TestWaits::eventMs)) {
                }
                // A statement broken off by the stop fails: that is the stop too.
                throw std::runtime_error("interrupted");
            }
        },
        [&doneRan, end](JobResult<void> &result) {
            doneRan = true;
            if (end == Ending::Told)
                result.told();
        },
        {QStringLiteral("文件没有写成。")});
    QVERIFY(job);
    if (end == Ending::Stopped || end == Ending::StoppedQuietly)
        job->stop();
    QTRY_VERIFY_WITH_TIMEOUT(JobService::instance().running().isEmpty(), TestWaits::eventMs);
    QVERIFY(doneRan);
    TestWaits::runQueuedWork();
    QCOMPARE(answered.boxes, boxes);
}

void TestJobService::jobWindowShowsOverItsStarter_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("percent");
    QTest::newRow("wait window, rows of rows")
        << int(JobLook::Window::Wait) << int(JobLook::CanStop | JobLook::ShowsRows) << 75000
        << 150000 << QStringLiteral("75,000 / 150,000 行") << 50;
    QTest::newRow("wait window, total not known")
        << int(JobLook::Window::Wait) << int(JobLook::ShowsRows) << 12000 << 0
        << QStringLiteral("已处理 12,000 行") << -1;
    QTest::newRow("gauge") << int(JobLook::Window::Gauge) << int(JobLook::CanStop) << 30 << 120
                           << QString() << 25;
}

// A job's window shows its caption, what runs and how far it has got, over the window that
// started it (a child of it, centred on it), with 停止 whole where the job can stop.
void TestJobService::jobWindowShowsOverItsStarter()
{
    QFETCH(int, window);
    QFETCH(int, options);
    QFETCH(int, done);
    QFETCH(int, total);
    QFETCH(QString, rows);
    QFETCH(int, percent);
    JobWindows::install();
    const auto back = qScopeGuard([this] { JobService::instance().setPresenter(&m_presenter); });
    QDialog starter;
    starter.setGeometry(140, 90, 640, 420);
    starter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&starter));
    const JobType type{QStringLiteral("import"),
                       QStringLiteral("订单导入"),
                       {JobLook::Window(window), QStringLiteral("请稍候"),
                        QStringLiteral("正在导入订单…"), options}};
    QSemaphore release;
    QSemaphore reported;
    QVERIFY(JobService::instance().run<void>(type, &starter,
                                             [&](const JobContext &job) {
                                                 job.progress()(done, total);
                                                 reported.release();
                                                 release.acquire();
                                             },
                                             {}));
    const auto letGo = qScopeGuard([&release] { release.release(); });
    QVERIFY(reported.tryAcquire(1, TestWaits::eventMs));
    QTRY_VERIFY_WITH_TIMEOUT(visibleWaitWindow(), TestWaits::eventMs);
    WaitWindow *shown = visibleWaitWindow();
    QCOMPARE(shown->parentWidget(), &starter);
    QCOMPARE(shown->objectName(), JobLook::Window(window) == JobLook::Window::Gauge
                                      ? QStringLiteral("Frmgauge")
                                      : QStringLiteral("FrmWait"));
    QCOMPARE(shown->text(), QStringLiteral("请稍候"));
    QCOMPARE(shown->doing(), QStringLiteral("正在导入订单…"));
    QTRY_COMPARE_WITH_TIMEOUT(shown->progressText(), rows, TestWaits::eventMs);
    QVERIFY(shown->bar()->isVisible());
    if (percent >= 0)
        QTRY_COMPARE_WITH_TIMEOUT(shown->bar()->value(), percent, TestWaits::eventMs);
    else
        QCOMPARE(shown->bar()->maximum(), 0); // moving
    const QPoint off = shown->frameGeometry().center() - starter.frameGeometry().center();
    QVERIFY2(off.manhattanLength() <= 2,
             qPrintable(QStringLiteral("off the middle by %1,%2").arg(off.x()).arg(off.y())));
    QPushButton *stop = shown->stopButton();
    QCOMPARE(stop->isVisible(), bool(options & JobLook::CanStop));
    // Nothing the window shows is cut.
    for (QWidget *part : std::initializer_list<QWidget *>{stop, shown->bar()}) {
        if (!part->isVisible())
            continue;
        QVERIFY(shown->rect().contains(part->geometry()));
        QVERIFY(part->width() >= part->minimumSizeHint().width());
        QVERIFY(part->height() >= part->minimumSizeHint().height());
    }
    for (QLabel *label : shown->findChildren<QLabel *>()) {
        if (label->isVisible())
            QVERIFY2(label->width() >= label->minimumSizeHint().width(), qPrintable(label->text()));
    }
    release.release();
    QTRY_VERIFY_WITH_TIMEOUT(JobService::instance().running().isEmpty(), TestWaits::eventMs);
    QTRY_VERIFY_WITH_TIMEOUT(!visibleWaitWindow(), TestWaits::eventMs);
}

// A look that waits a moment shows nothing for a job that ends at once, and shows for one
// that goes on.
void TestJobService::delayedLookWaitsAMoment()
{
    JobWindows::install();
    const auto back = qScopeGuard([this] { JobService::instance().setPresenter(&m_presenter); });
    const JobType type{QStringLiteral("sort"),
                       QStringLiteral("排序"),
                       {JobLook::Window::Wait, QStringLiteral("请稍候"),
                        QStringLiteral("正在排序…"), JobLook::Delayed}};
    QVERIFY(JobService::instance().run<void>(type, nullptr, [](const JobContext &) {}, {}));
    QVERIFY(!visibleWaitWindow());
    QTRY_VERIFY_WITH_TIMEOUT(JobService::instance().running().isEmpty(), TestWaits::eventMs);
    QTest::qWait(jobLookDelayMs * 2); // the moment has passed: it never shows
    QVERIFY(!visibleWaitWindow());

    QSemaphore release;
    QVERIFY(JobService::instance().run<void>(
        type, nullptr, [&release](const JobContext &) { release.acquire(); }, {}));
    const auto letGo = qScopeGuard([&release] { release.release(); });
    QVERIFY(!visibleWaitWindow());
    QTRY_VERIFY_WITH_TIMEOUT(visibleWaitWindow(), TestWaits::eventMs);
    QCOMPARE(visibleWaitWindow()->doing(), QStringLiteral("正在排序…"));
    release.release();
    QTRY_VERIFY_WITH_TIMEOUT(!visibleWaitWindow(), TestWaits::eventMs);
}

// A modal dialog, opened with exec() as a window opens it, starts a job: real mouse clicks on
// the job window's 停止 reach it and stop the job, the dialog still up.
void TestJobService::stopTakesRealClicksUnderAModalDialog()
{
    JobWindows::install();
    const auto back = qScopeGuard([this] { JobService::instance().setPresenter(&m_presenter); });
    QDialog dialog;
    dialog.resize(400, 300);
    std::optional<bool> stopped;
    bool dialogUpAtEnd = false;
    QTimer::singleShot(0, &dialog, [&] {
        QPointer<Job> job;
        // However the checks end, the job and the dialog end with them.
        const auto close = qScopeGuard([&job, &dialog] {
            if (job)
                job->stop();
            dialog.accept();
        });
        QVERIFY(QApplication::activeModalWidget() == &dialog);
        job = JobService::instance().run<void>(
            exportType, &dialog,
            [](const JobContext &job) {
                while (!job.stop().waitFor(TestWaits::eventMs)) {
                }
                job.stop().throwIfStopped();
            },
            [&](JobResult<void> &result) {
                stopped = result.stopped();
                dialogUpAtEnd = dialog.isVisible();
            });
        QVERIFY(job);
        QVERIFY(QTest::qWaitFor([] { return visibleWaitWindow() != nullptr; }, TestWaits::eventMs));
        QPushButton *stop = visibleWaitWindow()->stopButton();
        QVERIFY(QTest::qWaitForWindowExposed(stop->window()));
        clickThroughWindow(stop);
        QVERIFY(QTest::qWaitFor([&stopped] { return stopped.has_value(); }, TestWaits::eventMs));
    });
    dialog.exec();
    QTRY_VERIFY_WITH_TIMEOUT(JobService::instance().running().isEmpty(), TestWaits::eventMs);
    QCOMPARE(stopped, true);
    QVERIFY(dialogUpAtEnd);
    QVERIFY(!visibleWaitWindow());
}

QTEST_MAIN(TestJobService)
#include "test_jobservice.moc"
