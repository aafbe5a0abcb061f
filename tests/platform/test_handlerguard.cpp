/*
 * Tests guarded, which runs work, catches whatever it throws and reports it through the current
 * Prompter, and connectGuarded, which wraps signal handlers the same way. It also checks
 * explainFailure's wording, the boxes MessageBoxPrompter shows, which prompter is in use as they
 * are installed and go away, and SendKey. ScriptedPrompter records boxes instead of showing them.
 * For real boxes, whenBoxShows queues a zero-time timer that reads the modal box and answers it.
 * standardErrorOf captures what is written to standard error.
 */
#include <cstdio>
#include <stdexcept>
#include <unistd.h>

#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "databaseerror.h"
#include "explainederror.h"
#include "handlerguard.h"
#include "inputerror.h"
#include "messageboxprompter.h"
#include "prompter.h"
#include "scriptedprompter.h"
#include "sendkey.h"
#include "shell.h"

namespace {

// A prompter whose failure box itself fails.
class BrokenPrompter : public ScriptedPrompter {
public:
    // Throwing from failure makes guarded's own report fail as well.
    void failure(const QString &) override { throw std::runtime_error("no box"); }
};

// What whenBoxShows copies from a box before answering it. The tests then compare these fields
// once the box is closed.
struct BoxSeen {
    QString objectName;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Runs work with standard error going to a file; returns what was written.
QString standardErrorOf(const std::function<void()> &work)
{
    // If the temporary file can't be opened, work never runs and the result is empty.
    QTemporaryFile file;
    if (!file.open())
        return {};
    // Flushing before each swap keeps buffered output on the right side of the redirect.
    std::fflush(stderr);
    // dup keeps the original descriptor so dup2 can put it back after the work.
    const int kept = dup(STDERR_FILENO);
    dup2(file.handle(), STDERR_FILENO);
    work();
    std::fflush(stderr);
    dup2(kept, STDERR_FILENO);
    close(kept);
    // The file is reopened by name to read what was written through the redirected descriptor.
    QFile written(file.fileName());
    written.open(QIODevice::ReadOnly);
    return QString::fromUtf8(written.readAll());
}

// Reads the modal box once it shows, then answers it with the given action.
void whenBoxShows(BoxSeen *seen, const std::function<void(QMessageBox *)> &answer)
{
    // The zero-time timer fires once the modal box's event loop is running, so activeModalWidget
    // is the box. With no modal box nothing is recorded and seen keeps its defaults.
    QTimer::singleShot(0, [seen, answer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        *seen = {box->objectName(), box->windowTitle(), box->text(), box->icon(),
                 box->standardButtons()};
        answer(box);
    });
}

// A receiver whose handlers take none or some of the signal's arguments.
class Receiver : public QObject {
public:
    QStringList calls;
    void plain() { calls << QStringLiteral("plain"); }
    // "abort" throws SilentAbort, "fail" throws a standard error, and any other text is recorded.
    void withText(const QString &text)
    {
        if (text == QLatin1String("abort"))
            throw SilentAbort();
        if (text == QLatin1String("fail"))
            throw std::runtime_error("写入失败");
        calls << text;
    }
};

} // namespace

class TestHandlerGuard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void guard_data();
    void guard();
    void failureBoxThatFailsStaysInside();
    void connectedHandlersRunGuarded();
    void failureSpeaksTheUsersWords_data();
    void failureSpeaksTheUsersWords();
    void failureBoxKeepsTheDetailBehindItsButton();
    void boxOfTheError_data();
    void boxOfTheError();
    void messageBoxes_data();
    void messageBoxes();
    void questionAnswered();
    void keyGoesToFocusWidget();
};

// The failure box takes the application name as its title, which the tests compare against.
void TestHandlerGuard::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("nvprint"));
}

void TestHandlerGuard::guard_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<QStringList>("failures");

    QTest::newRow("runs to its end") << 0 << true << QStringList();
    QTest::newRow("silent abort") << 1 << false << QStringList();
    QTest::newRow("standard error") << 2 << false << QStringList{"数据库连接失败"};
    QTest::newRow("unknown error") << 3 << false << QStringList{"未知错误"};
}

void TestHandlerGuard::guard()
{
    QFETCH(int, error);
    QFETCH(bool, completed);
    QFETCH(QStringList, failures);

    // A ScriptedPrompter becomes the prompter in use while it lives, as questionAnswered shows, so
    // guarded reports to it.
    ScriptedPrompter prompter;
    bool reachedEnd = false;
    const bool result = guarded([&] {
        if (error == 1)
            throw SilentAbort();
        if (error == 2)
            throw std::runtime_error("数据库连接失败");
        // A thrown int is not a std::exception and must still be caught, and a generic text shown.
        if (error == 3)
            throw 42;
        reachedEnd = true;
    });
    QCOMPARE(result, completed);
    QCOMPARE(reachedEnd, completed);
    QCOMPARE(prompter.texts(), failures);
    QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Failure), failures);
    // Every failure box is titled with the application name.
    for (const auto &box : prompter.shown)
        QCOMPARE(box.title, QStringLiteral("nvprint"));
}

void TestHandlerGuard::failureBoxThatFailsStaysInside()
{
    BrokenPrompter prompter;
    bool escaped = false;
    try {
        // The work's error and the prompter's error must both stay inside guarded, which still
        // returns false.
        QVERIFY(!guarded([] { throw std::runtime_error("first"); }));
    } catch (...) {
        escaped = true;
    }
    QVERIFY(!escaped);
}

void TestHandlerGuard::connectedHandlersRunGuarded()
{
    ScriptedPrompter prompter;
    QLineEdit sender;
    // The receiver is made on the heap so it can be deleted partway through the test.
    auto *receiver = new Receiver;
    QStringList lambdaCalls;
    // The four connections mix member and lambda handlers, with and without the text argument.
    // They run in the order they were connected.
    connectGuarded(&sender, &QLineEdit::textChanged, receiver, &Receiver::withText);
    connectGuarded(&sender, &QLineEdit::textChanged, receiver, &Receiver::plain);
    connectGuarded(&sender, &QLineEdit::textChanged, receiver, [&lambdaCalls](const QString &text) {
        if (text == QLatin1String("fail"))
            throw std::runtime_error("lambda");
        lambdaCalls << text;
    });
    connectGuarded(&sender, &QLineEdit::textChanged, receiver,
                   [&lambdaCalls] { lambdaCalls << QStringLiteral("()"); });

    sender.setText(QStringLiteral("a"));
    QCOMPARE(receiver->calls, QStringList({"a", "plain"}));
    QCOMPARE(lambdaCalls, QStringList({"a", "()"}));

    // An error ends its own handler only: the box, and the other handlers still run.
    sender.setText(QStringLiteral("fail"));
    // One box per failing handler, in connection order: first the receiver's, then the lambda's.
    QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Failure), QStringList({"写入失败", "lambda"}));
    // withText threw before recording "fail", but plain still ran after it.
    QCOMPARE(receiver->calls, QStringList({"a", "plain", "plain"}));
    QCOMPARE(lambdaCalls, QStringList({"a", "()", "()"}));
    // SilentAbort shows no box, so there are still two. The text lambda records "abort" and the
    // plain lambda then adds "()", making five calls in all.
    sender.setText(QStringLiteral("abort"));
    QCOMPARE(prompter.texts().size(), 2);
    QCOMPARE(lambdaCalls.last(), QStringLiteral("()"));

    // The connections end with the receiver.
    delete receiver;
    // The lambdas were connected with the receiver as context, so after it is deleted nothing runs
    // and the count stays at five.
    sender.setText(QStringLiteral("b"));
    QCOMPARE(lambdaCalls.size(), 5);
}

void TestHandlerGuard::failureSpeaksTheUsersWords_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("detail");

    const QString locked = QStringLiteral("database is locked");
    // A DatabaseError alone gets a generic text, with the database message as the detail.
    QTest::newRow("database error nobody explained")
        << 0 << QStringLiteral("数据读写出错，操作没有完成。") << locked;
    QTest::newRow("explained by the caller")
        << 1 << QStringLiteral("订单 20130528100001 没有保存。") << locked;
    // With nested explainFailure calls, the inner words, the ones closest to the error, are shown.
    QTest::newRow("the closest caller's words win")
        << 2 << QStringLiteral("订单 20130528100001 没有保存。") << locked;
    // A plain error shows its own message and has no detail.
    QTest::newRow("plain error") << 3 << QStringLiteral("磁盘已满") << QString();
}

void TestHandlerGuard::failureSpeaksTheUsersWords()
{
    QFETCH(int, error);
    QFETCH(QString, text);
    QFETCH(QString, detail);

    const QString statement = QStringLiteral("update tb_ddb set sfxz= :sfxz where iid= :iid");
    const auto fail = [&] {
        throw DatabaseError(QStringLiteral("database is locked"), statement);
    };
    const QString order = QStringLiteral("订单 20130528100001 没有保存。");
    ScriptedPrompter prompter;
    const QString logged = standardErrorOf([&] {
        // Cases 0 to 2 throw from fail before reaching the last line. Only case 3 reaches the
        // plain error.
        QVERIFY(!guarded([&] {
            if (error == 0)
                fail();
            if (error == 1)
                explainFailure(order, fail);
            if (error == 2)
                explainFailure(QStringLiteral("采集没有完成。"),
                               [&] { explainFailure(order, fail); });
            throw std::runtime_error("磁盘已满");
        }));
    });
    QCOMPARE(prompter.shown.size(), 1);
    const ScriptedPrompter::Shown box = prompter.shown.first();
    QCOMPARE(box.kind, ScriptedPrompter::Shown::Failure);
    QCOMPARE(box.text, text);
    QCOMPARE(box.detail, detail);
    // The statement never reaches the box; standard error gets everything.
    QVERIFY(!box.text.contains(QStringLiteral("tb_ddb")));
    QVERIFY(!box.detail.contains(QStringLiteral("tb_ddb")));
    QVERIFY2(logged.contains(text), qPrintable(logged));
    QVERIFY2(logged.contains(detail), qPrintable(logged));
    // Only the database errors carry a statement to log.
    if (error < 3)
        QVERIFY2(logged.contains(statement), qPrintable(logged));
}

void TestHandlerGuard::failureBoxKeepsTheDetailBehindItsButton()
{
    MessageBoxPrompter prompter;
    QString text;
    QString detailed;
    // The box is read and closed from the event loop that failureWithDetail's modal box runs.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        text = box->text();
        detailed = box->detailedText();
        box->done(QMessageBox::Ok);
    });
    // The detail goes into the box's detailed text, behind its details button, not into its main
    // text.
    prompter.failureWithDetail(QStringLiteral("订单列表没有读出。"),
                               QStringLiteral("database is locked"));
    QCOMPARE(text, QStringLiteral("订单列表没有读出。"));
    QCOMPARE(detailed, QStringLiteral("database is locked"));
}

void TestHandlerGuard::boxOfTheError_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    // What the user typed is a notice: nothing failed underneath.
    QTest::newRow("typed input") << 0 << "noticeBox"
                                 << "提示"
                                 << QStringLiteral("单价：“abc”不是有效的数字，没有保存。");
    // A known cause is said in the user's words under what was not done.
    QTest::newRow("locked database")
        << 1 << "failureBox"
        << "nvprint" << QStringLiteral("订单没有保存。\n") + DatabaseError::reasonOf(SQLITE_BUSY);
    QTest::newRow("full disk") << 2 << "failureBox"
                               << "nvprint"
                               << QStringLiteral("订单没有保存。\n磁盘已满，数据写不进去。");
    QTest::newRow("cause without words") << 3 << "failureBox"
                                         << "nvprint" << QStringLiteral("订单没有保存。");
}

void TestHandlerGuard::boxOfTheError()
{
    QFETCH(int, error);
    QFETCH(QString, objectName);
    QFETCH(QString, title);
    QFETCH(QString, text);

    MessageBoxPrompter prompter;
    // The prompter is installed explicitly so guarded reports to it, and removed again before it
    // goes out of scope.
    Prompter::install(&prompter);
    BoxSeen seen;
    whenBoxShows(&seen, [](QMessageBox *box) { box->done(QMessageBox::Ok); });
    // Indexed by the error column. Entry 0 is never used, since that case throws InputError first.
    static const int codes[] = {0, SQLITE_BUSY, SQLITE_FULL, SQLITE_MISMATCH};
    guarded([&] {
        if (error == 0)
            throw InputError(QStringLiteral("单价：“abc”不是有效的数字，没有保存。"));
        explainFailure(QStringLiteral("订单没有保存。"), [&] {
            // Result codes map to the user's words through DatabaseError. The last code has none,
            // so the box shows only the explanation.
            throw DatabaseError::fromResultCode(codes[error], QStringLiteral("sqlite says no"));
        });
    });
    Prompter::install(nullptr);
    QCOMPARE(seen.objectName, objectName);
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.text, text);
}

void TestHandlerGuard::messageBoxes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");

    // Kind 0 asks a question, 1 shows a notice, 2 shows a failure. Each is checked for its object
    // name, title, icon and buttons.
    QTest::newRow("question") << 0 << "questionBox"
                              << "询问" << int(QMessageBox::Question)
                              << int(QMessageBox::Yes | QMessageBox::No);
    QTest::newRow("notice") << 1 << "noticeBox"
                            << "提示" << int(QMessageBox::Information) << int(QMessageBox::Ok);
    QTest::newRow("failure") << 2 << "failureBox"
                             << "nvprint" << int(QMessageBox::Critical) << int(QMessageBox::Ok);
}

void TestHandlerGuard::messageBoxes()
{
    QFETCH(int, kind);
    QFETCH(QString, objectName);
    QFETCH(QString, title);
    QFETCH(int, icon);
    QFETCH(int, buttons);

    MessageBoxPrompter prompter;
    BoxSeen seen;
    // done with No closes every kind of box, including those that show only Ok.
    whenBoxShows(&seen, [](QMessageBox *box) { box->done(QMessageBox::No); });
    const QString text = QStringLiteral("数据保存成功！");
    if (kind == 0)
        prompter.ask(title, text);
    else if (kind == 1)
        prompter.notice(title, text);
    else
        prompter.failure(text);

    QCOMPARE(seen.objectName, objectName);
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.text, text);
    QCOMPARE(int(seen.icon), icon);
    QCOMPARE(int(seen.buttons), buttons);
}

void TestHandlerGuard::questionAnswered()
{
    MessageBoxPrompter prompter;
    BoxSeen seen;
    // Enter takes the default button, Yes.
    whenBoxShows(&seen, [](QMessageBox *box) { SendKey(box, Qt::Key_Return); });
    QVERIFY(prompter.ask(QStringLiteral("询问"), QStringLiteral("您确定要删除当前记录吗？")));
    QCOMPARE(seen.objectName, QStringLiteral("questionBox"));

    // Clicking No makes ask return false.
    whenBoxShows(&seen, [](QMessageBox *box) { box->button(QMessageBox::No)->click(); });
    QVERIFY(!prompter.ask(QStringLiteral("询问"), QStringLiteral("您确定要删除当前记录吗？")));

    // Without the program's prompter no box shows: questions are answered No.
    Prompter::setDefault(nullptr);
    QVERIFY(dynamic_cast<ConsolePrompter *>(&Prompter::instance()));
    QVERIFY(!Prompter::instance().ask(QStringLiteral("询问"), QStringLiteral("继续吗？")));
    QVERIFY(!QApplication::activeModalWidget());

    // The installed prompter is the one in use until it goes; then the program's own again.
    MessageBoxPrompter::installAsDefault();
    {
        ScriptedPrompter scripted;
        // A ScriptedPrompter in scope takes the place of the default, and the default comes back
        // once it is destroyed.
        QCOMPARE(&Prompter::instance(), &scripted);
    }
    QVERIFY(dynamic_cast<MessageBoxPrompter *>(&Prompter::instance()));
    // Clearing the default again leaves no MessageBoxPrompter in use for the remaining test.
    Prompter::setDefault(nullptr);
}

void TestHandlerGuard::keyGoesToFocusWidget()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QLineEdit(&window);
    auto *second = new QLineEdit(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Focus goes to the second field, so the keys must reach it and not the first field or the
    // window.
    second->setFocus();

    SendKey(&window, Qt::Key_A);
    // Shift with B gives an upper-case letter, so the expected text is "aB1".
    SendKey(&window, Qt::Key_B, Qt::ShiftModifier);
    SendKey(&window, Qt::Key_1);
    QCOMPARE(first->text(), QString());
    QCOMPARE(second->text(), QStringLiteral("aB1"));
    SendKey(nullptr, Qt::Key_Return); // nothing to do, no crash
}

// QTEST_MAIN sets up a full QApplication, which the message boxes and line edits here need.
QTEST_MAIN(TestHandlerGuard)
#include "test_handlerguard.moc"
