// The shipping window under a desktop window manager: its first opening fills the screen with
// the window's frame inside it, so that its bottom row (the scan-and-ship box)
// is on the screen. The test runs on a display of its own (Xvfb) with a window manager
// (openbox) on it, both started here and ended at the end.
#include <csignal>
#include <cstdio>

#include <sys/prctl.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "scanlistpanel.h"
#include "shippingfixture.h"
#include "shippingwindow.h"
#include "testwaits.h"

namespace {

// Xvfb with openbox on a free display number; the display's variables are set for Qt.
class DesktopSession {
public:
    ~DesktopSession()
    {
        for (QProcess *process : {&m_windowManager, &m_server}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(TestWaits::eventMs))
                process->kill();
            process->waitForFinished(TestWaits::eventMs);
        }
    }

    // Why the session did not start, or empty.
    QString start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || openbox.isEmpty())
            return QStringLiteral("Xvfb and openbox are needed (scripts/packages.txt)");
        int display = 90;
        while (display < 200 && QFileInfo::exists(socketOf(display)))
            ++display;
        const QString name = QStringLiteral(":%1").arg(display);
        // Both end with the test, also when it ends abruptly.
        for (QProcess *process : {&m_server, &m_windowManager})
            process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(xvfb, {name, QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")});
        if (!waitFor([&] { return QFileInfo::exists(socketOf(display)); }))
            return QStringLiteral("Xvfb did not start");
        // openbox runs its start-up command once it manages the display.
        const QString ready = m_folder.filePath(QStringLiteral("wm-ready"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), name);
        m_windowManager.setProcessEnvironment(environment);
        m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_windowManager.start(openbox,
                              {QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
        if (!waitFor([&] { return QFileInfo::exists(ready); }))
            return QStringLiteral("openbox did not start");
        qputenv("DISPLAY", name.toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
        return {};
    }

private:
    static QString socketOf(int display)
    {
        return QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
    }
    // Before the application exists there is no event loop: the start is polled.
    static bool waitFor(const std::function<bool()> &done)
    {
        for (int i = 0; i < 400; ++i) {
            if (done())
                return true;
            QThread::msleep(25);
        }
        return done();
    }

    QTemporaryDir m_folder;
    QProcess m_server;
    QProcess m_windowManager;
};

} // namespace

class TestShippingMaximised : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_shipping.startServer()); }
    void cleanupTestCase() { m_shipping.stopServer(); }
    void init() { m_shipping.setUp(); }
    void cleanup() { m_shipping.tearDown(); }

    void firstOpeningFillsTheScreen();

private:
    // The window and its frame lie within the screen's free area, and fill it.
    bool fillsTheScreen(ShippingWindow *window) const
    {
        const QRect free = window->screen()->availableGeometry();
        const QRect frame = window->frameGeometry();
        return window->isMaximized() && free.contains(frame) && frame.width() > free.width() - 10 &&
               frame.height() > free.height() - 10;
    }
    // The scan-and-ship box, the lowest row of the window, is on the screen.
    static bool bottomRowShows(ShippingWindow *window)
    {
        QLineEdit *box = window->scanPanel().scanAndShipEdit();
        const QRect onScreen(box->mapToGlobal(QPoint(0, 0)), box->size());
        return window->screen()->availableGeometry().contains(onScreen);
    }

    ShippingFixture m_shipping;
};

void TestShippingMaximised::firstOpeningFillsTheScreen()
{
    ShippingWindow *window = m_shipping.showWindow();
    QTRY_VERIFY2_WITH_TIMEOUT(fillsTheScreen(window),
                              qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                             .arg(window->frameGeometry().x())
                                             .arg(window->frameGeometry().y())
                                             .arg(window->frameGeometry().width())
                                             .arg(window->frameGeometry().height())),
                              TestWaits::eventMs);
    QVERIFY(bottomRowShows(window));
}

int main(int argc, char **argv)
{
    DesktopSession desktop;
    if (const QString failed = desktop.start(); !failed.isEmpty()) {
        std::fprintf(stderr, "no desktop session: %s\n", qPrintable(failed));
        return 1;
    }
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestShippingMaximised test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_shippingmaximised.moc"
