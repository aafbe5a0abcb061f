#include <QAbstractButton>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include "databaseerror.h"
#include "dataset.h"
#include "eventloopticks.h"
#include "initialisation.h"
#include "initialisationwindow.h"
#include "intervals.h"
#include "jobservice.h"
#include "mergenumbers.h"
#include "messageboxprompter.h"
#include "programsettings.h"
#include "programtitles.h"
#include "recordsfixture.h"
#include "testwaits.h"

namespace {

// Every table the initialisation reads or must leave alone, with a digest of its rows.
const QStringList tables = {"tb_qsxhb", "tb_ddb", "tb_fhrxxb", "tb_cpmcb", "tb_ddexcelb", "tb_rzb",
                            "tb_rqb",   "szb",    "tb_kdmcb",  "tb_ddztb", "tb_fhzb",     "tb_dpb"};

const QString notDone = QStringLiteral("系统初始化没有完成，数据没有改动。");

// The program's real message boxes while it lives: a timer of the event loop answers each box
// shown, "是" to a question, and keeps its title, text and detail.
class AnsweredBoxes {
public:
    explicit AnsweredBoxes(Prompter *restored) : m_restored(restored)
    {
        Prompter::install(&m_prompter);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            boxes.append(box->windowTitle() + QLatin1Char('/') + box->text());
            details.append(box->detailedText());
            if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->done(QMessageBox::Ok);
        });
        m_ticker.start(10);
    }
    ~AnsweredBoxes() { Prompter::install(m_restored); }
    AnsweredBoxes(const AnsweredBoxes &) = delete;
    AnsweredBoxes &operator=(const AnsweredBoxes &) = delete;

    QStringList boxes;
    QStringList details;

private:
    Prompter *m_restored;
    MessageBoxPrompter m_prompter;
    QTimer m_ticker;
};

const QString question = QStringLiteral("询问/您确定要进行初始化吗？");

bool running(const InitialisationWindow &window)
{
    return JobService::instance().runsFor(&window);
}

// Whether the window's buttons take clicks.
bool buttonsEnabled(const InitialisationWindow &window)
{
    return window.findChild<QPushButton *>("spSkinButton12")->isEnabled() &&
           window.findChild<QPushButton *>("spSkinButton1")->isEnabled();
}

} // namespace

class TestInitialisation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void emptiesDataKeepsDefaultShop();
    void failureChangesNothing_data();
    void failureChangesNothing();
    void runLeavesTheWindowAnswering();
    void listReadingInSlicesShowsTheEmptiedTables();
    void answeredNoChangesNothing();

private:
    QStringList digest() const;
    static void waitForRun(const InitialisationWindow &window);

    RecordsFixture *m_fixture = nullptr;
};

void TestInitialisation::init()
{
    m_fixture = new RecordsFixture;
    RecordsFixture &f = *m_fixture;
    f.exec(QStringLiteral("update tb_qsxhb set qsxh=42"));
    for (const char *shop : {"shopA", "shopB"})
        f.exec(QStringLiteral("insert into tb_fhrxxb(tbyhm,dwmc,mm) values(?,'x','sealed')"),
               {QString::fromUtf8(shop)});
    for (int i = 0; i < 3; ++i) {
        f.exec(QStringLiteral("insert into tb_ddb(ddh,tbyhm,hbxh,sjcjrq) values(?,?,42,"
                              "'2011-05-20 00:00:00')"),
               {QStringLiteral("D%1").arg(i), QStringLiteral("buyer")});
        f.exec(
            QStringLiteral("insert into tb_ddexcelb(ddh,sjcjrq) values(?,'2011-05-20 00:00:00')"),
            {QStringLiteral("E%1").arg(i)});
    }
    f.exec(QStringLiteral("insert into tb_cpmcb(cpmc,fl) values('T恤','上衣')"));
    f.exec(QStringLiteral("insert into tb_rzb(ddh) values('D1')"));
    DataSet *orders = f.dataModule.orderList();
    orders->setSql(QStringLiteral("select * from tb_ddb order by iid"));
    orders->open();
}

void TestInitialisation::cleanup()
{
    Intervals::restoreDefaults();
    delete m_fixture;
    m_fixture = nullptr;
}

void TestInitialisation::waitForRun(const InitialisationWindow &window)
{
    QTRY_VERIFY_WITH_TIMEOUT(!running(window), TestWaits::eventMs);
}

QStringList TestInitialisation::digest() const
{
    QStringList result;
    for (const QString &table : tables) {
        const RawSql::Result query =
            RawSql::run(m_fixture->db(), QStringLiteral("select * from ") + table);
        if (!query.ok)
            return {QStringLiteral("cannot read ") + table};
        QStringList rows;
        for (const QVariantList &row : query.rows) {
            QStringList values;
            for (const QVariant &value : row)
                values << value.toString();
            rows << values.join(QLatin1Char('|'));
        }
        result << table + QLatin1Char(':') + rows.join(QLatin1Char(';'));
    }
    return result;
}

void TestInitialisation::emptiesDataKeepsDefaultShop()
{
    const QStringList before = digest();
    InitialisationWindow window(m_fixture->dataModule);
    window.show();
    QList<int> shownPositions;
    connect(window.findChild<QProgressBar *>("pg1"), &QProgressBar::valueChanged, this,
            [&shownPositions](int position) { shownPositions << position; });
    m_fixture->prompter.answer(true);
    window.findChild<QPushButton *>("spSkinButton12")->click();
    waitForRun(window);

    // Every step of the run reached the bar, in order.
    QCOMPARE(shownPositions, QList<int>({1, 20, 30, 50, 60, 100}));
    QCOMPARE(m_fixture->prompter.shown.size(), 2);
    QCOMPARE(m_fixture->prompter.shown[0].title, QStringLiteral("询问"));
    QCOMPARE(m_fixture->prompter.shown[0].text, QStringLiteral("您确定要进行初始化吗？"));
    QCOMPARE(m_fixture->prompter.shown[1].text, QStringLiteral("初始化成功！"));
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QVERIFY(window.findChild<QProgressBar *>("pg1")->isHidden());

    QCOMPARE(m_fixture->scalar(QStringLiteral("select qsxh from tb_qsxhb")).toInt(), 0);
    for (const char *table : {"tb_ddb", "tb_cpmcb", "tb_ddexcelb"})
        QCOMPARE(m_fixture->count(QString::fromLatin1(table)), 0);
    QCOMPARE(
        m_fixture->scalar(QStringLiteral("select group_concat(tbyhm) from tb_fhrxxb")).toString(),
        ProgramSettings::defaultShopName());
    // Everything else stays.
    const QStringList after = digest();
    for (int i = 0; i < tables.size(); ++i) {
        if (!QStringList({"tb_qsxhb", "tb_ddb", "tb_fhrxxb", "tb_cpmcb", "tb_ddexcelb"})
                 .contains(tables[i]))
            QCOMPARE(after[i], before[i]);
    }
    // The order list was reopened, now empty, and merge numbers start again at 1.
    QVERIFY(m_fixture->dataModule.orderList()->isOpen());
    QCOMPARE(m_fixture->dataModule.orderList()->rowCount(), 0);
    m_fixture->exec(QStringLiteral("insert into tb_ddb(ddh,tbyhm,sjcjrq) values('N1','b',"
                                   "'2011-05-21 00:00:00')"));
    MergeNumbers(m_fixture->db()).assign();
    QCOMPARE(m_fixture->scalar(QStringLiteral("select hbxh from tb_ddb")).toInt(), 1);
}

// Each failure reaches the user in the real failure box, after the run has ended: nothing
// changed, the window stays with its buttons back and its progress hidden.
void TestInitialisation::failureChangesNothing_data()
{
    QTest::addColumn<QString>("table"); // a delete from it fails, when given
    QTest::addColumn<QString>("lock");  // "other": another program holds the write lock;
                                        // "own": the window's connection is in a transaction
    QTest::addColumn<QString>("shown"); // the failure box's text, when known in full
    QTest::newRow("sender records, third statement") << "tb_fhrxxb"
                                                     << ""
                                                     << "";
    QTest::newRow("products, fourth statement") << "tb_cpmcb"
                                                << ""
                                                << "";
    QTest::newRow("import staging, last statement") << "tb_ddexcelb"
                                                    << ""
                                                    << "";
    QTest::newRow("write lock held past the wait")
        << ""
        << "other" << notDone + QLatin1Char('\n') + DatabaseError::reasonOf(SQLITE_BUSY);
    QTest::newRow("window's connection in a transaction") << ""
                                                          << "own" << notDone;
}

void TestInitialisation::failureChangesNothing()
{
    QFETCH(QString, table);
    QFETCH(QString, lock);
    QFETCH(QString, shown);
    if (!table.isEmpty())
        m_fixture->exec(QStringLiteral("create trigger refuse before delete on ") + table +
                        QStringLiteral(" begin select raise(abort, 'refused'); end"));
    Intervals::current().databaseBusy = 100;
    const Connection other = Connection::open(m_fixture->db().path());
    if (lock == QLatin1String("other"))
        QVERIFY(RawSql::run(other, QStringLiteral("begin immediate")).ok);
    if (lock == QLatin1String("own"))
        m_fixture->exec(QStringLiteral("begin"));
    const QStringList before = digest();

    InitialisationWindow window(m_fixture->dataModule);
    window.show();
    AnsweredBoxes answered(&m_fixture->prompter);
    {
        const auto release = qScopeGuard([&] {
            RawSql::run(lock == QLatin1String("own") ? m_fixture->db() : other,
                        QStringLiteral("rollback"));
        });
        window.findChild<QPushButton *>("spSkinButton12")->click();
        // A run that starts goes on after the click, the window's buttons off meanwhile; one
        // refused before it starts has told the user already.
        QCOMPARE(running(window), lock != QLatin1String("own"));
        QCOMPARE(buttonsEnabled(window), lock == QLatin1String("own"));
        waitForRun(window);
        TestWaits::runQueuedWork();
    }

    QCOMPARE(answered.boxes.size(), 2);
    QCOMPARE(answered.boxes[0], question);
    const QString failure = answered.boxes[1].section(QLatin1Char('/'), 1);
    if (!shown.isEmpty())
        QCOMPARE(failure, shown);
    QVERIFY2(failure.startsWith(notDone), qPrintable(failure));
    if (!table.isEmpty())
        QVERIFY2(answered.details[1].contains(QStringLiteral("refused")),
                 qPrintable(answered.details[1]));
    QCOMPARE(digest(), before);
    QVERIFY(window.isVisible());
    QVERIFY(buttonsEnabled(window));
    QVERIFY(window.findChild<QProgressBar *>("pg1")->isHidden());

    // The transaction is over: the connection writes again.
    m_fixture->exec(QStringLiteral("update tb_qsxhb set qsxh=43"));
}

// The run waits for another program's write lock on the job's thread: the window's event loop
// goes on turning, its buttons are off and it does not close; once the lock is free the run
// lands whole and the real box says so.
void TestInitialisation::runLeavesTheWindowAnswering()
{
    Intervals::current().databaseBusy = TestWaits::eventMs;
    const Connection other = Connection::open(m_fixture->db().path());
    QVERIFY(RawSql::run(other, QStringLiteral("begin immediate")).ok);
    InitialisationWindow window(m_fixture->dataModule);
    window.show();
    AnsweredBoxes answered(&m_fixture->prompter);
    {
        const auto release = qScopeGuard([&] { RawSql::run(other, QStringLiteral("rollback")); });
        window.findChild<QPushButton *>("spSkinButton12")->click();
        // Back at once: the run waits on its own thread.
        QVERIFY(running(window));
        const EventLoopTicks ticks;
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, TestWaits::eventMs);
        QVERIFY(running(window));
        QVERIFY(!buttonsEnabled(window));
        QVERIFY(window.findChild<QProgressBar *>("pg1")->isVisible());
        QTest::keyClick(&window, Qt::Key_Escape);
        window.reject();
        QVERIFY(!window.close());
        TestWaits::runQueuedWork();
        QVERIFY(window.isVisible());
        QCOMPARE(answered.boxes, QStringList{question});
    }
    waitForRun(window);

    QCOMPARE(answered.boxes, (QStringList{question, ProgramTitle::mainProgram() +
                                                        QStringLiteral("/初始化成功！")}));
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QVERIFY(!window.isVisible());
    QCOMPARE(m_fixture->count(QStringLiteral("tb_ddb")), 0);
    QCOMPARE(m_fixture->count(QStringLiteral("tb_cpmcb")), 0);
    QVERIFY(m_fixture->dataModule.orderList()->isOpen());
    QCOMPARE(m_fixture->dataModule.orderList()->rowCount(), 0);
}

// A long order list goes on reading its keys in slices on the window's connection while the
// run deletes on its own: the reads hold no snapshot across turns, so the list reopened
// afterwards shows the emptied tables.
void TestInitialisation::listReadingInSlicesShowsTheEmptiedTables()
{
    m_fixture->exec(QStringLiteral(
        "insert into tb_ddb(ddh,tbyhm,sjcjrq) with recursive n(i) as (select 1 union all "
        "select i + 1 from n where i < 100000) select 'L' || i, 'buyer', '2011-05-20 00:00:00' "
        "from n"));
    DataSet *orders = m_fixture->dataModule.orderList();
    orders->open();
    QVERIFY(orders->isPaged());
    QVERIFY(orders->rowsPending());

    InitialisationWindow window(m_fixture->dataModule);
    window.show();
    m_fixture->prompter.answer(true);
    window.findChild<QPushButton *>("spSkinButton12")->click();
    waitForRun(window);

    QCOMPARE(m_fixture->prompter.texts(ScriptedPrompter::Shown::Notice),
             QStringList{QStringLiteral("初始化成功！")});
    QCOMPARE(m_fixture->count(QStringLiteral("tb_ddb")), 0);
    QVERIFY(orders->isOpen());
    QVERIFY(!orders->rowsPending());
    QCOMPARE(orders->rowCount(), 0);
}

void TestInitialisation::answeredNoChangesNothing()
{
    const QStringList before = digest();
    QList<int> positions;
    InitialisationWindow window(m_fixture->dataModule);
    window.show();
    m_fixture->prompter.answer(false);
    window.initialise();
    QCOMPARE(digest(), before);
    QVERIFY(window.isVisible());

    // The steps the bar shows, in order.
    Initialisation(m_fixture->db())
        .run(ProgramSettings::defaultShopName(),
             [&positions](int position) { positions << position; });
    QCOMPARE(positions, QList<int>({20, 30, 50, 60, 100}));
}

QTEST_MAIN(TestInitialisation)
#include "test_initialisation.moc"
