#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <atomic>

#include "datagrid.h"
#include "dataset.h"
#include "gridfixture.h"
#include "jobservice.h"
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

} // namespace

class TestSortJob : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { JobWindows::install(); }
    void stopLeavesTheOrder();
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

QTEST_MAIN(TestSortJob)
#include "test_sortjob.moc"
