#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "messageboxprompter.h"
#include "prompter.h"
#include "scripterrordialog.h"
#include "testwaits.h"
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
    // Ticks like the main window's Timer2.
    QTimer *m_timer2 = nullptr;
};

void TestWatchdog::init()
{
    QApplication::setApplicationName(QStringLiteral("nvprint"));
    MessageBoxPrompter::installAsDefault();
    Prompter::install(nullptr); // the real message boxes
    m_timer2 = new QTimer;
    m_timer2->setInterval(60);
    connect(m_timer2, &QTimer::timeout, m_timer2, [this] { Watchdog::Timer2Timer(m_timer2); });
    m_timer2->start();
}

void TestWatchdog::cleanup()
{
    delete m_timer2;
    m_timer2 = nullptr;
}

void TestWatchdog::closesOnlyFailureBoxes_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("closed");

    QTest::newRow("failure of the main program") << "nvprint"
                                                 << "failure"
                                                 << "nvprint" << true;
    QTest::newRow("question") << "nvprint"
                              << "question" << QStringLiteral("询问") << false;
    QTest::newRow("notice titled like the program") << "nvprint"
                                                    << "notice"
                                                    << "nvprint" << false;
    // The capture program's own failure boxes carry its title.
    QTest::newRow("failure of the capture program") << "nvzzcj"
                                                    << "failure"
                                                    << "nvzzcj" << false;
}

void TestWatchdog::closesOnlyFailureBoxes()
{
    QFETCH(QString, program);
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(bool, closed);
    QApplication::setApplicationName(program);

    // The box's own event loop runs until it closes, so what happens meanwhile is looked at
    // from the watchdog's walks inside it, counted after the watchdog has had each one.
    constexpr int severalWalks = 8;
    bool showing = false;
    int walksWhileShown = 0;
    bool stillOpen = false;
    const QMetaObject::Connection counter = connect(m_timer2, &QTimer::timeout, this, [&] {
        if (!showing)
            return;
        ++walksWhileShown;
        // A box still there after several walks waits for the user; the test closes it.
        if (walksWhileShown == severalWalks) {
            QMessageBox *box = shownWindow<QMessageBox>(title);
            stillOpen = box != nullptr;
            if (box)
                box->done(0);
        }
    });
    bool returned = false;
    QTimer::singleShot(0, this, [&] {
        showing = true;
        Prompter &prompter = Prompter::instance();
        if (kind == QLatin1String("failure"))
            prompter.failure(QStringLiteral("意外错误"));
        else if (kind == QLatin1String("question"))
            prompter.ask(title, QStringLiteral("确定吗？"));
        else
            prompter.notice(title, QStringLiteral("提示"));
        showing = false;
        returned = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(returned,
                             TestWaits::afterInterval(m_timer2->interval(), severalWalks));
    disconnect(counter);
    if (closed) {
        // Closed by one of the next walks, as if the user had closed it.
        QVERIFY2(walksWhileShown < severalWalks, qPrintable(QString::number(walksWhileShown)));
        QVERIFY(!stillOpen);
    } else {
        // Several walks went by and the box still waited for the user.
        QVERIFY(stillOpen);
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
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), TestWaits::afterInterval(m_timer2->interval()));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // Behind another window it waits until it comes to the front.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // Several walks go by while it is in the background, and it stays.
    int ticks = 0;
    const QMetaObject::Connection counter =
        connect(m_timer2, &QTimer::timeout, this, [&ticks] { ++ticks; });
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 4, TestWaits::afterInterval(m_timer2->interval(), 4));
    disconnect(counter);
    QVERIFY(dialog.isVisible());
    QVERIFY(!other.isActiveWindow() || QApplication::activeWindow() != &dialog);
    dialog.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), TestWaits::afterInterval(m_timer2->interval()));
}

QTEST_MAIN(TestWatchdog)
#include "test_watchdog.moc"
