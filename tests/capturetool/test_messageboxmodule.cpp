/*
 * Loads the message-box module from the dist folder and shows kept notices through real
 * QMessageBox dialogs. While showBoxes runs, a 10 ms timer records each visible modal box and
 * closes it. A second test gives an empty entry and an empty folder, and checks that the load
 * error names the module path it looked for there.
 */
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "keptnotices.h"
#include "messageboxmodule.h"

// The capture program's message boxes come from a module that it loads only when it has boxes
// to show. Shown here through the real module and real message boxes.
class TestMessageBoxModule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keptBoxesShowAsRealMessageBoxes()
    {
        QString error;
        const MessageBoxModule::ShowBoxes showBoxes =
            MessageBoxModule::load({QStringLiteral(KESTROW_DIST_DIR)}, &error);
        QVERIFY2(showBoxes, qPrintable(error));

        KeptNotices kept;
        kept.notice(QStringLiteral("nvzzcj"), QStringLiteral("请到淘宝发货网页采集订单"));
        kept.failure(QStringLiteral("The order 1 could not be stored"));

        struct Seen {
            QString title;
            QString text;
            QMessageBox::Icon icon;
        };
        QList<Seen> seen;
        // Each box is read and closed once it is up.
        QTimer closer;
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, [&seen] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // Between two boxes no modal box is up, so that tick does nothing.
            if (!box || !box->isVisible())
                return;
            seen.append({box->windowTitle(), box->text(), box->icon()});
            // Ending the box returns from its exec, so the next kept notice can show.
            box->done(QMessageBox::Ok);
        });
        closer.start();
        int argc = 0;
        const QString title = QStringLiteral("nvzzcj");
        // The callback gets back the context pointer, here &kept, and shows the notices through
        // the module's Prompter.
        showBoxes(
            &argc, nullptr, &title,
            [](Prompter &boxes, void *context) {
                static_cast<KeptNotices *>(context)->showThrough(boxes);
            },
            &kept);
        closer.stop();

        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(0).title, QStringLiteral("nvzzcj"));
        QCOMPARE(seen.at(0).text, QStringLiteral("请到淘宝发货网页采集订单"));
        QCOMPARE(seen.at(1).text, QStringLiteral("The order 1 could not be stored"));
        // A failure shows with the Critical icon.
        QCOMPARE(seen.at(1).icon, QMessageBox::Critical);
        // Showing the notices empties the kept list.
        QVERIFY(kept.isEmpty());
    }

    void missingModuleIsNamed()
    {
        QTemporaryDir empty;
        QString error;
        QVERIFY(!MessageBoxModule::load({QString(), empty.path()}, &error));
        QVERIFY2(error.contains(empty.path() + QLatin1Char('/') + MessageBoxModule::fileName()),
                 qPrintable(error));
    }
};

QTEST_MAIN(TestMessageBoxModule)
#include "test_messageboxmodule.moc"
