/*
 * Drives the single-number and run-of-numbers waybill dialogs modally and checks their validation,
 * the notices they raise, what they keep between showings and how their windows are set up. Each
 * test builds a dialog and hands runModal a lambda that types into line edits and clicks buttons
 * found by object name. It then reads back what the dialog exposes once exec has returned. init
 * creates a fresh ScriptedPrompter for each test function and data row, and the tests read the
 * notices it records. cleanup deletes that prompter and resets the key-beep hook.
 */
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "helpers.h"
#include "messageboxprompter.h"
#include "programtitles.h"
#include "scriptedprompter.h"
#include "waybillnumberdialogs.h"

// The two waybill-number dialogs, shown modally as the write-back shows them.
class TestWaybillDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    // Each _data slot fills the table that QtTest walks for the slot of the same name, running
    // that slot once per row.
    void singleChecks_data();
    void singleChecks();
    void runChecks_data();
    void runChecks();
    void showingClearsNumberAndFlag();
    void enterAndEscapePressNothing();
    void incrementTakesDigitsOnly();
    void incrementIsKept();
    void zeroIncrementShowsANotice();
    void noCloseBox();

private:
    // Shows the dialog modally; `steps` run inside it; returns when it has closed or after
    // `steps`, closing it by "不填快递单号" when it is still open.
    void runModal(QDialog *dialog, const std::function<void()> &steps);
    // Widgets are found by the object names the dialogs give them (Edit1, Edit2, BitBtn1,
    // BitBtn2), so renaming a widget in a dialog breaks these lookups.
    static QLineEdit *edit(QWidget *dialog, const char *name)
    {
        return dialog->findChild<QLineEdit *>(QLatin1String(name));
    }
    static void click(QWidget *dialog, const char *name)
    {
        dialog->findChild<QPushButton *>(QLatin1String(name))->click();
    }

    // Replaced in init and deleted in cleanup, so notices recorded in one row do not carry into
    // the next.
    ScriptedPrompter *m_prompter = nullptr;
};

void TestWaybillDialogs::init()
{
    m_prompter = new ScriptedPrompter;
}

void TestWaybillDialogs::cleanup()
{
    delete m_prompter;
    // Resets the hook because the lambda installed in incrementTakesDigitsOnly captures a local
    // counter that no longer exists once that test returns.
    setKeyBeep({});
}

void TestWaybillDialogs::runModal(QDialog *dialog, const std::function<void()> &steps)
{
    // A zero-delay timer fires only after exec has entered its event loop, so steps run while the
    // dialog is modal. Giving the dialog as context drops the timer if the dialog is destroyed
    // first.
    QTimer::singleShot(0, dialog, [dialog, steps] {
        steps();
        // An accepted entry has already closed the dialog, so the fallback click is skipped.
        // Otherwise it ends exec, so the test never waits on a user.
        if (dialog->isVisible())
            dialog->findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click();
    });
    dialog->exec();
}

void TestWaybillDialogs::singleChecks_data()
{
    // Rows with an empty message expect the entry to be taken. The other rows expect the dialog to
    // stay open with exactly that one notice.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QString() << QStringLiteral("快递单号不能为空！");
    QTest::newRow("four characters")
        << QStringLiteral("1234") << QStringLiteral("快递单号长度不够！");
    // Two Chinese characters are four bytes in the old code page.
    QTest::newRow("four bytes") << QStringLiteral("单号") << QStringLiteral("快递单号长度不够！");
    // Five is the shortest accepted length: 1234 is refused and 12345 passes.
    QTest::newRow("five characters") << QStringLiteral("12345") << QString();
    // Two Chinese characters (2 + 2 bytes) plus one digit make five bytes, so the length rule
    // counts bytes in the old code page, not characters.
    QTest::newRow("three characters, five bytes") << QStringLiteral("单号1") << QString();
    // The blanks count toward the length, and number() returns the text with them unchanged.
    QTest::newRow("blanks kept") << QStringLiteral("  12345 ") << QString();
}

void TestWaybillDialogs::singleChecks()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    SingleWaybillNumberDialog dialog;
    bool openAfter = false;
    QWidget *focus = nullptr;
    runModal(&dialog, [&] {
        edit(&dialog, "Edit1")->setText(typed);
        click(&dialog, "BitBtn1");
        // Read inside the modal loop, before runModal's fallback click can close a dialog that is
        // still open.
        openAfter = dialog.isVisible();
        focus = dialog.focusWidget();
    });
    if (message.isEmpty()) {
        QVERIFY(!openAfter);
        QVERIFY(dialog.numberEntered());
        QCOMPARE(dialog.number(), typed);
        QVERIFY(m_prompter->shown.isEmpty());
    } else {
        QVERIFY(openAfter);
        // A refused entry gives focus back to the number field so the user can correct it.
        QCOMPARE(focus, edit(&dialog, "Edit1"));
        QCOMPARE(m_prompter->texts(), QStringList{message});
        QVERIFY(!dialog.numberEntered()); // closed by "不填快递单号"
    }
}

void TestWaybillDialogs::runChecks_data()
{
    // The title column is the expected notice title: the two zero-increment rows expect 提示, and
    // the other refusals expect the main program title.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("increment");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("title");
    const QString plain = ProgramTitle::mainProgram();
    QTest::newRow("empty") << QString() << QStringLiteral("1")
                           << QStringLiteral("开始快递单号不能为空！") << QStringLiteral("Edit1")
                           << plain;
    QTest::newRow("short") << QStringLiteral("1234") << QStringLiteral("1")
                           << QStringLiteral("快递单号长度不够！") << QStringLiteral("Edit1")
                           << plain;
    QTest::newRow("letters at the end")
        << QStringLiteral("AB12345X") << QStringLiteral("1")
        << QStringLiteral("开始快递单号的后四位必须是数字！") << QStringLiteral("Edit1") << plain;
    // Refusals about the increment expect focus on Edit2, and refusals about the start number
    // expect it on Edit1.
    QTest::newRow("no increment") << QStringLiteral("AB120009") << QString()
                                  << QStringLiteral("增量不能为空！") << QStringLiteral("Edit2")
                                  << plain;
    // Increment 0 would give every parcel of the run the same number.
    QTest::newRow("increment 0") << QStringLiteral("AB120009") << QStringLiteral("0")
                                 << QStringLiteral("增量不能小于1！") << QStringLiteral("Edit2")
                                 << QStringLiteral("提示");
    // 000 is refused like 0, so the check is on the numeric value, not on the text being "0".
    QTest::newRow("increment 000")
        << QStringLiteral("AB120009") << QStringLiteral("000") << QStringLiteral("增量不能小于1！")
        << QStringLiteral("Edit2") << QStringLiteral("提示");
    // AB120009 with increment 25 is accepted, and runChecks then expects increment() to read 25.
    QTest::newRow("accepted") << QStringLiteral("AB120009") << QStringLiteral("25") << QString()
                              << QString() << QString();
}

void TestWaybillDialogs::runChecks()
{
    QFETCH(QString, start);
    QFETCH(QString, increment);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QString, title);
    WaybillNumberRunDialog dialog;
    bool openAfter = false;
    QString focused;
    runModal(&dialog, [&] {
        edit(&dialog, "Edit1")->setText(start);
        edit(&dialog, "Edit2")->setText(increment);
        click(&dialog, "BitBtn1");
        openAfter = dialog.isVisible();
        // Guarded because focusWidget() can be null when nothing inside the dialog holds focus.
        if (dialog.focusWidget())
            focused = dialog.focusWidget()->objectName();
    });
    if (message.isEmpty()) {
        QVERIFY(!openAfter);
        QVERIFY(dialog.continuous());
        QCOMPARE(dialog.startNumber(), start);
        QCOMPARE(dialog.increment(), 25u);
    } else {
        QVERIFY(openAfter);
        QCOMPARE(m_prompter->texts(), QStringList{message});
        QCOMPARE(m_prompter->shown.first().title, title);
        QCOMPARE(focused, focus);
        QVERIFY(!dialog.continuous());
        // The increment defaults to 1, and a refused run leaves it there.
        QCOMPARE(dialog.increment(), 1u); // nothing taken
    }
}

void TestWaybillDialogs::showingClearsNumberAndFlag()
{
    SingleWaybillNumberDialog single;
    runModal(&single, [&] {
        edit(&single, "Edit1")->setText(QStringLiteral("SF0001"));
        click(&single, "BitBtn1");
    });
    QVERIFY(single.numberEntered());
    // Seeded with non-empty values so that a variable the steps never wrote cannot pass as a
    // cleared field.
    QString shownText = QStringLiteral("x");
    bool flagOnShow = true;
    QWidget *focus = nullptr;
    runModal(&single, [&] {
        shownText = edit(&single, "Edit1")->text();
        flagOnShow = single.numberEntered();
        focus = single.focusWidget();
    });
    QCOMPARE(shownText, QString());
    QVERIFY(!flagOnShow);
    QCOMPARE(focus, edit(&single, "Edit1"));
    QVERIFY(!single.numberEntered());

    WaybillNumberRunDialog run;
    runModal(&run, [&] {
        // Only the start number is set; the increment's default of 1 is enough for the run to be
        // accepted.
        edit(&run, "Edit1")->setText(QStringLiteral("AB120009"));
        click(&run, "BitBtn1");
    });
    QVERIFY(run.continuous());
    runModal(&run, [&] { shownText = edit(&run, "Edit1")->text(); });
    QCOMPARE(shownText, QString());
    QVERIFY(!run.continuous());
}

void TestWaybillDialogs::enterAndEscapePressNothing()
{
    // Both dialogs are created on the heap so one loop body can drive either of them. Each is
    // deleted at the end of its own pass.
    for (QDialog *dialog : {static_cast<QDialog *>(new SingleWaybillNumberDialog),
                            static_cast<QDialog *>(new WaybillNumberRunDialog)}) {
        bool stillOpen = false;
        runModal(dialog, [&] {
            QLineEdit *number = edit(dialog, "Edit1");
            number->setText(QStringLiteral("AB120009"));
            // None of Return, Enter or Escape may accept, reject or validate. The dialog stays
            // open with no notice, and runModal's fallback then closes it.
            for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
                QTest::keyClick(number, key);
            stillOpen = dialog->isVisible();
        });
        QVERIFY(stillOpen);
        QVERIFY(m_prompter->shown.isEmpty());
        delete dialog;
    }
}

void TestWaybillDialogs::incrementTakesDigitsOnly()
{
    int beeps = 0;
    // Each refused keystroke calls the beep hook, and the counter records how many there were.
    setKeyBeep([&beeps] { ++beeps; });
    WaybillNumberRunDialog dialog;
    QString typed;
    QString pasted;
    runModal(&dialog, [&] {
        QLineEdit *increment = edit(&dialog, "Edit2");
        increment->setFocus();
        increment->clear();
        // In "1a2-3 " the letter a, the dash and the space are refused (three beeps), the digits
        // are kept, and Backspace removes the 3, leaving "12".
        QTest::keyClicks(increment, QStringLiteral("1a2-3 "));
        QTest::keyClick(increment, Qt::Key_Backspace);
        typed = increment->text();
        // Pasted text is held to digits and to nine of them.
        increment->clear();
        QApplication::clipboard()->setText(QStringLiteral("7x"));
        increment->paste();
        // Pasting adds no beeps, because the count is still 3 after both pastes. The checks only
        // require at most nine characters and no x; they do not fix which digits survive.
        QApplication::clipboard()->setText(QStringLiteral("12345678901"));
        increment->paste();
        pasted = increment->text();
    });
    QCOMPARE(typed, QStringLiteral("12"));
    QCOMPARE(beeps, 3);
    QVERIFY(pasted.size() <= 9);
    QVERIFY(!pasted.contains(QLatin1Char('x')));
}

void TestWaybillDialogs::incrementIsKept()
{
    // A new run dialog shows 1 as the increment. An accepted increment is shown again at the next
    // showing, while the start number is cleared.
    WaybillNumberRunDialog dialog;
    QString shown;
    runModal(&dialog, [&] { shown = edit(&dialog, "Edit2")->text(); });
    QCOMPARE(shown, QStringLiteral("1"));
    runModal(&dialog, [&] {
        edit(&dialog, "Edit1")->setText(QStringLiteral("KD002345"));
        edit(&dialog, "Edit2")->setText(QStringLiteral("2"));
        click(&dialog, "BitBtn1");
    });
    QCOMPARE(dialog.increment(), 2u);
    runModal(&dialog, [&] { shown = edit(&dialog, "Edit2")->text(); });
    QCOMPARE(shown, QStringLiteral("2"));
}

// The notice of a refused increment as the user sees it, in the program's message box.
void TestWaybillDialogs::zeroIncrementShowsANotice()
{
    // The message-box prompter is swapped in so the notice appears as a real QMessageBox. The
    // scripted prompter is installed again at the end of the test.
    MessageBoxPrompter boxes;
    Prompter::install(&boxes);
    WaybillNumberRunDialog dialog;
    QString box;
    bool openAfter = false;
    QString focused;
    runModal(&dialog, [&] {
        edit(&dialog, "Edit1")->setText(QStringLiteral("AB120009"));
        edit(&dialog, "Edit2")->setText(QStringLiteral("0"));
        // Queued before the click: the notice runs its own modal loop inside click(), this timer
        // fires within that loop, and accepting the box lets click() return.
        QTimer::singleShot(0, [&box] {
            if (auto *notice = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                box = notice->windowTitle() + QLatin1Char('/') + notice->text();
                notice->accept();
            }
        });
        click(&dialog, "BitBtn1");
        openAfter = dialog.isVisible();
        if (QWidget *focus = dialog.focusWidget())
            focused = focus->objectName();
    });
    Prompter::install(m_prompter);
    QCOMPARE(box, QStringLiteral("提示/增量不能小于1！"));
    QVERIFY(openAfter);
    QCOMPARE(focused, QStringLiteral("Edit2"));
    QVERIFY(!dialog.continuous());
}

void TestWaybillDialogs::noCloseBox()
{
    SingleWaybillNumberDialog single;
    WaybillNumberRunDialog run;
    for (QDialog *dialog : {static_cast<QDialog *>(&single), static_cast<QDialog *>(&run)}) {
        // With no close button and no default or auto-default button, neither the title bar nor
        // Enter can close the dialog without a choice.
        QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(dialog->windowFlags() & Qt::CustomizeWindowHint);
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            QVERIFY(!button->autoDefault() && !button->isDefault());
    }
    QCOMPARE(single.windowTitle(), QStringLiteral("单个快递单填写"));
    QCOMPARE(run.windowTitle(), QStringLiteral("连续快递单填写"));
}

QTEST_MAIN(TestWaybillDialogs)
#include "test_waybilldialogs.moc"
