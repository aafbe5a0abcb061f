#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <stdexcept>

#include "jobservice.h"
#include "messageboxprompter.h"
#include "offthread.h"
#include "stoptoken.h"
#include "testwaits.h"

namespace {

const JobType exportType{QStringLiteral("export"), QStringLiteral("导出")};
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

private:
    QStringList m_waitTexts;
};

void TestJobService::init()
{
    m_waitTexts.clear();
    JobService::instance().setWaitDisplay(
        [this](const QString &text) { m_waitTexts.append(text); });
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
    Job *job = jobs.start(
        exportType, nullptr,
        [&](const OffThread::Progress &) {
            release.acquire();
            workEnded = true;
        },
        [&](std::exception_ptr) { doneOn = QThread::currentThread(); });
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
    Job *job = jobs.start(
        exportType, nullptr, [&](const OffThread::Progress &) { release.acquire(); },
        [&](std::exception_ptr) { events.append(QStringLiteral("done")); });
    QVERIFY(job);
    connect(job, &Job::finished, [&events] { events.append(QStringLiteral("finished")); });
    QCOMPARE(jobs.running().size(), 1);
    QCOMPARE(jobs.running(exportType.id), job);
    QVERIFY(!jobs.start(
        exportType, nullptr, [&](const OffThread::Progress &) { secondRan = true; },
        [&](std::exception_ptr) { secondRan = true; }));
    Job *other = jobs.start(
        backupType, nullptr, [](const OffThread::Progress &) {}, [](std::exception_ptr) {});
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
        Job *job = JobService::instance().start(
            exportType, nullptr,
            [reports](const OffThread::Progress &progress) {
                for (const auto &report : reports)
                    progress(report.first, report.second);
            },
            [](std::exception_ptr) {});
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
    const auto work = [&release, &workEnded](const OffThread::Progress &) {
        release.acquire();
        workEnded = true;
    };
    QVERIFY(jobs.start(exportType, owner, work, [](std::exception_ptr) {}));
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
    QCOMPARE(m_waitTexts, (QStringList{QStringLiteral("请稍候"), QString()}));
    jobs.setMainWindow(nullptr);
}

// A job started in the background tells its end on the window's thread, with what its work
// threw, and only then leaves the registry.
void TestJobService::startedJobReportsItsEnd()
{
    JobService &jobs = JobService::instance();
    QString told;
    bool listedWhenTold = false;
    Job *job = jobs.start(
        backupType, nullptr,
        [](const OffThread::Progress &progress) {
            progress(1, 2);
            throw std::runtime_error("disk gone");
        },
        [&](std::exception_ptr error) {
            listedWhenTold = jobs.running(backupType.id) != nullptr;
            try {
                std::rethrow_exception(error);
            } catch (const std::runtime_error &thrown) {
                told = QString::fromLatin1(thrown.what());
            }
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
    Job *job = jobs.start(
        exportType, nullptr,
        [&rounds](const OffThread::Progress &, const StopToken &stop) {
            for (;;) {
                ++rounds;
                stop.throwIfStopped();
                stop.waitFor(5);
            }
        },
        [&stopped](std::exception_ptr error) { stopped = JobStopped::is(error); });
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
    QVERIFY(jobs.start(
        backupType, nullptr, [](const OffThread::Progress &) {},
        [](std::exception_ptr) { throw std::runtime_error("报告没有写成"); }));
    QTRY_VERIFY_WITH_TIMEOUT(jobs.running().isEmpty(), TestWaits::eventMs);
    QTRY_COMPARE_WITH_TIMEOUT(answered.boxes.size(), 1, TestWaits::eventMs);
    QVERIFY2(answered.boxes.first().contains(QStringLiteral("报告没有写成")),
             qPrintable(answered.boxes.first()));
}

QTEST_MAIN(TestJobService)
#include "test_jobservice.moc"
