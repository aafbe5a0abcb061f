#include <optional>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "clock.h"
#include "messageboxprompter.h"
#include "prompter.h"
#include "scripterrordialog.h"
#include "testwaits.h"
#include "unattendedrun.h"
#include "watchdog.h"

namespace {

// The first visible top-level window of the class with the title.
template <typename T> T *shownWindow(const QString &title)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *typed = qobject_cast<T *>(window);
        if (typed && typed->isVisible() && typed->windowTitle() == title)
            return typed;
    }
    return nullptr;
}

} // namespace

class TestWatchdog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void closesOnlyFailureBoxes_data();
    void closesOnlyFailureBoxes();
    void answersScriptErrorWindowInTheForeground();

private:
    // Ticks like the main window's watchdog timer.
    QTimer *m_watchdogTimer = nullptr;
};

void TestWatchdog::init()
{
    QApplication::setApplicationName(QStringLiteral("nvprint"));
    MessageBoxPrompter::installAsDefault();
    Prompter::install(nullptr); // the real message boxes
    m_watchdogTimer = new QTimer;
    m_watchdogTimer->setInterval(60);
    connect(m_watchdogTimer, &QTimer::timeout, m_watchdogTimer,
            [this] { Watchdog::tick(m_watchdogTimer); });
    m_watchdogTimer->start();
}

void TestWatchdog::cleanup()
{
    delete m_watchdogTimer;
    m_watchdogTimer = nullptr;
}

void TestWatchdog::closesOnlyFailureBoxes_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("inRun");
    QTest::addColumn<bool>("closed");

    QTest::newRow("failure during an unattended run") << "nvprint"
                                                      << "failure"
                                                      << "nvprint" << true << true;
    // Nobody's absence is assumed: the user reads it and closes it.
    QTest::newRow("failure outside a run") << "nvprint"
                                           << "failure"
                                           << "nvprint" << false << false;
    QTest::newRow("question during a run") << "nvprint"
                                           << "question" << QStringLiteral("询问") << true << false;
    QTest::newRow("notice titled like the program during a run") << "nvprint"
                                                                 << "notice"
                                                                 << "nvprint" << true << false;
    // The capture program's own failure boxes carry its title.
    QTest::newRow("failure of the capture program during a run") << "nvzzcj"
                                                                 << "failure"
                                                                 << "nvzzcj" << true << false;
}

void TestWatchdog::closesOnlyFailureBoxes()
{
    QFETCH(QString, program);
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(bool, inRun);
    QFETCH(bool, closed);
    QApplication::setApplicationName(program);
    Clock::setFixed(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    QStringList logged;
    Watchdog::setClosedBoxLog([&logged](const QString &line) { logged << line; });

    // The box's own event loop runs until it closes, so what happens meanwhile is looked at
    // from the watchdog's ticks inside it: after several walks the box must still be there.
    bool stillOpen = false;
    int ticks = 0;
    QMetaObject::Connection counter;
    if (!closed) {
        counter = connect(m_watchdogTimer, &QTimer::timeout, this, [&] {
            if (++ticks < 6)
                return;
            QMessageBox *box = shownWindow<QMessageBox>(title);
            stillOpen = box != nullptr;
            if (box)
                box->done(0);
        });
    }
    // A watchdog that fails to close the box fails the test instead of hanging it.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, this, [&title] {
        if (QMessageBox *box = shownWindow<QMessageBox>(title))
            box->done(0);
    });
    giveUp.start(TestWaits::eventMs);
    bool returned = false;
    QTimer::singleShot(0, this, [&] {
        std::optional<UnattendedRun> run;
        if (inRun)
            run.emplace();
        Prompter &prompter = Prompter::instance();
        if (kind == QLatin1String("failure"))
            prompter.failure(QStringLiteral("意外错误\n第二行"));
        else if (kind == QLatin1String("question"))
            prompter.ask(title, QStringLiteral("确定吗？"));
        else
            prompter.notice(title, QStringLiteral("提示"));
        returned = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(returned, 2 * TestWaits::eventMs);
    disconnect(counter);
    Watchdog::setClosedBoxLog({});
    Clock::setFixed({});
    if (closed) {
        // Closed by one of the next ticks, and logged with its time and text.
        QCOMPARE(logged,
                 QStringList{QStringLiteral("2026-03-04 05:06:07 无人值守时自动关闭的出错提示："
                                            "意外错误 第二行")});
    } else {
        // Several walks went by and the box still waited for the user.
        QVERIFY(stillOpen);
        QVERIFY(ticks >= 6);
        QVERIFY(logged.isEmpty());
    }
}

void TestWatchdog::answersScriptErrorWindowInTheForeground()
{
    QWidget other;
    other.setWindowTitle(QStringLiteral("其它窗口"));
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));

    ScriptErrorDialog dialog;
    dialog.showError(QStringLiteral("Uncaught ReferenceError: x is not defined"), 3,
                     QStringLiteral("http://127.0.0.1/a.html"));
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QVERIFY(dialog.text().contains(QStringLiteral("x is not defined")));
    // The watchdog's Enter closes it.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(),
                             TestWaits::afterInterval(m_watchdogTimer->interval()));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // Behind another window it waits until it comes to the front. The watchdog pauses while
    // the windows are arranged: the dialog is briefly in front when it shows.
    m_watchdogTimer->stop();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &other, TestWaits::eventMs);
    m_watchdogTimer->start();
    // Several walks go by while it is in the background, and it stays.
    int ticks = 0;
    const QMetaObject::Connection counter =
        connect(m_watchdogTimer, &QTimer::timeout, this, [&ticks] { ++ticks; });
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 4, TestWaits::afterInterval(m_watchdogTimer->interval(), 4));
    disconnect(counter);
    QVERIFY(dialog.isVisible());
    QVERIFY(!other.isActiveWindow() || QApplication::activeWindow() != &dialog);
    dialog.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(),
                             TestWaits::afterInterval(m_watchdogTimer->interval()));
}

QTEST_MAIN(TestWatchdog)
#include "test_watchdog.moc"
