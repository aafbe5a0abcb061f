/*
 * Exercises the two small capture dialogs through their widgets: PageLimitDialog, whose page field
 * filters keystrokes and whose buttons set a page limit, and CaptureLogWindow, which shows capture
 * log lines and exports them to a file. Message boxes and file prompts go through the
 * ScriptedPrompter made in init. Tests script the save path in advance and afterwards read back
 * what would have been shown. init and cleanup both reset the shared dbware() state, so each test
 * starts from the same settings.
 */
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "capturelogwindow.h"
#include "dbware.h"
#include "gbktext.h"
#include "pagelimitdialog.h"
#include "scriptedprompter.h"
#include "testfolders.h"

// Each slot builds its own dialog or window on the stack, so no widget outlives a test; only the
// folders and the prompter are shared, and init renews them.
class TestCaptureDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pageFieldTakesDigitsOnly_data();
    void pageFieldTakesDigitsOnly();
    void setButtonWritesTheLimit_data();
    void setButtonWritesTheLimit();
    void noLimitButtonKeepsTheDialogOpen();

    void logWindowListsTheLines();
    void logExport_data();
    void logExport();

private:
    // Made in init and deleted in cleanup; logExport creates its export folder under its root.
    TestFolders *m_folders = nullptr;
    // Created after the folders and deleted before them; its texts() collect every message the
    // dialogs raise during one test.
    ScriptedPrompter *m_prompter = nullptr;
};

void TestCaptureDialogs::init()
{
    // Reset before the helpers are made, and again after they are gone, so settings written by one
    // test never reach the next.
    dbware().reset();
    m_folders = new TestFolders;
    m_prompter = new ScriptedPrompter;
}

void TestCaptureDialogs::cleanup()
{
    delete m_prompter;
    delete m_folders;
    dbware().reset();
}

void TestCaptureDialogs::pageFieldTakesDigitsOnly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");

    QTest::newRow("digits") << "125"
                            << "125";
    // Each of the eight characters is sent as its own keystroke; only the three digits are kept,
    // in the order typed.
    QTest::newRow("letters, signs and blanks are swallowed") << "1a-2. 3x"
                                                             << "123";
}

void TestCaptureDialogs::pageFieldTakesDigitsOnly()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    PageLimitDialog dialog;
    // A fresh dialog proposes 30, so the field is cleared before typing; otherwise the typed
    // digits would be appended to those.
    QCOMPARE(dialog.pageBox()->text(), QStringLiteral("30"));
    dialog.pageBox()->clear();
    QTest::keyClicks(dialog.pageBox(), typed);
    QCOMPARE(dialog.pageBox()->text(), text);

    // Backspace still edits.
    dialog.pageBox()->setText(QStringLiteral("30"));
    // Puts the cursor after the last digit without selecting, so one Backspace turns "30" into
    // "3"; a filter that ate editing keys along with non-digits would leave "30".
    dialog.pageBox()->end(false);
    QTest::keyClick(dialog.pageBox(), Qt::Key_Backspace);
    QCOMPARE(dialog.pageBox()->text(), QStringLiteral("3"));
}

void TestCaptureDialogs::setButtonWritesTheLimit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit"); // -1: none given
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("message");

    QTest::newRow("proposed") << "30" << 30 << true << "";
    QTest::newRow("zero is no limit") << "0" << 0 << true << "";
    // An empty field keeps the dialog open and raises the empty-field message instead of storing a
    // limit.
    QTest::newRow("empty") << "" << -1 << false << QStringLiteral("第几页不能为空！");
    // Only pasting brings such texts in; no limit is given.
    QTest::newRow("past 32 bits") << "2147483648" << -1 << false
                                  << QStringLiteral("请输入正确的页数！");
    // A trailing letter makes the text fail as a number even though it starts with a digit; it
    // gets the same message as the overflow row.
    QTest::newRow("not a number") << "3a" << -1 << false << QStringLiteral("请输入正确的页数！");
}

void TestCaptureDialogs::setButtonWritesTheLimit()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(bool, closed);
    QFETCH(QString, message);
    PageLimitDialog dialog;
    dialog.show();
    dialog.pageBox()->setText(text);
    // BitBtn1 validates the field, then either accepts the dialog or leaves it open with a
    // warning.
    dialog.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();

    // value_or(-1) turns an empty optional into the -1 of the data column; e.g. the "past 32 bits"
    // row holds 2147483648, one more than the largest qint32, so no limit is stored.
    QCOMPARE(dialog.limit().value_or(-1), limit);
    QCOMPARE(dialog.isVisible(), !closed);
    // Rows that close expect no message at all, so an extra prompt on acceptance also fails here.
    QCOMPARE(m_prompter->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // result() is compared only for rows that close, since only those went through accept.
    if (closed)
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestCaptureDialogs::noLimitButtonKeepsTheDialogOpen()
{
    {
        // The close box alone gives no limit: the run keeps the one it had. A new dialog
        // proposes 30.
        PageLimitDialog dialog;
        QCOMPARE(dialog.pageBox()->text(), QStringLiteral("30"));
        dialog.show();
        dialog.close();
        QVERIFY(!dialog.limit());
    }
    PageLimitDialog dialog;
    dialog.show();
    // BitBtn2 sets the limit to 0 yet leaves the dialog on screen, unlike the zero row of the set
    // button, which closes it.
    dialog.findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click();
    QCOMPARE(dialog.limit(), std::optional<qint32>(0));
    QVERIFY(dialog.isVisible());
    dialog.close();
    // Closing afterwards keeps the 0 chosen by the button instead of clearing it.
    QCOMPARE(dialog.limit(), std::optional<qint32>(0));
}

void TestCaptureDialogs::logWindowListsTheLines()
{
    CaptureLogWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("订单采集日志表"));
    const QStringList lines{QStringLiteral("订单号为：1;产品名称：甲;成交时间：t备注:r"),
                            QStringLiteral("订单号为：2;产品名称：B;成交时间：t备注:r")};
    window.setLines(lines);
    // The lines are shown joined by single newlines, with none after the last line.
    QCOMPARE(window.logBox()->toPlainText(), lines.join(QLatin1Char('\n')));
    QVERIFY(window.logBox()->isReadOnly());
    // A second setLines replaces the text instead of appending to it.
    window.setLines({QStringLiteral("x")});
    QCOMPARE(window.logBox()->toPlainText(), QStringLiteral("x"));

    window.show();
    // spSkinButton3 only hides the window; nothing else is checked.
    window.findChild<QPushButton *>(QStringLiteral("spSkinButton3"))->click();
    QVERIFY(!window.isVisible());
}

void TestCaptureDialogs::logExport_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("chosen");  // relative to the temporary folder; empty: cancelled
    QTest::addColumn<QString>("written"); // file that must hold the lines; empty: none
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("closed");

    const QStringList lines{QStringLiteral("订单号为：12345678901234;产品名称：商品A;成交时间："
                                           "2011-05-28 13:45备注:采集到相同订单忽略了"),
                            QStringLiteral("订单号为：66;产品名称：USB Cable;成交时间：备注:x")};
    // The expected file is built below from Gbk::encode plus CR LF for each line, so encoding and
    // line endings are compared byte for byte.
    QTest::newRow("written in GBK with CR LF, then closed")
        << lines << "log.txt"
        << "log.txt" << QStringLiteral("导出成功！") << true;
    // A name without an extension is saved with .txt added.
    QTest::newRow("default extension") << lines << "log"
                                       << "log.txt" << QStringLiteral("导出成功！") << true;
    // An empty scripted path counts as a cancelled save prompt: the window stays open and no file
    // is written.
    QTest::newRow("cancelled") << lines << ""
                               << "" << QStringLiteral("请输入保存的文件名") << false;
    // With no lines, the save prompt is still shown first and the nothing-to-export notice
    // follows.
    QTest::newRow("empty list asks for a file first")
        << QStringList() << "log.txt"
        << "" << QStringLiteral("没有您需要导出的数据！") << false;
    // The path points into a subfolder that is never created; only the start of the failure notice
    // is compared, through startsWith below.
    QTest::newRow("folder missing: told, window stays")
        << lines << "missing/log.txt"
        << "" << QStringLiteral("导出失败：") << false;
}

void TestCaptureDialogs::logExport()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QFETCH(QString, message);
    QFETCH(bool, closed);
    QDir folder(m_folders->root());
    // Creating and entering the folder are checked together, so a failure here stops the test
    // before any click.
    QVERIFY(folder.mkpath(QStringLiteral("export")) && folder.cd(QStringLiteral("export")));
    // A chosen name is resolved inside the export folder; an empty one is passed on as an empty
    // path.
    m_prompter->answerPath(chosen.isEmpty() ? QString() : folder.filePath(chosen));

    CaptureLogWindow window;
    window.setLines(lines);
    window.show();
    window.findChild<QPushButton *>(QStringLiteral("spSkinButton1"))->click();

    // Each row, the empty list and the cancelled save included, must show the save prompt once and
    // exactly one notice.
    QCOMPARE(m_prompter->texts(ScriptedPrompter::Shown::SaveFile).size(), 1);
    const QStringList notices = m_prompter->texts(ScriptedPrompter::Shown::Notice);
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices.first().startsWith(message), qPrintable(notices.first()));
    QCOMPARE(window.isVisible(), !closed);

    if (written.isEmpty()) {
        // The export folder must hold no files, so a partial file left by a failed write also
        // fails the test.
        QCOMPARE(folder.entryList(QDir::Files), QStringList());
        return;
    }
    QFile file(folder.filePath(written));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray expected;
    for (const QString &line : lines)
        expected += Gbk::encode(line) + "\r\n";
    QCOMPARE(file.readAll(), expected);
}

QTEST_MAIN(TestCaptureDialogs)
#include "test_capturedialogs.moc"
