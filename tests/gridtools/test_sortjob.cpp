#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "datagrid.h"
#include "dataset.h"
#include "gridfixture.h"
#include "jobservice.h"
#include "rawsql.h"
#include "scriptedprompter.h"
#include "testwaits.h"
#include "threadgate.h"
#include "waitwindow.h"
#include "windowclick.h"

namespace {

QStringList orderNumbers(DataSet &set)
{
    QStringList numbers;
    set.fetchAll();
    for (int row = 0; row < set.rowCount(); ++row) {
        set.setCurrentRow(row);
        numbers.append(set.text(QStringLiteral("ddh")));
    }
    return numbers;
}

// rowgate(), an SQL function true for every row, on every connection opened while installed:
// once armed, the read of a thread other than the window's waits at each row named in pauses
// (counted from the arming) until released, so that a job is seen in the middle of its read.
namespace RowGate {
std::atomic<bool> armed{false};
std::atomic<int> rows{0};
std::vector<int> pauses;
QSemaphore entered;
QSemaphore release;

void gate(sqlite3_context *context, int, sqlite3_value **)
{
    if (armed && QThread::currentThread() != QCoreApplication::instance()->thread()) {
        const int row = ++rows;
        if (std::find(pauses.begin(), pauses.end(), row) != pauses.end()) {
            entered.release();
            release.acquire();
        }
    }
    sqlite3_result_int(context, 1);
}

int install(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    return sqlite3_create_function(db, "rowgate", 0, SQLITE_UTF8, nullptr, gate, nullptr, nullptr);
}
} // namespace RowGate

} // namespace

class TestSortJob : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { JobWindows::install(); }
    void stopLeavesTheOrder();
    void waitWindowCountsTheRowsRead();
};

// A title-click sort beside the window is a job: after a moment its wait window says what runs
// over the list's window, and a real click on its 停止 ends it quietly, the rows in the order
// they had and sorted by what they were sorted by, nothing left running.
void TestSortJob::stopLeavesTheOrder()
{
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(ThreadGate::install));
    const auto uninstall = qScopeGuard(
        [] { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(ThreadGate::install)); });
    GridFixture fixture;
    fixture.fillRows(1000);
    DataSet *set = fixture.set();
    set->close();
    set->setSql(QStringLiteral("select ddh, tbyhm, kdmc, shdz, kdfy, gmsl, xdsj, bz, iid "
                               "from tb_dd where threadgate() = 1 order by ddh"));
    set->setSortInBackground(true);
    set->setPagedRows(true);
    set->open();
    QVERIFY(set->isPaged());
    const QStringList before = orderNumbers(*set);
    set->first();
    QWidget *window = fixture.grid()->window();
    window->setGeometry(120, 80, 800, 500);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    ScriptedPrompter prompter;

    ThreadGate::armed = true;
    bool released = false;
    const auto letGo = qScopeGuard([&released] {
        ThreadGate::armed = false;
        if (!released)
            ThreadGate::release.release();
    });
    set->sortBy({{QStringLiteral("tbyhm"), Qt::DescendingOrder}});
    QVERIFY(set->rowsPending());
    QVERIFY(ThreadGate::entered.tryAcquire(1, TestWaits::eventMs));
    QTRY_VERIFY_WITH_TIMEOUT(visibleWaitWindow(), TestWaits::eventMs);
    WaitWindow *wait = visibleWaitWindow();
    QCOMPARE(wait->text(), QStringLiteral("请稍候"));
    QCOMPARE(wait->doing(), QStringLiteral("正在排序…"));
    QCOMPARE(wait->parentWidget(), window);
    QVERIFY((wait->frameGeometry().center() - window->frameGeometry().center()).manhattanLength() <=
            2);
    QPushButton *stop = wait->stopButton();
    QVERIFY(stop->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(wait));
    clickThroughWindow(stop);
    QVERIFY(JobService::instance().running().isEmpty() ||
            JobService::instance().running().first()->stopAsked());
    ThreadGate::release.release();
    released = true;
    QTRY_VERIFY_WITH_TIMEOUT(JobService::instance().running().isEmpty(), TestWaits::eventMs);
    QVERIFY(!set->rowsPending());
    QVERIFY(!visibleWaitWindow());
    QCOMPARE(prompter.texts(), QStringList());
    // The rows, and the sort fields the title shows, are those before the click.
    QCOMPARE(set->sortFields(), (QList<QPair<QString, Qt::SortOrder>>{}));
    QCOMPARE(orderNumbers(*set), before);
}

// The wait window of a long sort says how far its read has got: rows read of the rows shown,
// with a bar, moving on as the read goes; then the rows come in sorted.
void TestSortJob::waitWindowCountsTheRowsRead()
{
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(RowGate::install));
    const auto uninstall = qScopeGuard(
        [] { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(RowGate::install)); });
    GridFixture fixture;
    DataSet *set = fixture.set();
    set->close();
    RawSql::run(fixture.db(), QStringLiteral("delete from tb_dd"));
    RawSql::run(fixture.db(),
                QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n "
                               "where i < 11999) "
                               "insert into tb_dd (ddh, tbyhm, kdmc, shdz, kdfy, gmsl, xdsj, bz) "
                               "select printf('2012%010d', i), '买家' || (i * 7919 % 12000), "
                               "'申通', '地址', 1.5, i, '2012-05-01 00:00:00', '' from n"));
    set->setSql(QStringLiteral("select ddh, tbyhm, kdmc, shdz, kdfy, gmsl, xdsj, bz, iid "
                               "from tb_dd where rowgate() = 1 order by ddh"));
    set->setSortInBackground(true);
    set->setPagedRows(true);
    set->open();
    set->fetchAll();
    QCOMPARE(set->rowCount(), 12000);
    QWidget *window = fixture.grid()->window();
    window->setGeometry(120, 80, 800, 500);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    ScriptedPrompter prompter;

    RowGate::rows = 0;
    RowGate::pauses = {5000, 9000};
    RowGate::armed = true;
    int released = 0;
    const auto letGo = qScopeGuard([&released] {
        RowGate::armed = false;
        RowGate::release.release(2 - released);
    });
    set->sortBy({{QStringLiteral("tbyhm"), Qt::AscendingOrder}});
    QVERIFY(set->rowsPending());
    QVERIFY(RowGate::entered.tryAcquire(1, TestWaits::eventMs));
    QTRY_VERIFY_WITH_TIMEOUT(visibleWaitWindow(), TestWaits::eventMs);
    const QPointer<WaitWindow> wait = visibleWaitWindow();
    QCOMPARE(wait->doing(), QStringLiteral("正在排序…"));
    // The rows read as the window says them, "4,096 / 12,000 行"; 0 for another text.
    const auto rowsShown = [&wait] {
        static const QRegularExpression shape(QStringLiteral("^([0-9,]+) / 12,000 行$"));
        const QRegularExpressionMatch match = shape.match(wait->progressText());
        return match.hasMatch() ? match.captured(1).remove(QLatin1Char(',')).toInt() : 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(rowsShown() > 0, TestWaits::eventMs);
    const int first = rowsShown();
    QVERIFY(first < 5000);
    QVERIFY(wait->bar()->isVisible());
    QCOMPARE(wait->bar()->value(), first * 100 / 12000);
    RowGate::release.release();
    ++released;
    QVERIFY(RowGate::entered.tryAcquire(1, TestWaits::eventMs));
    QTRY_VERIFY_WITH_TIMEOUT(rowsShown() > first, TestWaits::eventMs);
    const int second = rowsShown();
    QVERIFY(second < 9000);
    QCOMPARE(wait->bar()->value(), second * 100 / 12000);
    RowGate::release.release();
    ++released;
    QTRY_VERIFY_WITH_TIMEOUT(!set->rowsPending(), TestWaits::eventMs);
    QTRY_VERIFY_WITH_TIMEOUT(JobService::instance().running().isEmpty(), TestWaits::eventMs);
    QVERIFY(!visibleWaitWindow());
    QCOMPARE(prompter.texts(), QStringList());
    QCOMPARE(set->sortFields(),
             (QList<QPair<QString, Qt::SortOrder>>{{QStringLiteral("tbyhm"), Qt::AscendingOrder}}));
    QCOMPARE(set->rowCount(), 12000);
    set->first();
    QCOMPARE(set->text(QStringLiteral("tbyhm")), QStringLiteral("买家0"));
    set->setCurrentRow(1);
    QCOMPARE(set->text(QStringLiteral("tbyhm")), QStringLiteral("买家1"));
    set->setCurrentRow(2);
    QCOMPARE(set->text(QStringLiteral("tbyhm")), QStringLiteral("买家10"));
}

QTEST_MAIN(TestSortJob)
#include "test_sortjob.moc"
