// Takes the screen with the failure box of a delete from "订单编辑功能" refused by a locked
// database, five seconds after it showed, with the watchdog running: failure_screenshots
// [folder]. Run it on a 1366x768 X display. For looking at, not a test.
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "commands.h"
#include "editingwindow.h"
#include "intervals.h"
#include "messageboxprompter.h"
#include "query.h"
#include "translations.h"
#include "watchdog.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nvprint"));
    Translations::loadChinese(app);
    QFile skin(QStringLiteral(KESTROW_SKIN));
    if (skin.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(skin.readAll()));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    const QString path = QDir(folder).filePath(QStringLiteral("failure_box_after_5s.png"));

    // Set before the window and its connection are made, so the delete waits only this long for
    // the other connection's lock before failing.
    Intervals::current().databaseBusy = 200;
    EditingWindow w;
    w.window()->setGeometry(0, 0, 1366, 768);
    Watchdog::install(*w.window());
    MessageBoxPrompter boxes;
    // The real message boxes answer from here on. The window's own prompter is put back at the
    // end, before these boxes go out of scope.
    Prompter::install(&boxes);
    // Order 13 becomes current, so it is the row the delete acts on.
    w.current(13);

    // Another program holds the write lock.
    const Connection other = Connection::open(w.db().path());
    Query lock(other);
    lock.setSql(QStringLiteral("begin immediate"));
    // The immediate transaction takes the write lock on a second connection and keeps it through
    // the delete.
    lock.exec();

    // Starts as failure; only a saved picture sets it to 0, so the exit code reports whether the
    // file was written.
    int failed = 1;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The timer fires every 20 ms while a box stays up, and the seen property makes each box
        // handled only once.
        if (!box || !box->isVisible() || box->property("seen").toBool())
            return;
        box->setProperty("seen", true);
        // The delete's question is answered Yes so that the delete goes on to meet the lock. Any
        // other box is treated as the failure box.
        if (box->objectName() == QLatin1String(Prompter::questionBoxName)) {
            box->button(QMessageBox::Yes)->click();
            return;
        }
        // If the box is gone or hidden after five seconds, the watchdog or something else closed
        // it, and no picture is taken.
        QPointer<QMessageBox> shown(box);
        QTimer::singleShot(5000, box, [&, shown] {
            if (!shown || !shown->isVisible()) {
                std::fprintf(stderr, "the failure box did not stay\n");
                return;
            }
            // Lets pending paints finish so the grab shows the box fully drawn.
            QApplication::processEvents();
            QScreen *screen = QGuiApplication::primaryScreen();
            if (screen->grabWindow(0).save(path)) {
                std::printf("%s\n", qPrintable(path));
                failed = 0;
            }
            // Closing the box lets the delete command finish, so the trigger below returns.
            shown->done(QMessageBox::Ok);
        });
    });
    watch.start();
    // Everything above happens inside this call, because the boxes' own event loops keep the watch
    // timer running.
    w.window()->command(Command::DeleteCurrentOrder)->trigger();
    watch.stop();
    Prompter::install(w.prompter());
    return failed;
}
