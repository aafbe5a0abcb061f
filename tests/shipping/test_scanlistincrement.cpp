// The increment of "从当前单号往下递增" without the window: which group gets which number, and the
// write off the window's thread on a connection of its own.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "dataset.h"
#include "groupnumberingjob.h"
#include "mainwindowfixture.h"
#include "orderdatamodule.h"
#include "orderrows.h"
#include "query.h"
#include "scanliststore.h"
#include "scriptedprompter.h"
#include "shippingdata.h"
#include "testwaits.h"

using Numbers = QList<QPair<qint64, QString>>;

class TestScanListIncrement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void numbersFromTheCurrentRow_data();
    void numbersFromTheCurrentRow();
    void closedListNumbersNothing();
    void jobWritesOnItsOwnConnection();
    void secondJobIsRefusedWhileOneRuns();

private:
    Connection db() const { return m_fixture->db(); }
    DataSet &shippingList() const { return *m_data->shippingList(); }
    // One order row per merge number, in this order.
    void loadGroups(const QList<int> &groups);
    QString kddh(int row) const
    {
        return OrderRows::orderRow(db(), QStringLiteral("2100000000000%1").arg(row))
            .value(QStringLiteral("kddh"))
            .toString();
    }

    MainWindowFixture *m_fixture = nullptr;
    ShippingData *m_data = nullptr;
};

void TestScanListIncrement::init()
{
    m_fixture = new MainWindowFixture(QDate(2013, 5, 28));
    m_fixture->openDatabase();
    m_data = new ShippingData(*m_fixture->dataModule());
}

void TestScanListIncrement::cleanup()
{
    delete m_data;
    m_data = nullptr;
    delete m_fixture;
    m_fixture = nullptr;
}

void TestScanListIncrement::loadGroups(const QList<int> &groups)
{
    for (int i = 0; i < groups.size(); ++i)
        OrderRows::insertOrder(db(), QStringLiteral("买家"), QDate(2013, 5, 28), groups.at(i),
                               {{QStringLiteral("ddh"), QStringLiteral("2100000000000%1").arg(i)}});
    shippingList().close();
    shippingList().setSql(QStringLiteral("select * from tb_ddb order by iid"));
    shippingList().setUpdateTable(QStringLiteral("tb_ddb"));
    shippingList().open();
}

void TestScanListIncrement::numbersFromTheCurrentRow_data()
{
    QTest::addColumn<QList<int>>("groups"); // merge number of each list row
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("start");
    QTest::addColumn<Numbers>("numbers");
    QTest::addColumn<QString>("badTail"); // empty: none

    QTest::newRow("each group once, in the order met")
        << QList<int>{5, 6, 5, 7} << 0 << "S0010"
        << Numbers{{5, "S0010"}, {6, "S0011"}, {7, "S0012"}} << "";
    QTest::newRow("from the current row down")
        << QList<int>{1, 2, 3, 1} << 2 << "X0001" << Numbers{{3, "X0001"}, {1, "X0002"}} << "";
    QTest::newRow("rows without a merge number are passed over")
        << QList<int>{0, 4, 0, 8} << 0 << "A0001" << Numbers{{4, "A0001"}, {8, "A0002"}} << "";
    QTest::newRow("a tail that is no number numbers one group")
        << QList<int>{9, 9} << 0 << "ABCDEF" << Numbers{{9, "ABCDEF"}} << "";
    QTest::newRow("but not two") << QList<int>{1, 2} << 0 << "AB12X4" << Numbers{} << "12X4";
    QTest::newRow("the carry widens the tail")
        << QList<int>{1, 2} << 0 << "AB9999" << Numbers{{1, "AB9999"}, {2, "AB10000"}} << "";
}

void TestScanListIncrement::numbersFromTheCurrentRow()
{
    QFETCH(QList<int>, groups);
    QFETCH(int, current);
    QFETCH(QString, start);
    QFETCH(Numbers, numbers);
    QFETCH(QString, badTail);
    loadGroups(groups);
    shippingList().setCurrentRow(current);
    const ScanListStore::Increment increment =
        ScanListStore::incrementFromCurrentRow(shippingList(), start);
    Numbers got;
    for (const ScanListStore::GroupNumber &n : increment.numbers)
        got.append({n.hbxh, n.kddh});
    QCOMPARE(got, numbers);
    QCOMPARE(increment.badTail.value_or(QString()), badTail);
}

void TestScanListIncrement::closedListNumbersNothing()
{
    shippingList().close();
    const ScanListStore::Increment increment =
        ScanListStore::incrementFromCurrentRow(shippingList(), QStringLiteral("A0001"));
    QVERIFY(increment.numbers.isEmpty());
    QVERIFY(!increment.badTail);
}

// The job returns at once and writes on its own connection; its end comes on this thread.
void TestScanListIncrement::jobWritesOnItsOwnConnection()
{
    loadGroups({1, 2, 1});
    QVERIFY(!GroupNumberingJob::running());
    bool ended = false;
    std::exception_ptr failure;
    QVERIFY(GroupNumberingJob::start(db().path(),
                                     {{1, QStringLiteral("N1")}, {2, QStringLiteral("N2")}},
                                     nullptr, [&](JobResult<void> &result) {
                                         ended = true;
                                         failure = result.error();
                                     }));
    QVERIFY(GroupNumberingJob::running());
    QTRY_VERIFY_WITH_TIMEOUT(ended, TestWaits::eventMs);
    QVERIFY(!failure);
    QTRY_VERIFY_WITH_TIMEOUT(!GroupNumberingJob::running(), TestWaits::eventMs);
    QCOMPARE(kddh(0), QStringLiteral("N1"));
    QCOMPARE(kddh(1), QStringLiteral("N2"));
    QCOMPARE(kddh(2), QStringLiteral("N1"));
}

// While the numbers are written the window's thread goes on with its events: a second start
// is refused with the one refusal text, and closing the window that started the job waits for
// it, the window still shown, and closes it once the numbers are all in. A stop before the
// end writes nothing.
void TestScanListIncrement::secondJobIsRefusedWhileOneRuns()
{
    loadGroups({1, 2});
    QWidget window;
    window.show();
    // Another connection holds the write lock, so the job waits on its thread.
    Connection holder = Connection::open(db().path());
    Query begin(holder);
    begin.setSql(QStringLiteral("begin immediate"));
    begin.exec();
    bool ended = false;
    QVERIFY(GroupNumberingJob::start(db().path(),
                                     {{1, QStringLiteral("F1")}, {2, QStringLiteral("F2")}},
                                     &window, [&ended](JobResult<void> &) { ended = true; }));
    QVERIFY(GroupNumberingJob::running());
    QVERIFY(!GroupNumberingJob::start(db().path(), {{2, QStringLiteral("SECOND")}}, nullptr,
                                      [](JobResult<void> &) {}));
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    Query commit(holder);
    commit.setSql(QStringLiteral("commit"));
    commit.exec();
    QCOMPARE(m_fixture->prompter()->texts(),
             QStringList{QStringLiteral("上一次递增还没有完成，请稍候再试。")});
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), TestWaits::eventMs);
    QVERIFY(ended);
    QCOMPARE(kddh(0), QStringLiteral("F1"));
    QCOMPARE(kddh(1), QStringLiteral("F2"));
    holder.close();
}

QTEST_MAIN(TestScanListIncrement)
#include "test_scanlistincrement.moc"
