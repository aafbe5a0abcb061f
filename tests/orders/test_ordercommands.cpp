/*
 * Drives the order-list commands of an EditingWindow through Qt Test and checks both the stored
 * tb_ddb rows and what the order list shows afterwards. A fresh EditingWindow is built in init and
 * deleted in cleanup, so each test starts from the same fourteen listed rows. Confirmations are
 * answered through the window's scripted prompter, which also records every text shown. Commands
 * are fired by triggering the window's action for a Command value. Modal editors are driven by
 * whenModal, which queues its work before the call that opens the dialog. SQL updates, triggers
 * and a second sqlite3 connection make writes fail, so the tests can check that a failed batch
 * changes nothing.
 */
#include <sqlite3.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "datasetmodel.h"
#include "editingwindow.h"
#include "groupitemdialog.h"
#include "handlerguard.h"
#include "mergeview.h"
#include "ordercommands.h"
#include "orderliststate.h"
#include "receiveraddressdialog.h"
#include "rowoperations.h"
#include "singleorderpage.h"

using namespace EditingRows;
using Iids = QList<qint64>;

namespace {

// Every expected caption and prompt with non-ASCII text goes through this, so the comparisons see
// the UTF-8 literals decoded the same way each time.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Runs code once the next modal window is up, then closes what is still open.
template <typename Window> void whenModal(std::function<void(Window *)> work)
{
    // A zero-delay single shot runs only once the event loop turns. That happens inside the modal
    // dialog's own exec loop, so whenModal has to be called before the code that opens the dialog,
    // not after it.
    QTimer::singleShot(0, [work] {
        // Any other kind of modal window, or none at all, casts to null and fails the test instead
        // of running the work.
        auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
        if (!window) {
            QFAIL("no modal window");
            return;
        }
        work(window);
        // The check is needed because a save or back click inside the work may already have closed
        // the dialog. Rejecting what is left open ends the modal loop, so the test body after the
        // opening call can go on.
        if (window->isVisible())
            window->reject();
    });
}

} // namespace

// Each private slot is a test case. QTest runs init before each one and cleanup after it, and
// feeds every *_data slot's rows to the slot of the same name.
class TestOrderCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void popupMenuOffersTheCommands();
    void marksEditListedRowsInPlace_data();
    void marksEditListedRowsInPlace();
    void marksInTheMergeViewAndEmptyList();
    void currentRowStatus();
    void unshipWholeGroup();
    void unshipUnnumberedRow();
    void deletes_data();
    void deletes();
    void deleteCurrentRowDoesNotRefresh();
    void failureLeavesTableAndList();
    void oneBuyerOneAddress();
    void halfPrintedList();
    void addressRepairNoThenYes();
    void unreadableDateStopsBeforeAnything();
    void addressEditorFromTheList();
    void addressEditorSaveAndSteps();
    void lineEditorDefaults_data();
    void lineEditorDefaults();
    void lineEditorKeepsTheGroupOfThePressedRow();
    void lineEditorEditMode();
    void copyAsNewListRow();
    void gridPicksAndPendingEdits();
    void tickAllAndItemPanel();
    void busyDatabaseFailsWhole();

private:
    // Clears earlier prompter records and queues a single answer (yes unless told otherwise) for
    // the command's confirmation. It then triggers the action the window holds for that command,
    // so the command runs exactly as a menu click would.
    void run(Command command, bool answer = true)
    {
        m_w->prompter()->forget();
        m_w->prompter()->answer(answer);
        m_w->window()->command(command)->trigger();
    }
    // Holds every text the prompter recorded since the last forget, whatever its kind, in the
    // order shown.
    QStringList shown() const { return m_w->prompter()->texts(); }
    // Owned by the test: created in init and deleted in cleanup.
    EditingWindow *m_w = nullptr;
};

void TestOrderCommands::init()
{
    m_w = new EditingWindow;
    // The starting list holds fifteen stored rows minus iid 6, with 12 first. Later tests rely on
    // this order: row 0 is iid 12, and iid 6 is the one stored row outside the list.
    QCOMPARE(m_w->listed(), Iids({12, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 13, 14, 15}));
}

void TestOrderCommands::cleanup()
{
    delete m_w;
    m_w = nullptr;
}

void TestOrderCommands::popupMenuOffersTheCommands()
{
    QMenu *menu = m_w->editing()->commands()->gridMenu();
    // Separators are recorded as "-" so the comparison checks the grouping of the menu as well as
    // the order of its captions.
    QStringList captions;
    for (QAction *action : menu->actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(captions,
             QStringList({u("合并当前买家店铺的合部订单"), u("修改收件人地址电话信息"),
                          u("同时有已打印,未打印的列表"), u("店名相同地址不同的记录修正"),
                          u("打印标记"), u("订单状态标记"), u("标注为屯货"),
                          u("当前已发货订单标注为未发货"), QStringLiteral("-"), u("删除当前记录"),
                          u("删除今天采集的所有订单"), u("批量删除记录"), u("删除交易关闭订单"),
                          QStringLiteral("-"), u("输入任意内容查找"), u("综合分析功能"),
                          QStringLiteral("-"), u("订单导出到Excel")}));
    // The status grid asks for a custom context menu rather than Qt's default one.
    QCOMPARE(m_w->page()->grid(StatusTab::Held)->view()->contextMenuPolicy(),
             Qt::CustomContextMenu);
}

void TestOrderCommands::marksEditListedRowsInPlace_data()
{
    // Each row gives the command, its confirmation text, the column it writes, the value written
    // and the iids expected to change.
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<Iids>("changed");
    // On "全部"; rows 1, 3 and 14 are ticked.
    const Iids ticked = {1, 3, 14};
    const Iids all = {12, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 13, 14, 15};
    QTest::newRow("N76") << int(Command::MarkTickedPrinted)
                         << u("您确定要把选择的记录标注为已打印吗？") << "sfdy" << QVariant(1)
                         << ticked;
    QTest::newRow("N79") << int(Command::MarkAllPrinted) << u("您确定要把全部记录标注为已打印吗？")
                         << "sfdy" << QVariant(1) << all;
    QTest::newRow("N82") << int(Command::MarkTickedShipped) << u("您确定要把选中的标记为已发货吗？")
                         << "sffh" << QVariant(u("是")) << ticked;
    QTest::newRow("N111") << int(Command::MarkTickedHeld) << u("您确定要把选中的标注为屯货吗？")
                          << "sfth" << QVariant(1) << ticked;
}

// First runs the command with a no answer: the question must be asked and no row may change. Then
// it runs again with yes and expects the question plus the success text, with only the expected
// rows holding the new value.
void TestOrderCommands::marksEditListedRowsInPlace()
{
    QFETCH(int, command);
    QFETCH(QString, question);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(Iids, changed);
    // The column lookup takes a C string, so the field name is converted once and reused.
    const QByteArray name = field.toLatin1();
    QMap<qint64, QVariant> before;
    // The loop covers iid 6 too, which is not listed, so an "all" mark must leave it unchanged.
    for (qint64 iid = 1; iid <= 15; ++iid)
        before[iid] = m_w->column(iid, name.constData());

    run(Command(command), false);
    QCOMPARE(m_w->prompter()->texts(ScriptedPrompter::Shown::Question), QStringList{question});
    for (qint64 iid = 1; iid <= 15; ++iid)
        QCOMPARE(m_w->column(iid, name.constData()), before[iid]);

    run(Command(command));
    QCOMPARE(shown(), QStringList({question, u("数据更新成功！")}));
    for (qint64 iid = 1; iid <= 15; ++iid) {
        const QVariant expected = changed.contains(iid) ? value : before[iid];
        // Both sides are compared as strings because the stored value can come back as a different
        // QVariant type than the int or string given in the data row.
        QCOMPARE(m_w->column(iid, name.constData()).toString(), expected.toString());
    }
    // No requery: the rows stay listed and show their new values, on the first row.
    QCOMPARE(m_w->listed(), Iids({12, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 13, 14, 15}));
    QCOMPARE(m_w->orders()->currentRow(), 0);
    m_w->current(changed.first());
    // Integer marks are shown as booleans in the list. For QVariant(1), toBool is true and the
    // type is Int, so "True" is expected; the string value written for sffh is expected as it
    // stands.
    QCOMPARE(m_w->orders()->text(field), value.toBool() && value.typeId() == QMetaType::Int
                                             ? QStringLiteral("True")
                                             : value.toString());
}

void TestOrderCommands::marksInTheMergeViewAndEmptyList()
{
    // "未打印": marking all printed keeps the rows listed (now purple), and leaves rows
    // outside the list alone.
    m_w->page()->setActiveTab(StatusTab::NotPrinted);
    // Changing the tab alone does not reload the list; requery makes the list match the new tab.
    m_w->requery();
    const Iids listed = m_w->listed();
    // Rows 2 and 6 must be outside this list, so the later check on row 6 proves that rows outside
    // the list are left alone.
    QVERIFY(!listed.contains(2) && !listed.contains(6));
    run(Command::MarkAllPrinted);
    QCOMPARE(m_w->listed(), listed);
    for (qint64 iid : listed)
        QCOMPARE(m_w->column(iid, "sfdy").toInt(), 1);
    QCOMPARE(m_w->column(6, "sfdy").toInt(), 0);

    // The merge view lists one row per group: only that row changes.
    OrderRows::exec(m_w->db(), QStringLiteral("update tb_ddb set sfxz= 1 where iid= 2"));
    m_w->page()->setActiveTab(StatusTab::All);
    m_w->setView(true);
    QVERIFY(m_w->listed().contains(1) && !m_w->listed().contains(2));
    run(Command::MarkTickedShipped);
    QCOMPARE(m_w->column(1, "sffh").toString(), u("是"));
    QCOMPARE(m_w->column(2, "sffh").toString(), u("否"));

    // An empty list changes nothing and still reports success.
    m_w->page()->shopFilterBox()->setText(QStringLiteral("nobody"));
    m_w->requery();
    QVERIFY(m_w->listed().isEmpty());
    run(Command::MarkTickedUnshipped);
    QCOMPARE(shown(), QStringList({u("您确定要把选中的标记为未发货吗？"), u("数据更新成功！")}));
}

void TestOrderCommands::currentRowStatus()
{
    m_w->current(4);
    // This mark writes three columns of the current row at once: sfthth, ddzt and sffh.
    run(Command::MarkRefunding);
    QCOMPARE(shown(), QStringList({u("您确定要把当前的标记为退款中吗？"), u("数据更新成功！")}));
    QCOMPARE(m_w->column(4, "sfthth").toString(), u("是"));
    QCOMPARE(m_w->column(4, "ddzt").toString(), u("退款中的订单"));
    QCOMPARE(m_w->column(4, "sffh").toString(), u("否"));
    // Selects iid 4 again because the previous command may have moved the list's current row.
    m_w->current(4);
    run(Command::MarkClosed);
    QCOMPARE(m_w->column(4, "sfgb").toString(), u("是"));
    QCOMPARE(m_w->column(4, "ddzt").toString(), u("交易关闭"));
    // Row 3 is checked so that the closing mark is seen to touch only the current row.
    QCOMPARE(m_w->column(3, "sfgb").toString(), u("否"));
}

void TestOrderCommands::unshipWholeGroup()
{
    // Group 5 lies partly outside the range: both rows are unshipped.
    m_w->current(7);
    // The confirmation names the group number of the current row, 5. The unship then covers every
    // stored row with that number, including row 6, which is not listed, while row 12 of another
    // group keeps its value.
    run(Command::MarkCurrentUnshipped);
    QCOMPARE(shown(), QStringList({u("您确定要把已发货的订单状态标注为未发货吗？以便可以再次打印，"
                                     "当前订单智能序号为:5"),
                                   u("修改成功！")}));
    QCOMPARE(m_w->column(6, "sffh").toString(), u("否"));
    QCOMPARE(m_w->column(7, "sffh").toString(), u("否"));
    QCOMPARE(m_w->column(12, "sffh").toString(), u("是"));
    // After the command the list is back on its first row.
    QCOMPARE(m_w->orders()->currentRow(), 0);
}

void TestOrderCommands::unshipUnnumberedRow()
{
    // Adds a shipped row with group number 0, the same number the confirmation reports for row 12.
    const qint64 other = OrderRows::insertOrder(m_w->db(), QStringLiteral("ivy"), T.addDays(-30), 0,
                                                {{QStringLiteral("sffh"), u("是")}});
    m_w->current(12);
    run(Command::MarkCurrentUnshipped);
    // Row 12 has no group number, so the question ends in ":0".
    QVERIFY(shown().first().endsWith(QStringLiteral(":0")));
    QCOMPARE(m_w->column(12, "sffh").toString(), u("否"));
    // Only the current row is unshipped; other rows sharing number 0 are not treated as its group.
    QCOMPARE(m_w->column(other, "sffh").toString(), u("是"));
}

void TestOrderCommands::deletes_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("question");
    QTest::addColumn<Iids>("left");
    const Iids all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // Builds the expected survivors: the fifteen stored iids in order, minus those the command
    // deletes.
    auto without = [&all](const Iids &gone) {
        Iids left;
        for (qint64 iid : all) {
            if (!gone.contains(iid))
                left << iid;
        }
        return left;
    };
    QTest::newRow("N91 ticked") << int(Command::DeleteTickedOrders)
                                << u("您确定要删除选择了的记录吗？") << without({1, 3, 14});
    QTest::newRow("N92 week old") << int(Command::DeleteWeekOldOrders)
                                  << u("您确定要删除一周前的记录吗？") << without({6, 15});
    QTest::newRow("N37 week old") << int(Command::DeleteWeekOldOrdersFromMenuBar)
                                  << u("您确定要删除一周前的记录吗？") << without({6, 15});
    QTest::newRow("N93 all") << int(Command::DeleteAllOrders) << u("您确定要清空所有订单记录吗？")
                             << Iids();
    QTest::newRow("N50 all") << int(Command::DeleteAllOrdersFromMenuBar)
                             << u("您确定要清空所有订单记录吗？") << Iids();
    // The today commands go by the capture date, so rows 1, 2, 3, 5, 12, 13 and 14 go and the rest
    // stay.
    QTest::newRow("N99 today") << int(Command::DeleteTodaysOrders)
                               << u("您确定要删除今天采集的记录吗？")
                               << without({1, 2, 3, 5, 12, 13, 14});
    QTest::newRow("s_hct today") << int(Command::DeleteTodaysOrdersFromMenuBar)
                                 << u("您确定要删除今天采集的记录吗？")
                                 << without({1, 2, 3, 5, 12, 13, 14});
    QTest::newRow("N113 closed today")
        << int(Command::DeleteTodaysClosedOrders) << u("您确定要删除今天采集到的交易关闭记录吗？")
        << without({5});
    QTest::newRow("N114 closed") << int(Command::DeleteClosedOrders)
                                 << u("您确定要删除所有交易关闭的记录吗？") << without({5, 15});
}

void TestOrderCommands::deletes()
{
    QFETCH(int, command);
    QFETCH(QString, question);
    QFETCH(Iids, left);
    // Printed today does not make a row captured today.
    OrderRows::exec(m_w->db(), QStringLiteral("update tb_ddb set ddysj='2011-05-28 00:00:00'"));
    // With a no answer nothing is deleted, so all fifteen rows are still stored.
    run(Command(command), false);
    QCOMPARE(m_w->stored().size(), 15);
    run(Command(command));
    QCOMPARE(shown(), QStringList{question}); // no success text
    QCOMPARE(m_w->stored(), left);
    // The list was refreshed.
    for (qint64 iid : m_w->listed())
        QVERIFY(left.contains(iid));
}

void TestOrderCommands::deleteCurrentRowDoesNotRefresh()
{
    // The single-row delete takes only row 3.
    m_w->current(3);
    run(Command::DeleteCurrentOrder);
    QCOMPARE(shown(), QStringList{u("您确定要删除当前的记录吗？")});
    QVERIFY(!m_w->stored().contains(3));
    // The list loses exactly that row, going from fourteen to thirteen entries.
    QCOMPARE(m_w->listed().size(), 13);
}

void TestOrderCommands::failureLeavesTableAndList()
{
    // The third listed row cannot be written.
    OrderRows::exec(m_w->db(), QStringLiteral("update tb_ddb set sfdy= 0 where iid= 2"));
    m_w->requery();
    OrderRows::exec(
        m_w->db(), QStringLiteral("create trigger no_write before update on tb_ddb when old.iid= 2 "
                                  "begin select raise(abort, 'row 2 is locked'); end"));
    // The trigger aborts the update of row 2, which is third in the list. Rows 12 and 1, written
    // before it, and row 3, after it, all keep 0, so the whole batch rolls back together.
    run(Command::MarkAllPrinted);
    const QStringList failures = m_w->prompter()->texts(ScriptedPrompter::Shown::Failure);
    QCOMPARE(failures.size(), 1);
    // The prompter's last record carries the SQLite error text raised by the trigger.
    QVERIFY(m_w->prompter()->shown.last().detail.contains(QStringLiteral("row 2 is locked")));
    QVERIFY(!shown().contains(u("数据更新成功！")));
    for (qint64 iid : {12, 1, 3})
        QCOMPARE(m_w->column(iid, "sfdy").toInt(), 0);
    // The list shows what the table holds.
    for (int row = 0; row < m_w->orders()->rowCount(); ++row) {
        const qint64 iid = m_w->orders()->value(row, QStringLiteral("iid")).toLongLong();
        QCOMPARE(m_w->orders()->value(row, QStringLiteral("sfdy")).toBool(),
                 m_w->column(iid, "sfdy").toBool());
    }
    // After the failure the data set is back in Browse state, with no edit left pending.
    QCOMPARE(m_w->orders()->state(), DataSet::State::Browse);

    // One buyer's rows and the ticked deletes are one unit too.
    m_w->current(1);
    // A direct update of row 1 still works, since the trigger only aborts updates of row 2.
    OrderRows::exec(m_w->db(), QStringLiteral("update tb_ddb set sjh='139' where iid= 1"));
    m_w->requery();
    m_w->current(1);
    // Merging this buyer's orders has to update row 2, which the trigger blocks. Exactly one
    // failure is shown, and row 2 keeps its dhhm and its empty sjh.
    run(Command::MergeBuyerOrders);
    QCOMPARE(m_w->prompter()->texts(ScriptedPrompter::Shown::Failure).size(), 1);
    QCOMPARE(m_w->column(2, "dhhm").toString(), QStringLiteral("0571-2"));
    QCOMPARE(m_w->column(2, "sjh").toString(), QString());
    // Row 14 is one of the ticked rows. Blocking its delete makes the ticked delete fail as a
    // whole, so all fifteen rows remain.
    OrderRows::exec(
        m_w->db(),
        QStringLiteral("create trigger no_delete before delete on tb_ddb when old.iid= 14 "
                       "begin select raise(abort, 'row 14 is kept'); end"));
    run(Command::DeleteTickedOrders);
    QCOMPARE(m_w->stored().size(), 15);
}

void TestOrderCommands::oneBuyerOneAddress()
{
    m_w->setView(true);
    // In the merge view row 1 stands for its group and row 2 of the same group is not listed.
    QVERIFY(m_w->listed().contains(1) && !m_w->listed().contains(2));
    OrderRows::exec(m_w->db(),
                    QStringLiteral("update tb_ddb set sjh='139', sfrxm='Amy' where iid= 1"));
    m_w->requery();
    m_w->current(1);
    run(Command::MergeBuyerOrders);
    const QString crlf = QStringLiteral("\r\n");
    // The question joins the buyer name with the group row's address, phone, mobile, receiver name
    // and group number, each part on its own CRLF-separated line.
    QCOMPARE(shown(),
             QStringList({u("您确定要把当前买家：amy全部收货信息改为如下吗？") + crlf +
                              u("收货人地址：A1") + crlf + u("电话：") + crlf + u("手机：139") +
                              crlf + u("姓名：Amy") + crlf + u("智能序号：1"),
                          u("更新成功！")}));
    // In the merge view only the group's listed row changes.
    QCOMPARE(m_w->column(2, "dhhm").toString(), QStringLiteral("0571-2"));
    QCOMPARE(m_w->column(2, "sjh").toString(), QString());

    // In the detail view every listed row of exactly that buyer.
    m_w->setView(false);
    // Uppercasing the buyer on row 2 and adding a new amy row (iid 16) with group number 11 gives
    // two rows that the merge has to skip.
    OrderRows::exec(m_w->db(), QStringLiteral("update tb_ddb set tbyhm='AMY' where iid= 2"));
    OrderRows::insertOrder(m_w->db(), QStringLiteral("amy"), T.addDays(-20), 11);
    m_w->requery();
    m_w->current(1);
    run(Command::MergeBuyerOrders);
    QCOMPARE(m_w->column(2, "sjh").toString(), QString());
    // Neither the differently cased row 2 nor the new row 16 takes the mobile number.
    QCOMPARE(m_w->column(16, "sjh").toString(), QString());
    OrderRows::exec(m_w->db(), QStringLiteral("update tb_ddb set tbyhm='amy' where iid= 2"));
    m_w->requery();
    m_w->current(1);
    run(Command::MergeBuyerOrders);
    // Once the buyer name matches exactly, row 2 takes the mobile and the group number 1.
    QCOMPARE(m_w->column(2, "sjh").toString(), QStringLiteral("139"));
    QCOMPARE(m_w->column(2, "hbxh").toInt(), 1);
}

void TestOrderCommands::halfPrintedList()
{
    m_w->page()->setActiveTab(StatusTab::Shipped);
    m_w->requery();
    // Lists the rows of groups that are partly printed. No prompt is shown when rows are found.
    run(Command::ShowHalfPrintedGroupsFromMenuBar);
    // Group 1 in the range; group 5 printed inside and unprinted outside: its rows inside.
    QCOMPARE(m_w->listed(), Iids({1, 2, 7}));
    QVERIFY(shown().isEmpty());
    // A batch job refilling the staging table does not change what a reopen lists.
    OrderRows::exec(m_w->db(), QStringLiteral("delete from tb_hbxhb"));
    OrderRows::exec(m_w->db(), QStringLiteral("insert into tb_hbxhb(hbxh) values (7)"));
    m_w->orders()->reopen();
    QCOMPARE(m_w->listed(), Iids({1, 2, 7}));
    // The buyer filter applies.
    m_w->page()->shopFilterBox()->setText(QStringLiteral("dan"));
    // The filtered command leaves only the matching buyer's group, row 7.
    run(Command::ShowHalfPrintedGroups);
    QCOMPARE(m_w->listed(), Iids({7}));
}

void TestOrderCommands::addressRepairNoThenYes()
{
    OrderRows::exec(m_w->db(),
                    QStringLiteral("update tb_ddb set sfsf='江苏省' where iid in (10, 11)"));
    // Two answers are queued: no to the first suggested address and yes to the second.
    m_w->prompter()->forget();
    m_w->prompter()->answer(false);
    m_w->prompter()->answer(true);
    m_w->window()->command(Command::RepairAddresses)->trigger();
    // One question is asked per distinct address in group fay, F1 first and then F2.
    QCOMPARE(
        m_w->prompter()->texts(ScriptedPrompter::Shown::Question),
        QStringList(
            {u("存在同名不同地址的订单记录，您确定要把收货店名为：fay的收货地址改为：F1吗？"),
             u("存在同名不同地址的订单记录，您确定要把收货店名为：fay的收货地址改为：F2吗？")}));
    // Choosing F2 rewrites sfrdz on all three rows of the group, while the sfsf set earlier on
    // rows 10 and 11 stays, so only the address column is rewritten.
    for (qint64 iid : {9, 10, 11}) {
        QCOMPARE(m_w->column(iid, "sfrdz").toString(), QStringLiteral("F2"));
        QCOMPARE(m_w->column(iid, "sfsf").toString(), u("江苏省"));
    }
    QCOMPARE(m_w->column(1, "sfrdz").toString(), QStringLiteral("A1"));
    // The unnumbered row is no group.
    QCOMPARE(
        OrderRows::scalar(m_w->db(), QStringLiteral("select count(*) from tb_hbxz2 where hbxh= 0"))
            .toInt(),
        0);

    // No to every address leaves the group alone.
    OrderRows::exec(m_w->db(), QStringLiteral("update tb_ddb set sfrdz='F9' where iid= 9"));
    m_w->prompter()->forget();
    // The default answer is no for every question, so both addresses are declined and row 9 keeps
    // F9.
    m_w->prompter()->defaultAnswer = false;
    m_w->window()->command(Command::RepairAddresses)->trigger();
    QCOMPARE(m_w->prompter()->texts(ScriptedPrompter::Shown::Question).size(), 2);
    QCOMPARE(m_w->column(9, "sfrdz").toString(), QStringLiteral("F9"));
}

void TestOrderCommands::unreadableDateStopsBeforeAnything()
{
    // Puts one row into tb_hbxhb so that an unwanted clearing of that table would show.
    OrderRows::exec(m_w->db(), QStringLiteral("insert into tb_hbxhb(hbxh) values (3)"));
    // This text is not a valid date.
    m_w->page()->dateFromBox()->setText(QStringLiteral("2011-13-45"));
    for (Command command : {Command::ShowHalfPrintedGroups, Command::RepairAddresses}) {
        run(command);
        // Each command shows a single notice. run clears the records before each one, so the count
        // is per command. The staging table and the fourteen listed rows stay as they were.
        QCOMPARE(m_w->prompter()->texts(ScriptedPrompter::Shown::Notice).size(), 1);
        QCOMPARE(OrderRows::count(m_w->db(), QStringLiteral("tb_hbxhb")), 1);
        QCOMPARE(m_w->listed().size(), 14);
    }
}

void TestOrderCommands::addressEditorFromTheList()
{
    m_w->current(9);
    bool opened = false;
    // The editor opens on row 9 and shows its address F1, group number 7 and courier, with more
    // than five couriers to choose from. Back closes it.
    whenModal<ReceiverAddressDialog>([&opened](ReceiverAddressDialog *editor) {
        opened = true;
        QCOMPARE(editor->windowTitle(), u("修改收货人地址信息"));
        QCOMPARE(editor->addressBox()->text(), QStringLiteral("F1"));
        QCOMPARE(editor->mergeNumberBox()->text(), QStringLiteral("7"));
        QCOMPARE(editor->courierBox()->currentText(), u("圆通速递"));
        QVERIFY(editor->courierBox()->count() > 5);
        editor->backButton()->click();
    });
    // A double click on a status grid opens it too.
    DataGrid *grid = m_w->page()->grid(StatusTab::All);
    // The signal is emitted directly, as a double click would, at the grid's current index, which
    // is on row 9.
    Q_EMIT grid->view()->doubleClicked(grid->view()->currentIndex());
    QVERIFY(opened);
}

void TestOrderCommands::addressEditorSaveAndSteps()
{
    OrderRows::exec(m_w->db(), QStringLiteral("update tb_ddb set bz='only row 10' where iid= 10"));
    ListFilterTexts filter{day(T.addDays(-7)), day(T), QString(), QString()};
    // The dialog is built directly with the database and a seven-day range and no buyer filter, so
    // save and the steps can be called without a modal loop.
    ReceiverAddressDialog editor(m_w->db(), filter);
    GroupReceiver fay;
    fay.iid = 9;
    fay.hbxh = 7;
    fay.sfrdz = QStringLiteral("F1");
    fay.bz = QStringLiteral("row 9");
    editor.showReceiver(fay);
    editor.receiverNameBox()->setText(QStringLiteral("Fay Wu"));
    editor.addressBox()->setText(QStringLiteral("F3"));
    editor.courierBox()->setEditText(u("顺丰速运"));
    // Save writes the receiver name, address and courier to every row with group number 7, that is
    // rows 9, 10 and 11, and shows one success text.
    editor.save();
    QCOMPARE(m_w->prompter()->texts(), QStringList{u("修改成功！")});
    for (qint64 iid : {9, 10, 11}) {
        QCOMPARE(m_w->column(iid, "sfrdz").toString(), QStringLiteral("F3"));
        QCOMPARE(m_w->column(iid, "sfrxm").toString(), QStringLiteral("Fay Wu"));
        QCOMPARE(m_w->column(iid, "kdmc").toString(), u("顺丰速运"));
    }
    // Each row keeps its own remarks.
    QCOMPARE(m_w->column(10, "bz").toString(), QStringLiteral("only row 10"));
    // The bz given for row 9 is not written either, so that row's remarks stay empty.
    QCOMPARE(m_w->column(9, "bz").toString(), QString());

    // Steps: 7 -> 8 -> 9 -> 10, then the end; back down to 1, then the start.
    QStringList numbers;
    for (int i = 0; i < 4; ++i) {
        editor.showNext();
        numbers << editor.mergeNumberBox()->text();
    }
    // Four steps forward from 7 give 8, 9 and 10, and the fourth stays on 10 and shows the end
    // message.
    QCOMPARE(numbers, QStringList({"8", "9", "10", "10"}));
    QCOMPARE(m_w->prompter()->texts().last(), u("已到最后一张订单！"));
    // Ten steps back from 10 reach group 1. The start message is expected once.
    for (int i = 0; i < 10; ++i)
        editor.showPrevious();
    QCOMPARE(editor.mergeNumberBox()->text(), QStringLiteral("1"));
    QCOMPARE(m_w->prompter()->texts().last(), u("已到最前一张订单！"));
    QCOMPARE(m_w->prompter()->texts().count(u("已到最前一张订单！")), 1);

    // A row without a merge number saves alone.
    GroupReceiver gus;
    gus.iid = 12;
    gus.sfrdz = QStringLiteral("G2");
    // gus has no group number set, so the box shows 0 and the save writes row 12 only, leaving row
    // 1 with A1.
    editor.showReceiver(gus);
    editor.save();
    QCOMPARE(m_w->column(12, "sfrdz").toString(), QStringLiteral("G2"));
    QCOMPARE(m_w->column(1, "sfrdz").toString(), QStringLiteral("A1"));
    // From 0 the previous step finds nothing below 1.
    editor.showPrevious();
    QCOMPARE(editor.mergeNumberBox()->text(), QStringLiteral("0"));

    // The buyer filter skips other buyers' groups.
    ReceiverAddressDialog filtered(m_w->db(),
                                   {day(T.addDays(-7)), day(T), QStringLiteral("dan"), QString()});
    filtered.showReceiver(fay);
    filtered.showPrevious();
    QCOMPARE(filtered.mergeNumberBox()->text(), QStringLiteral("5"));
    QCOMPARE(filtered.addressBox()->text(), QStringLiteral("D1"));
    filtered.showNext();
    QCOMPARE(filtered.mergeNumberBox()->text(), QStringLiteral("5"));

    // A range box without a date stops the step before anything changes.
    ReceiverAddressDialog broken(m_w->db(),
                                 {QStringLiteral("2011-13-45"), day(T), QString(), QString()});
    broken.showReceiver(fay);
    m_w->prompter()->forget();
    // The step fails at the bad range date before it changes anything. guarded reports the
    // failure, a single notice is shown, and the boxes still show group 7 and F1.
    QVERIFY(!guarded([&broken] { broken.showNext(); }));
    QCOMPARE(m_w->prompter()->texts(ScriptedPrompter::Shown::Notice).size(), 1);
    QCOMPARE(broken.mergeNumberBox()->text(), QStringLiteral("7"));
    QCOMPARE(broken.addressBox()->text(), QStringLiteral("F1"));
}

void TestOrderCommands::lineEditorDefaults_data()
{
    // A storedHeld of -1 means the save is refused and no row with order number N-1 is stored.
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("storedHeld");
    QTest::newRow("empty") << QString() << QString() << 0;
    QTest::newRow("one") << QStringLiteral("1") << QString() << 1;
    QTest::newRow("minus") << QStringLiteral("-") << QString() << 0;
    // A held value of 2 is refused with a message, while an empty held value or a lone "-" stores
    // 0.
    QTest::newRow("two") << QStringLiteral("2") << u("屯货格式不对！") << -1;
}

void TestOrderCommands::lineEditorDefaults()
{
    QFETCH(QString, held);
    QFETCH(QString, message);
    QFETCH(int, storedHeld);
    m_w->setView(true);
    // The row index of iid 4 in the list is pressed, so that row becomes the merge view's group
    // row.
    m_w->pressRow(m_w->page()->grid(StatusTab::All), m_w->listed().indexOf(4));
    QCOMPARE(m_w->fixture.orderList()->mergeView()->groupRowIid(), 4);
    whenModal<GroupItemDialog>([&](GroupItemDialog *editor) {
        // When the editor opens for a new line, the courier box and its label are hidden.
        QVERIFY(!editor->courierBox()->isVisible());
        QVERIFY(!editor->courierLabel()->isVisible());
        editor->productBox()->setText(u("手套"));
        editor->orderNumberBox()->setText(QStringLiteral("N-1"));
        editor->heldBox()->setText(held);
        editor->saveButton()->click();
        // Defaults stay in the boxes; the held flag is checked before the quantity's.
        QCOMPARE(editor->quantityBox()->text(),
                 message.isEmpty() ? QStringLiteral("1") : QString());
        QCOMPARE(editor->postageBox()->text(), QStringLiteral("0"));
    });
    // Opening the editor with true starts a new line for the pressed group; whenModal fills the
    // editor and saves.
    m_w->window()->hooks().openLineEditor(true);
    QCOMPARE(m_w->prompter()->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    const QVariantMap row = OrderRows::orderRow(m_w->db(), QStringLiteral("N-1"));
    if (storedHeld < 0) {
        QVERIFY(row.isEmpty());
        return;
    }
    QCOMPARE(row.value(QStringLiteral("sfth")).toInt(), storedHeld);
    QCOMPARE(row.value(QStringLiteral("gmsl")).toDouble(), 1.0);
    QCOMPARE(row.value(QStringLiteral("xsdj")).toDouble(), 0.0);
    // The new line takes group number 3, the buyer cat, the courier and the capture date from
    // group row 4, with sfxz cleared.
    QCOMPARE(row.value(QStringLiteral("hbxh")).toInt(), 3);
    QCOMPARE(row.value(QStringLiteral("tbyhm")).toString(), QStringLiteral("cat"));
    QCOMPARE(row.value(QStringLiteral("kdmc")).toString(), u("圆通速递"));
    QCOMPARE(row.value(QStringLiteral("sjcjrq")).toString(), QStringLiteral("2011-05-27 00:00:00"));
    QCOMPARE(row.value(QStringLiteral("sfxz")).toInt(), 0);
    // The item grid shows the group again.
    QCOMPARE(m_w->items()->rowCount(), 2);
}

void TestOrderCommands::lineEditorKeepsTheGroupOfThePressedRow()
{
    m_w->setView(true);
    DataGrid *grid = m_w->page()->grid(StatusTab::All);
    m_w->pressRow(grid, m_w->listed().indexOf(9));
    // The keyboard takes the list to another group; the item grid still holds group 7.
    m_w->current(13);
    whenModal<GroupItemDialog>([](GroupItemDialog *editor) {
        editor->productBox()->setText(u("手套"));
        editor->orderNumberBox()->setText(QStringLiteral("N-2"));
        editor->saveButton()->click();
    });
    m_w->window()->hooks().openLineEditor(true);
    const QVariantMap row = OrderRows::orderRow(m_w->db(), QStringLiteral("N-2"));
    QCOMPARE(row.value(QStringLiteral("hbxh")).toInt(), 7);
    QCOMPARE(row.value(QStringLiteral("tbyhm")).toString(), QStringLiteral("fay"));
    // The new line copies the buyer and address of group row 9.
    QCOMPARE(row.value(QStringLiteral("sfrdz")).toString(), QStringLiteral("F1"));

    // A group row gone meanwhile: a message, nothing stored.
    OrderRows::exec(m_w->db(), QStringLiteral("delete from tb_ddb where iid= 9"));
    m_w->prompter()->forget();
    whenModal<GroupItemDialog>([](GroupItemDialog *editor) {
        editor->productBox()->setText(u("手套"));
        editor->orderNumberBox()->setText(QStringLiteral("N-3"));
        editor->saveButton()->click();
    });
    m_w->window()->hooks().openLineEditor(true);
    QCOMPARE(m_w->prompter()->texts().size(), 1);
    QVERIFY(OrderRows::orderRow(m_w->db(), QStringLiteral("N-3")).isEmpty());
}

void TestOrderCommands::lineEditorEditMode()
{
    OrderRows::exec(m_w->db(), QStringLiteral("update tb_ddb set gmsl= 3, xsdj= 12.5, kddh='W1', "
                                              "dhhm='0571-1' where iid= 10"));
    m_w->setView(true);
    m_w->pressRow(m_w->page()->grid(StatusTab::All), m_w->listed().indexOf(9));
    // Item row 10 becomes the line the editor opens on in edit mode.
    QVERIFY(m_w->items()->locate(QStringLiteral("iid"), 10));
    whenModal<GroupItemDialog>([](GroupItemDialog *editor) {
        // In edit mode the courier box is shown and the boxes hold row 10's quantity, price and
        // held value.
        QVERIFY(editor->courierBox()->isVisible());
        QCOMPARE(editor->quantityBox()->text(), QStringLiteral("3"));
        QCOMPARE(editor->unitPriceBox()->text(), QStringLiteral("12.5"));
        QCOMPARE(editor->heldBox()->text(), QStringLiteral("0"));
        editor->unitPriceBox()->setText(QStringLiteral("-"));
        editor->saveButton()->click();
        // The first save is refused with a notice and the dialog stays open; the second save, with
        // 15, is accepted.
        QVERIFY(editor->isVisible()); // a lone "-" is no price
        editor->unitPriceBox()->setText(QStringLiteral("15"));
        editor->courierBox()->setEditText(u("顺丰速运"));
        editor->saveButton()->click();
    });
    // Opening with false edits the current item row instead of adding one.
    m_w->window()->hooks().openLineEditor(false);
    QCOMPARE(m_w->prompter()->texts(ScriptedPrompter::Shown::Notice).size(), 1);
    QCOMPARE(m_w->column(10, "xsdj").toDouble(), 15.0);
    QCOMPARE(m_w->column(10, "kdmc").toString(), u("顺丰速运"));
    // Shared columns from the group row (9): its receiver, waybill and phone.
    QCOMPARE(m_w->column(10, "sfrdz").toString(), QStringLiteral("F1"));
    // kddh and dhhm are copied from group row 9, where they are empty, so row 10 loses its own W1
    // and phone.
    QCOMPARE(m_w->column(10, "kddh").toString(), QString());
    QCOMPARE(m_w->column(10, "dhhm").toString(), QString());
    // The item grid is reloaded in buyer, iid order.
    QList<qint64> items;
    for (int row = 0; row < m_w->items()->rowCount(); ++row)
        items << m_w->items()->value(row, QStringLiteral("iid")).toLongLong();
    QCOMPARE(items, Iids({9, 10, 11}));
}

void TestOrderCommands::copyAsNewListRow()
{
    m_w->setView(true);
    m_w->current(9);
    // The copy button adds a new row from the current list row 9.
    m_w->editing()->rowOperations()->button("spSkinButton10")->click();
    const QVariantMap row = OrderRows::orderRow(m_w->db(), QStringLiteral("20110528143005"));
    QVERIFY(!row.isEmpty());
    QCOMPARE(row.value(QStringLiteral("hbxh")).toInt(), 7);
    QCOMPARE(row.value(QStringLiteral("tbyhm")).toString(), QStringLiteral("fay"));
    QCOMPARE(row.value(QStringLiteral("sjcjrq")).toString(), QStringLiteral("2011-05-27 00:00:00"));
    QCOMPARE(row.value(QStringLiteral("cpmc")).toString(), QString());
    QCOMPARE(row.value(QStringLiteral("sffk")).toString(), u("是"));
    // The new row becomes the list's current row. It keeps group 7, the buyer and the capture
    // date, with an empty product and sffk set.
    QCOMPARE(m_w->orders()->integer(QStringLiteral("iid")),
             row.value(QStringLiteral("iid")).toLongLong());
    // The single-order page got the copied boxes, not a new row number.
    QCOMPARE(m_w->editing()->singleOrderPage()->buyerAccountBox()->text(), QStringLiteral("fay"));
    // The single-order page gets the copied boxes but a row id of 0, so it does not point at the
    // new row.
    QCOMPARE(m_w->editing()->singleOrderPage()->rowId(), 0);
}

void TestOrderCommands::gridPicksAndPendingEdits()
{
    RowOperations *ops = m_w->editing()->rowOperations();
    QStringList offered;
    // The picker records the fields it was given and answers with the last row's text from the
    // offered query, standing for a user's choice.
    ops->setValuePicker([&offered](const QRect &, DataSet &query, const QStringList &fields) {
        offered = fields;
        query.last();
        return std::optional<QStringList>(QStringList{query.text(fields.first())});
    });
    DataGrid *grid = m_w->page()->grid(StatusTab::All);
    m_w->current(3);
    Q_EMIT grid->editButtonClicked(QStringLiteral("kdmc"));
    QCOMPARE(offered, QStringList{u("快递名称可用键盘上下箭头选择也可移动鼠标中间滚轮")});
    const QString lastCourier =
        OrderRows::scalar(m_w->db(), QStringLiteral("select kdmc from tb_kdmcb order by iid desc"))
            .toString();
    // A picked courier is written at once: it equals the last entry of tb_kdmcb, and the data set
    // stays in Browse.
    QCOMPARE(m_w->column(3, "kdmc").toString(), lastCourier); // stored at once
    QCOMPARE(m_w->orders()->state(), DataSet::State::Browse);
    Q_EMIT grid->editButtonClicked(QStringLiteral("ddzt"));
    QCOMPARE(offered, QStringList{u("订单状态可用键盘上下箭头选择也可移动鼠标中间滚轮")});
    QVERIFY(m_w->column(3, "ddzt").toString() != u("买家已付款，等待卖家发货"));

    // Cancelled: nothing changes.
    ops->setValuePicker(
        [](const QRect &, DataSet &, const QStringList &) { return std::optional<QStringList>(); });
    Q_EMIT grid->editButtonClicked(QStringLiteral("kdmc"));
    QCOMPARE(m_w->orders()->state(), DataSet::State::Browse);

    // A product stays pending until "保存"; "撤销" restores the stored values.
    ops->setProductPicker([] { return std::optional<PickedProduct>({u("围巾"), u("XL")}); });
    Q_EMIT grid->editButtonClicked(QStringLiteral("cpmc"));
    // The picked product shows in the list at once, while the stored row still holds 毛衣.
    QCOMPARE(m_w->orders()->text(QStringLiteral("cpmc")), u("围巾"));
    QCOMPARE(m_w->column(3, "cpmc").toString(), u("毛衣"));
    // spSkinButton15 restores the stored product in the list.
    ops->button("spSkinButton15")->click();
    QCOMPARE(m_w->orders()->text(QStringLiteral("cpmc")), u("毛衣"));
    Q_EMIT grid->editButtonClicked(QStringLiteral("cpmc"));
    // After a second pick, spSkinButton13 stores both the product name and the size, XL.
    ops->button("spSkinButton13")->click();
    QCOMPARE(m_w->column(3, "cpmc").toString(), u("围巾"));
    QCOMPARE(m_w->column(3, "cpxhgg").toString(), QStringLiteral("XL"));
    // An edit made in the grid waits for the row to change.
    const int column = m_w->orders()->fieldIndex(QStringLiteral("sfrxm"));
    DataSetModel *model = m_w->fixture.dataModule()->orderListSource();
    QVERIFY(
        model->setData(model->index(m_w->orders()->currentRow(), column), QStringLiteral("Bo")));
    QCOMPARE(m_w->column(3, "sfrxm").toString(), QString());
    // The click on spSkinButton12 is what writes the pending name to the table.
    ops->button("spSkinButton12")->click();
    QCOMPARE(m_w->column(3, "sfrxm").toString(), QStringLiteral("Bo"));
}

void TestOrderCommands::tickAllAndItemPanel()
{
    RowOperations *ops = m_w->editing()->rowOperations();
    // The tick-all box sets sfxz on the fourteen listed rows only, and a second click clears every
    // tick.
    ops->tickAllBox()->click();
    QCOMPARE(
        OrderRows::scalar(m_w->db(), QStringLiteral("select count(*) from tb_ddb where sfxz= 1"))
            .toInt(),
        14);
    QCOMPARE(m_w->column(6, "sfxz").toInt(), 0); // not listed
    ops->tickAllBox()->click();
    QCOMPARE(
        OrderRows::scalar(m_w->db(), QStringLiteral("select count(*) from tb_ddb where sfxz= 1"))
            .toInt(),
        0);

    // The item panel's delete does nothing before the item grid was loaded.
    MergeView *merge = m_w->fixture.orderList()->mergeView();
    m_w->prompter()->answer(true);
    // The item grid is not loaded yet, so the delete shows no question even though a yes is
    // queued.
    merge->itemDeleteButton()->click();
    QVERIFY(m_w->prompter()->shown.isEmpty());
    m_w->setView(true);
    m_w->pressRow(m_w->page()->grid(StatusTab::All), m_w->listed().indexOf(9));
    // A press on an item makes it the current order.
    DataGrid *itemGrid = merge->itemGrid();
    // Pressing the third item row makes that item the window's current order.
    m_w->pressRow(itemGrid, 2);
    QCOMPARE(m_w->window()->orderListState().currentOrderId(),
             m_w->items()->integer(QStringLiteral("iid")));
    QVERIFY(m_w->items()->locate(QStringLiteral("iid"), 11));
    // The delete removes row 11 from the table and the item grid reloads with the two rows left.
    merge->itemDeleteButton()->click();
    QVERIFY(!m_w->stored().contains(11));
    QCOMPARE(m_w->items()->rowCount(), 2);
}

void TestOrderCommands::busyDatabaseFailsWhole()
{
    // The capture program holds the write lock longer than the busy timeout.
    sqlite3 *other = nullptr;
    // A second connection to the same database file takes the write lock with "begin immediate"
    // and keeps it while the command runs.
    QCOMPARE(sqlite3_open(m_w->db().path().toUtf8().constData(), &other), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK);
    // MarkAllPrinted cannot get the lock, so it shows one failure and no success text.
    run(Command::MarkAllPrinted);
    // The lock is released only after the command has given up, so the failed attempt is the one
    // being checked.
    sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    QCOMPARE(m_w->prompter()->texts(ScriptedPrompter::Shown::Failure).size(), 1);
    QVERIFY(!shown().contains(u("数据更新成功！")));
    // Only three rows carry sfdy 1, so none of the listed rows was written before the failure.
    QCOMPARE(
        OrderRows::scalar(m_w->db(), QStringLiteral("select count(*) from tb_ddb where sfdy= 1"))
            .toInt(),
        3);
    // Every list row shows the same sfdy as the table, so the list was not left showing values
    // that were never stored.
    for (int row = 0; row < m_w->orders()->rowCount(); ++row) {
        const qint64 iid = m_w->orders()->value(row, QStringLiteral("iid")).toLongLong();
        QCOMPARE(m_w->orders()->value(row, QStringLiteral("sfdy")).toBool(),
                 m_w->column(iid, "sfdy").toBool());
    }
}

// Creates the QApplication the widget tests need and runs every slot. The moc include is needed
// because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestOrderCommands)
#include "test_ordercommands.moc"
