#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <stdexcept>

#include "jobservice.h"
#include "messageboxprompter.h"
#include "offthread.h"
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
    void secondStartOfAKindIsRefused();
    void progressEndsOnTheLastReport();
    void closeWaitsForTheJob_data();
    void closeWaitsForTheJob();
    void startedJobReportsItsEnd();

private:
    QStringList m_waitTexts;
};

void TestJobService::init()
{
    m_waitTexts.clear();
    JobService::instance().setWaitDisplay(
        [this](const QString &text) { m_waitTexts.append(text); });
}

// One registry: while a job runs it is listed and a second job of its kind is refused with the
// one refusal text in a real message box, while a job of another kind runs beside it.
void TestJobService::secondStartOfAKindIsRefused()
{
    AnsweredBoxes answered;
    JobService &jobs = JobService::instance();
    QStringList events;
    bool secondRan = false;
    bool otherRan = false;
    const bool ran = jobs.run(exportType, nullptr, [&](Job &job) {
        connect(&job, &Job::finished, [&events] { events.append(QStringLiteral("finished")); });
        QCOMPARE(jobs.running().size(), 1);
        QCOMPARE(jobs.running(exportType.id), &job);
        QVERIFY(job.isRunning());
        QVERIFY(!jobs.run(exportType, nullptr, [&](Job &) { secondRan = true; }));
        QVERIFY(jobs.run(backupType, nullptr, [&](Job &) { otherRan = true; }));
        events.append(QStringLiteral("handler"));
    });
    QVERIFY(ran);
    QVERIFY(!secondRan);
    QVERIFY(otherRan);
    QCOMPARE(events, (QStringList{QStringLiteral("handler"), QStringLiteral("finished")}));
    QVERIFY(jobs.running().isEmpty());
    QCOMPARE(answered.boxes,
             QStringList{QStringLiteral("提示/上一次导出还没有完成，请稍候再试。")});
    // A handler that throws ends its job all the same.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, jobs.run(exportType, nullptr, [](Job &) {
        throw std::runtime_error("broken");
    }));
    QVERIFY(jobs.running().isEmpty());
}

// The last progress shown is the last one the work reported, also when its percentage did not
// change and so was not posted on its own.
void TestJobService::progressEndsOnTheLastReport()
{
    QList<QPair<int, int>> shown;
    OffThread::run(
        [](const OffThread::Progress &progress) {
            progress(0, 1000);
            progress(5, 1000);
        },
        [&shown](int done, int total) {
            shown.append({done, total});
        });
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.last(), qMakePair(5, 1000));

    QList<QPair<int, int>> emitted;
    JobService::instance().run(exportType, nullptr, [&](Job &job) {
        connect(&job, &Job::progress, [&emitted](int done, int total) {
            emitted.append({done, total});
        });
        job.offThread([](const OffThread::Progress &progress) {
            for (int done = 1; done <= 3; ++done)
                progress(done, 3);
        });
    });
    QVERIFY(!emitted.isEmpty());
    QCOMPARE(emitted.last(), qMakePair(3, 3));
}

void TestJobService::closeWaitsForTheJob_data()
{
    QTest::addColumn<bool>("owned");   // the window owns the job; else it is the main window
    QTest::addColumn<bool>("dialog");  // a dialog, closed by Esc
    QTest::addColumn<bool>("started"); // started and returned at once; else run while waiting
    QTest::newRow("owner closed") << true << false << false;
    QTest::newRow("dialog escaped") << true << true << false;
    QTest::newRow("main window closed") << false << false << false;
    QTest::newRow("main window closed, job started") << false << false << true;
}

// Closing a window while a job of its runs holds the close: the window stays, painting, the
// wait window up, the job goes on to its end untouched, and then the window closes by itself.
void TestJobService::closeWaitsForTheJob()
{
    QFETCH(bool, owned);
    QFETCH(bool, dialog);
    QFETCH(bool, started);
    JobService &jobs = JobService::instance();
    std::unique_ptr<QWidget> window(dialog ? new QDialog : new QWidget);
    window->show();
    if (!owned)
        jobs.setMainWindow(window.get());
    QObject *owner = owned ? window.get() : nullptr;

    QSemaphore release;
    bool workEnded = false;
    const auto work = [&release, &workEnded](const OffThread::Progress &) {
        release.acquire();
        workEnded = true;
    };
    bool heldWhileRunning = false;
    bool shownWhileHeld = false;
    int turnsWhileHeld = 0;
    bool checked = false;
    // Runs once the job is under way, on the window's thread.
    const auto closeMeanwhile = [&] {
        const auto letGo = qScopeGuard([&] {
            checked = true;
            release.release();
        });
        if (dialog) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(window.get(), &escape);
        } else {
            QVERIFY(!window->close());
        }
        heldWhileRunning = jobs.closeHeld(window.get()) && !workEnded;
        shownWhileHeld = window->isVisible();
        // The event loop goes on turning while the close waits.
        LoopTurns loop;
        QTRY_VERIFY_WITH_TIMEOUT(loop.turns >= 3, TestWaits::eventMs);
        turnsWhileHeld = loop.turns;
        QVERIFY(window->isVisible());
    };
    if (started) {
        QVERIFY(jobs.start(exportType, owner, work, [](std::exception_ptr) {}));
        closeMeanwhile();
    } else {
        QTimer::singleShot(0, window.get(), closeMeanwhile);
        jobs.run(exportType, owner, [&](Job &job) { job.offThread(work); });
    }
    QVERIFY(checked);
    QTRY_VERIFY_WITH_TIMEOUT(jobs.running().isEmpty(), TestWaits::eventMs);
    QVERIFY(workEnded);
    QVERIFY(heldWhileRunning);
    QVERIFY(shownWhileHeld);
    QVERIFY(turnsWhileHeld >= 3);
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

QTEST_MAIN(TestJobService)
#include "test_jobservice.moc"
