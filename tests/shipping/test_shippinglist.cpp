// The shipping list's own commands (marks, the unshipped query, saving, the status picker, the
// waybill numbering) on the auto-shipping window, which is never shown here: none of them needs
// the browser.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "dataset.h"
#include "groupnumberingjob.h"
#include "mainwindowfixture.h"
#include "orderdatamodule.h"
#include "orderrows.h"
#include "scanlistpanel.h"
#include "scriptedprompter.h"
#include "shippingcontrols.h"
#include "shippingdata.h"
#include "shippingfixture.h"
#include "shippinglistcontroller.h"
#include "shippinglistpanel.h"
#include "shippingwindow.h"
#include "testwaits.h"

namespace {

// The day handed to MainWindowFixture in init, so every test starts from the same date rather than
// the clock's.
const QDate today(2013, 5, 28);
// The shop picked in the shop box by the unshipped query; orders that addOrder writes without an
// mcdp are expected to be found under it, while the one written with "别的店" is not.
const QString shop = QStringLiteral("小店");
// Written as dcjrq on every row that addNumberingRow makes, so all numbering rows share one deal
// time.
const QString dealt = QStringLiteral("2013-05-20 00:00:00");

} // namespace

// Each test gets a fresh fixture, ShippingData and ShippingWindow from init, and all three are
// deleted in cleanup, so no rows, marks or prompts carry over from one test to the next.
class TestShippingList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void rowMarks_data();
    void rowMarks();
    void unshippedQueryAndSave();
    void saveFailureIsShown();
    void statusPicker();
    void increment_data();
    void increment();
    void incrementRefusals();

private:
    Connection db() const { return m_fixture->db(); }
    ScriptedPrompter *prompter() const { return m_fixture->prompter(); }
    // Dereferences m_data, so it may be called only between init and cleanup.
    DataSet &shippingList() const { return *m_data->shippingList(); }
    // An order with a waybill number, as the shipping list shows it.
    void addOrder(const QString &ddh, const QVariantMap &more = {});
    // An order of a merge group without a waybill number, to be numbered.
    void addNumberingRow(const QString &ddh, qint64 hbxh, const QVariantMap &more = {});
    void loadList();
    QString field(const QString &ddh, const char *name) const;

    // Created in init and deleted in cleanup.
    MainWindowFixture *m_fixture = nullptr;
    ShippingData *m_data = nullptr;
    ShippingWindow *m_window = nullptr;
};

void TestShippingList::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("nvprint"));
}

void TestShippingList::init()
{
    m_fixture = new MainWindowFixture(today);
    // The database is opened before ShippingData is built on the fixture's data module, and the
    // window is built last on that data and the fixture's settings.
    m_fixture->openDatabase();
    m_data = new ShippingData(*m_fixture->dataModule());
    m_window = new ShippingWindow(*m_data, *m_fixture->settings());
}

void TestShippingList::cleanup()
{
    // Deleted in the reverse order of init: the window was built on m_data, and m_data on the
    // fixture's data module, so each goes before what it was built on.
    delete m_window;
    m_window = nullptr;
    delete m_data;
    m_data = nullptr;
    delete m_fixture;
    m_fixture = nullptr;
}

void TestShippingList::addOrder(const QString &ddh, const QVariantMap &more)
{
    // Both defaults come from the first 14 characters of ddh, so a split row "12000000000002_2"
    // gets the same product "商品12000000000002" and waybill "YD12000000000002" as its main row.
    QVariantMap values = {
        {QStringLiteral("cpmc"), QString(QStringLiteral("商品") + ddh.left(14))},
        {QStringLiteral("kddh"), QString(QStringLiteral("YD") + ddh.left(14))},
    };
    // QVariantMap::insert replaces a key already present, so an entry in more overrides the
    // defaults above.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        values.insert(it.key(), it.value());
    // Every order made here is in merge group 1.
    ShippingFixture::insertOrder(db(), ddh, 1, values);
}

void TestShippingList::addNumberingRow(const QString &ddh, qint64 hbxh, const QVariantMap &more)
{
    // No kddh is written, so the row has an empty waybill number until the numbering fills it in.
    QVariantMap values = {{QStringLiteral("dcjrq"), dealt}};
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        values.insert(it.key(), it.value());
    ShippingFixture::insertOrder(db(), ddh, hbxh, values);
}

void TestShippingList::loadList()
{
    // Closing and reopening makes the list reread the table, so rows added since the last load
    // show up.
    shippingList().close();
    // length(ddh)=14 leaves out split rows: "12000000000002_2" is 16 characters long. Ordering by
    // iid makes the list rows follow the order in which the orders were inserted.
    shippingList().setSql(QStringLiteral("select * from tb_ddb where length(ddh)=14 order by iid"));
    // With tb_ddb as the update table, edits made on the list (setField, the mark buttons, the
    // status picker) are written back to the stored orders.
    shippingList().setUpdateTable(QStringLiteral("tb_ddb"));
    shippingList().open();
}

// Reads the stored row through OrderRows rather than the list, so it shows what was actually
// saved.
QString TestShippingList::field(const QString &ddh, const char *name) const
{
    return OrderRows::orderRow(db(), ddh).value(QString::fromLatin1(name)).toString();
}

void TestShippingList::rowMarks_data()
{
    // Each data row names a button by object name, the field that button sets, the value stored
    // before the click and the value expected after it.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    QTest::newRow("标为屯货") << "Button65"
                              << "sfth"
                              << "0"
                              << "1";
    QTest::newRow("标为没有发货") << "spSkinButton1"
                                  << "sffh"
                                  << "是"
                                  << "否";
    QTest::newRow("标为已经发货") << "spSkinButton2"
                                  << "sffh"
                                  << "否"
                                  << "是";
    QTest::newRow("全选/取消") << "spSkinButton3"
                               << "sffh"
                               << "是"
                               << "否";
}

void TestShippingList::rowMarks()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(QString, after);
    // An empty list: nothing, no message.
    m_window->findChild<QPushButton *>(button)->click();
    QVERIFY(prompter()->shown.isEmpty());

    addOrder(QStringLiteral("11000000000001"));
    // Only the second order gets the before value; the first keeps addOrder's defaults.
    addOrder(QStringLiteral("11000000000002"), {{field, before}});
    loadList();
    // Row 1 is the second order, so only that order should change.
    shippingList().setCurrentRow(1);
    m_window->findChild<QPushButton *>(button)->click();
    QCOMPARE(prompter()->texts(), QStringList{QStringLiteral("设置成功！")});
    // this-> is needed because the fetched local QString named field hides the member function.
    QCOMPARE(this->field(QStringLiteral("11000000000002"), qPrintable(field)), after);
    // The first order, which was not current, is expected to keep its sffh of 否.
    QCOMPARE(this->field(QStringLiteral("11000000000001"), "sffh"), QStringLiteral("否"));
}

void TestShippingList::unshippedQueryAndSave()
{
    // Of these five, the shipped order (…3) and the order of another shop (…4) must not be listed,
    // leaving two list rows out of the other three; only …1 is marked printed.
    addOrder(QStringLiteral("12000000000001"), {{QStringLiteral("sfdy"), true}});
    addOrder(QStringLiteral("12000000000002"));
    addOrder(QStringLiteral("12000000000002_2"));
    addOrder(QStringLiteral("12000000000003"), {{QStringLiteral("sffh"), QStringLiteral("是")}});
    addOrder(QStringLiteral("12000000000004"),
             {{QStringLiteral("mcdp"), QStringLiteral("别的店")}});
    m_window->listPanel().shopBox()->setCurrentText(shop);
    m_window->button(ShippingControl::QueryUnshipped)->click();
    QCOMPARE(shippingList().rowCount(), 2);
    // With printed-only on, just the printed order …1 remains.
    m_window->listPanel().printedOnlyBox()->setChecked(true);
    m_window->button(ShippingControl::QueryUnshipped)->click();
    QCOMPARE(shippingList().rowCount(), 1);
    QVERIFY(prompter()->shown.isEmpty());
    // With no shop chosen and printed-only still on, nothing is found: the message appears and the
    // list is emptied.
    m_window->listPanel().shopBox()->setCurrentText(QString());
    m_window->button(ShippingControl::QueryUnshipped)->click();
    QCOMPARE(prompter()->texts(), QStringList{QStringLiteral("没有查到您需要的数据！")});
    QCOMPARE(shippingList().rowCount(), 0);

    // Saving goes back to the remembered row.
    m_window->listPanel().printedOnlyBox()->setChecked(false);
    m_window->listPanel().shopBox()->setCurrentText(shop);
    m_window->button(ShippingControl::QueryUnshipped)->click();
    // Row 1's iid is remembered before the edit, and the cursor is then moved to row 0, so the
    // check after saving shows the save returning to the remembered row rather than staying where
    // the cursor was.
    shippingList().setCurrentRow(1);
    m_window->list().rememberPressedRow();
    QCOMPARE(m_window->list().rememberedIid(), shippingList().integer(QStringLiteral("iid")));
    shippingList().setField(QStringLiteral("mfbz"), QStringLiteral("改了"));
    shippingList().setCurrentRow(0);
    m_window->button(ShippingControl::SaveListEdits)->click();
    QCOMPARE(shippingList().currentRow(), 1);
    QCOMPARE(shippingList().text(QStringLiteral("mfbz")), QStringLiteral("改了"));
}

void TestShippingList::saveFailureIsShown()
{
    addOrder(QStringLiteral("12100000000001"));
    // raise(abort, …) makes every update of tb_ddb fail with the text "disk full", which the
    // failure message is expected to carry in its detail.
    OrderRows::exec(db(), QStringLiteral("create trigger refuse_edit before update on tb_ddb "
                                         "begin select raise(abort, 'disk full'); end"));
    loadList();
    shippingList().setField(QStringLiteral("mfbz"), QStringLiteral("改了"));
    m_window->button(ShippingControl::SaveListEdits)->click();
    QCOMPARE(prompter()->texts(ScriptedPrompter::Shown::Failure),
             QStringList{QStringLiteral("发货列表的修改没有保存。")});
    QVERIFY(prompter()->shown.constFirst().detail.contains(QStringLiteral("disk full")));
    // The stored order is unchanged.
    QCOMPARE(field(QStringLiteral("12100000000001"), "mfbz"), QString());
    // The list shows what is stored, so closing it writes nothing more.
    QCOMPARE(shippingList().state(), DataSet::State::Browse);
    // The list has dropped the edit and is back in Browse, showing the stored empty mfbz.
    QCOMPARE(shippingList().text(QStringLiteral("mfbz")), QString());
    // The window must not be left busy after the failed save.
    QVERIFY(!m_window->busy());
}

void TestShippingList::statusPicker()
{
    addOrder(QStringLiteral("13000000000001"));
    loadList();
    QStringList askedFields;
    std::optional<QStringList> answer = QStringList{QStringLiteral("交易关闭")};
    int picks = 0;
    // The hook replaces the real picker: it receives the list to pick from and the fields to show,
    // and returns the chosen values or std::nullopt for a cancelled pick.
    m_window->hooks().pickValue = [&](const QRect &, DataSet &source, const QStringList &fields) {
        ++picks;
        askedFields = fields;
        // qFatal, because a failed check inside the hook could not be reported through QVERIFY
        // from within the window's own call.
        if (!source.isOpen() || source.fieldIndex(QStringLiteral("订单状态")) < 0)
            qFatal("the status list is not open");
        return answer;
    };
    // cjrq is not the status column, so the picker is not opened at all.
    m_window->list().pickStatus(QStringLiteral("cjrq"));
    QCOMPARE(picks, 0);
    // An empty answer stands for a cancelled pick: the hook is still called, but nothing is
    // written.
    answer.reset();
    m_window->list().pickStatus(QStringLiteral("ddzt"));
    QCOMPARE(field(QStringLiteral("13000000000001"), "ddzt"), QString());
    answer = QStringList{QStringLiteral("交易关闭")};
    m_window->list().pickStatus(QStringLiteral("ddzt"));
    // Both ddzt calls reached the hook; the cjrq call did not.
    QCOMPARE(picks, 2);
    QCOMPARE(askedFields, QStringList{QStringLiteral("订单状态")});
    QCOMPARE(field(QStringLiteral("13000000000001"), "ddzt"), QStringLiteral("交易关闭"));
}

void TestShippingList::increment_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QList<int>>("groups"); // merge number of each list row
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("numbers"); // waybill number of each row afterwards

    // Worked cases: the last four characters are the counter, so AB0998 becomes AB0999 and then
    // AB1000.
    QTest::newRow("three groups") << "AB0998" << QList<int>{1, 2, 3} << 0
                                  << QStringList{"AB0998", "AB0999", "AB1000"};
    // A start shorter than four characters is used as typed for the first group; the following
    // groups get four-digit numbers, 0006 and 0007.
    QTest::newRow("short start") << "5" << QList<int>{1, 2, 3} << 0
                                 << QStringList{"5", "0006", "0007"};
    // Numbering begins at the current row (index 2, group 3 → X0001), then row 3 (group 1 → X0002)
    // and row 4 (group 4 → X0003). Row 0 shares group 1's X0002. Row 1's group 2 lies only above
    // the start and stays empty.
    QTest::newRow("from the third row") << "X0001" << QList<int>{1, 2, 3, 1, 4} << 2
                                        << QStringList{"X0002", "", "X0001", "X0002", "X0003"};
    // Rows of the same merge group share one number, so the second group-5 row repeats S0010.
    QTest::newRow("a split group numbered once")
        << "S0010" << QList<int>{5, 6, 5} << 0 << QStringList{"S0010", "S0011", "S0010"};
    // The carry runs into the digits before the tail: YD12|9999 + 1 gives YD13|0000. With AB in
    // front, as in the next case, the tail widens to 10000 instead.
    QTest::newRow("carry past 9999")
        << "YD129999" << QList<int>{1, 2} << 0 << QStringList{"YD129999", "YD130000"};
    QTest::newRow("a widened tail")
        << "AB9999" << QList<int>{1, 2} << 0 << QStringList{"AB9999", "AB10000"};
    // With one group only the start itself is used, so even a tail that is not a number is
    // accepted.
    QTest::newRow("one group, any start")
        << "ABCDEF" << QList<int>{7} << 0 << QStringList{"ABCDEF"};
    QTest::newRow("empty list") << "A0001" << QList<int>{} << 0 << QStringList{};
}

void TestShippingList::increment()
{
    QFETCH(QString, start);
    QFETCH(QList<int>, groups);
    QFETCH(int, current);
    QFETCH(QStringList, numbers);
    for (int i = 0; i < groups.size(); ++i)
        addNumberingRow(QStringLiteral("2000000000000") + QString::number(i), groups.at(i));
    loadList();
    shippingList().setCurrentRow(current);
    m_window->scanPanel().incrementStart()->setText(start);
    m_window->button(ShippingControl::IncrementNumbers)->click();
    // The numbering runs as a GroupNumberingJob, so the checks wait until it is done, for at most
    // TestWaits::eventMs.
    QTRY_VERIFY_WITH_TIMEOUT(!GroupNumberingJob::running(), TestWaits::eventMs);
    QVERIFY(prompter()->texts().isEmpty());
    for (int i = 0; i < groups.size(); ++i)
        QCOMPARE(field(QStringLiteral("2000000000000") + QString::number(i), "kddh"),
                 numbers.at(i));
    // A successful numbering empties the start box.
    QVERIFY(m_window->scanPanel().incrementStart()->text().isEmpty());
    // Afterwards the list is back on its first row, or on no row (-1) when it is empty.
    QCOMPARE(shippingList().currentRow(), groups.isEmpty() ? -1 : 0);
}

void TestShippingList::incrementRefusals()
{
    // Even with no rows loaded, an empty start is refused with its message.
    m_window->button(ShippingControl::IncrementNumbers)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!GroupNumberingJob::running(), TestWaits::eventMs);
    QCOMPARE(prompter()->texts(), QStringList{QStringLiteral("开始快递单号不能为空！")});
    // The prompts so far are forgotten, so the next texts() shows only what the following click
    // brings.
    prompter()->forget();

    addNumberingRow(QStringLiteral("21000000000001"), 1);
    // Group 2 has one shipped row, already carrying OLD, and one unshipped row (…3) without a
    // number.
    addNumberingRow(QStringLiteral("21000000000002"), 2,
                    {{QStringLiteral("kddh"), QStringLiteral("OLD")},
                     {QStringLiteral("sffh"), QStringLiteral("是")}});
    addNumberingRow(QStringLiteral("21000000000003"), 2);
    loadList();
    // A tail that is not a number: named, nothing written, the start kept.
    m_window->scanPanel().incrementStart()->setText(QStringLiteral("AB12X4"));
    m_window->button(ShippingControl::IncrementNumbers)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!GroupNumberingJob::running(), TestWaits::eventMs);
    QCOMPARE(prompter()->texts(),
             QStringList{QStringLiteral("开始快递单号的后四位“12X4”不是数字，无法递增！")});
    QCOMPARE(field(QStringLiteral("21000000000001"), "kddh"), QString());
    QCOMPARE(m_window->scanPanel().incrementStart()->text(), QStringLiteral("AB12X4"));

    // A shipped row keeps the number it was shipped under.
    m_window->scanPanel().incrementStart()->setText(QStringLiteral("N0001"));
    m_window->button(ShippingControl::IncrementNumbers)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!GroupNumberingJob::running(), TestWaits::eventMs);
    QCOMPARE(field(QStringLiteral("21000000000001"), "kddh"), QStringLiteral("N0001"));
    QCOMPARE(field(QStringLiteral("21000000000002"), "kddh"), QStringLiteral("OLD"));
    // Group 2 still takes the next number, N0002, through its unshipped row.
    QCOMPARE(field(QStringLiteral("21000000000003"), "kddh"), QStringLiteral("N0002"));
}

QTEST_MAIN(TestShippingList)
#include "test_shippinglist.moc"
