/*
 * Builds the order list's pop-up menu from the main window's command actions and sets a handler
 * for each order command. Handlers that work on the listed rows are wrapped by onListRows, so they
 * start through ListRowsGate; the deletes by date, status or whole table run at once. Each handler
 * asks first through Prompter. It then writes through an OrderCommandStore on the module's
 * database, with most writes wrapped in explainFailure and a message of their own. Marks edit the
 * list's rows in place; the store deletes call refresh afterwards so the list reloads.
 */
#include "ordercommands.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>

#include "boxvalues.h"
#include "clock.h"
#include "datagrid.h"
#include "dataset.h"
#include "explainederror.h"
#include "handlerguard.h"
#include "listrowsgate.h"
#include "mainwindow.h"
#include "orderdatamodule.h"
#include "orderlistpage.h"
#include "programtitles.h"
#include "prompter.h"
#include "receiveraddressdialog.h"

namespace {

// Texts shared by the handlers: the title of every question, the notice title taken from the main
// program's title, and notices used more than once.
const QString questionTitle = QStringLiteral("询问");
const QString noticeTitle = ProgramTitle::mainProgram();
const QString updated = QStringLiteral("数据更新成功！");
const QString notDeleted = QStringLiteral("没有删除：订单一条也没有删。");

} // namespace

OrderCommands::OrderCommands(MainWindow &window, OrderListPage &page, OrderDataModule &dataModule,
                             QObject *parent)
    : QObject(parent), m_window(window), m_page(page), m_dataModule(dataModule)
{
    // The menu takes the window's actions by Command value; installCommands then sets the handlers
    // behind those same values.
    buildPopup();
    installCommands();
}

void OrderCommands::buildPopup()
{
    // Parented to the page, so the page owns the menu; submenus made by addMenu are owned by the
    // menu in turn.
    m_popup = new QMenu(&m_page);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    auto add = [this](QMenu *menu, Command command) {
        menu->addAction(m_window.command(command));
    };
    auto submenu = [](QMenu *menu, const char *name, const char *caption) {
        QMenu *sub = menu->addMenu(QString::fromUtf8(caption));
        sub->setObjectName(QString::fromLatin1(name));
        return sub;
    };
    using C = Command;
    for (C c : {C::MergeBuyerOrders, C::EditReceiver, C::ShowHalfPrintedGroups, C::RepairAddresses})
        add(m_popup, c);
    QMenu *printMarks = submenu(m_popup, "N74", "打印标记");
    add(printMarks, C::MarkTickedUnprinted);
    add(printMarks, C::MarkTickedPrinted);
    printMarks->addSeparator();
    add(printMarks, C::MarkAllUnprinted);
    add(printMarks, C::MarkAllPrinted);
    QMenu *statusMarks = submenu(m_popup, "N81", "订单状态标记");
    add(statusMarks, C::MarkTickedShipped);
    add(statusMarks, C::MarkTickedUnshipped);
    statusMarks->addSeparator();
    for (C c : {C::MarkRefunding, C::MarkExchanging, C::MarkClosed})
        add(statusMarks, c);
    QMenu *held = submenu(m_popup, "N100", "标注为屯货");
    add(held, C::MarkTickedHeld);
    add(held, C::UnmarkTickedHeld);
    add(m_popup, C::MarkCurrentUnshipped);
    m_popup->addSeparator();
    add(m_popup, C::DeleteCurrentOrder);
    add(m_popup, C::DeleteTodaysOrders);
    QMenu *batch = submenu(m_popup, "N90", "批量删除记录");
    for (C c : {C::DeleteTickedOrders, C::DeleteWeekOldOrders, C::DeleteAllOrders})
        add(batch, c);
    QMenu *closed = submenu(m_popup, "N110", "删除交易关闭订单");
    add(closed, C::DeleteTodaysClosedOrders);
    add(closed, C::DeleteClosedOrders);
    m_popup->addSeparator();
    add(m_popup, C::FindInList);
    add(m_popup, C::GroupStatistics);
    m_popup->addSeparator();
    add(m_popup, C::ExportToExcel);

    // The grids have no menu of their own: a right click brings up this one. A double click
    // opens the address editor.
    for (DataGrid *grid : m_page.grids()) {
        QTableView *view = grid->view();
        // With CustomContextMenu the view emits customContextMenuRequested instead of showing a
        // menu; the point is in viewport coordinates, hence the mapping through the viewport.
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &at) {
            m_popup->popup(view->viewport()->mapToGlobal(at));
        });
        // Runs the command through the window, so a double click gets EditReceiver's installed
        // handler, gate included, instead of calling editReceiver directly.
        connectGuarded(view, &QAbstractItemView::doubleClicked, this,
                       [this] { m_window.runCommand(Command::EditReceiver); });
    }
}

void OrderCommands::installCommands()
{
    using C = Command;
    MainWindow &w = m_window;
    // tickedOnly true limits a mark to rows whose sfxz is true; false marks every listed row. The
    // map gives each field written and its value.
    w.setCommand(C::MarkTickedUnprinted, onListRows([this] {
                     markListed(QStringLiteral("您确定要把选择的记录标注为未打印吗？"), true,
                                {{QStringLiteral("sfdy"), false}});
                 }));
    w.setCommand(C::MarkTickedPrinted, onListRows([this] {
                     markListed(QStringLiteral("您确定要把选择的记录标注为已打印吗？"), true,
                                {{QStringLiteral("sfdy"), true}});
                 }));
    w.setCommand(C::MarkAllUnprinted, onListRows([this] {
                     markListed(QStringLiteral("您确定要把全部记录标注为未打印吗？"), false,
                                {{QStringLiteral("sfdy"), false}});
                 }));
    w.setCommand(C::MarkAllPrinted, onListRows([this] {
                     markListed(QStringLiteral("您确定要把全部记录标注为已打印吗？"), false,
                                {{QStringLiteral("sfdy"), true}});
                 }));
    // sffh takes the texts 是 and 否, unlike sfdy and sfth, which take booleans.
    w.setCommand(C::MarkTickedShipped, onListRows([this] {
                     markListed(QStringLiteral("您确定要把选中的标记为已发货吗？"), true,
                                {{QStringLiteral("sffh"), QStringLiteral("是")}});
                 }));
    w.setCommand(C::MarkTickedUnshipped, onListRows([this] {
                     markListed(QStringLiteral("您确定要把选中的标记为未发货吗？"), true,
                                {{QStringLiteral("sffh"), QStringLiteral("否")}});
                 }));
    w.setCommand(C::MarkTickedHeld, onListRows([this] {
                     markListed(QStringLiteral("您确定要把选中的标注为屯货吗？"), true,
                                {{QStringLiteral("sfth"), true}});
                 }));
    w.setCommand(C::UnmarkTickedHeld, onListRows([this] {
                     markListed(QStringLiteral("您确定要把选中的记录取消屯货吗？"), true,
                                {{QStringLiteral("sfth"), false}});
                 }));
    w.setCommand(C::MergeBuyerOrders, onListRows([this] { mergeBuyerOrders(); }));
    w.setCommand(C::EditReceiver, onListRows([this] { editReceiver(); }));
    w.setCommand(C::ShowHalfPrintedGroups, onListRows([this] { showHalfPrintedGroups(); }));
    w.setCommand(C::RepairAddresses, onListRows([this] { repairAddresses(); }));
    w.setCommand(C::MarkRefunding, onListRows([this] { markRefunding(); }));
    w.setCommand(C::MarkExchanging, onListRows([this] { markExchanging(); }));
    w.setCommand(C::MarkClosed, onListRows([this] { markClosed(); }));
    w.setCommand(C::MarkCurrentUnshipped, onListRows([this] { markCurrentUnshipped(); }));
    w.setCommand(C::DeleteCurrentOrder, onListRows([this] { deleteCurrentOrder(); }));
    w.setCommand(C::DeleteTickedOrders, onListRows([this] { deleteTickedOrders(); }));
    // Not wrapped in onListRows: these deletes work on the table by date or status, not on the
    // listed rows, so they run even when the list is empty.
    w.setCommand(C::DeleteWeekOldOrders, [this] { deleteWeekOldOrders(); });
    w.setCommand(C::DeleteAllOrders, [this] { deleteAllOrders(); });
    w.setCommand(C::DeleteTodaysOrders, [this] { deleteTodaysOrders(); });
    w.setCommand(C::DeleteTodaysClosedOrders, [this] { deleteTodaysClosedOrders(); });
    w.setCommand(C::DeleteClosedOrders, [this] { deleteClosedOrders(); });
    // The main menu's twins.
    w.setCommand(C::EditReceiverFromMenuBar,
                 [this] { m_window.runCommand(Command::EditReceiver); });
    w.setCommand(C::ShowHalfPrintedGroupsFromMenuBar,
                 [this] { m_window.runCommand(Command::ShowHalfPrintedGroups); });
    w.setCommand(C::DeleteTodaysOrdersFromMenuBar, [this] { deleteTodaysOrders(); });
    w.setCommand(C::DeleteWeekOldOrdersFromMenuBar, [this] { deleteWeekOldOrders(); });
    w.setCommand(C::DeleteAllOrdersFromMenuBar, [this] { deleteAllOrders(); });
}

bool OrderCommands::ask(const QString &text) const
{
    return Prompter::instance().ask(questionTitle, text);
}

std::function<void()> OrderCommands::onListRows(std::function<void()> command)
{
    // The command is moved into the returned closure, which hands it to ListRowsGate, with this as
    // context, each time it runs.
    return [this, command = std::move(command)] {
        ListRowsGate::run(*m_dataModule.orderList(), this, command);
    };
}

bool OrderCommands::listHasRows() const
{
    const DataSet *orders = m_dataModule.orderList();
    // A closed list counts as having no rows; handlers that need a current row then return without
    // asking.
    return orders->isOpen() && !orders->isEmpty();
}

ListRange OrderCommands::listRange() const
{
    ListRange range;
    // Dates are parsed from the boxes, with the label naming the box in any error; buyer and
    // product stay raw text, and empty text adds no condition in the store's range.
    range.from = BoxValues::dateTime(m_page.dateFromBox()->text(), QStringLiteral("开始日期："));
    range.to = BoxValues::dateTime(m_page.dateToBox()->text(), QStringLiteral("结束日期："));
    range.buyer = m_page.shopFilterBox()->text();
    range.product = m_page.productFilterBox()->text();
    return range;
}

OrderCommandStore OrderCommands::store() const
{
    // Each call makes a store on the module's database.
    return OrderCommandStore(m_dataModule.database());
}

void OrderCommands::refresh()
{
    m_window.refreshOrders();
}

void OrderCommands::markListed(const QString &question, bool tickedOnly, const QVariantMap &values)
{
    // Nothing is written before the answer; a no leaves the list as it was.
    if (!ask(question))
        return;
    // An empty list changes nothing and still reports success.
    explainFailure(QStringLiteral("没有标注：列表里的订单一条也没有改。"), [&] {
        store().editListed(
            *m_dataModule.orderList(),
            [tickedOnly](const DataSet &row) {
                // Example: 10 listed rows, 3 ticked. MarkTickedPrinted writes sfdy on at most
                // those 3 and MarkAllPrinted on up to 10; rows that already hold the value are
                // skipped by the store.
                return !tickedOnly || row.boolean(QStringLiteral("sfxz"));
            },
            values);
    });
    Prompter::instance().notice(noticeTitle, updated);
}

void OrderCommands::markCurrent(const QString &question, const QVariantMap &values)
{
    // Checked before asking, so an empty or closed list raises no question at all.
    if (!listHasRows())
        return;
    if (!ask(question))
        return;
    explainFailure(QStringLiteral("没有标注：当前订单没有改。"),
                   [&] { store().editCurrent(*m_dataModule.orderList(), values); });
    Prompter::instance().notice(noticeTitle, updated);
}

void OrderCommands::markRefunding()
{
    // Each status mark sets its own flag field to 是 and ddzt to the status text, on the current
    // row only.
    markCurrent(QStringLiteral("您确定要把当前的标记为退款中吗？"),
                {{QStringLiteral("sfthth"), QStringLiteral("是")},
                 {QStringLiteral("ddzt"), QStringLiteral("退款中的订单")}});
}

void OrderCommands::markExchanging()
{
    markCurrent(QStringLiteral("您确定要把当前的标记为换货中吗？"),
                {{QStringLiteral("sfhf"), QStringLiteral("是")},
                 {QStringLiteral("ddzt"), QStringLiteral("换货中的订单")}});
}

void OrderCommands::markClosed()
{
    markCurrent(QStringLiteral("您确定要把当前的标记为交易关闭吗？"),
                {{QStringLiteral("sfgb"), QStringLiteral("是")},
                 {QStringLiteral("ddzt"), QStringLiteral("交易关闭")}});
}

void OrderCommands::markCurrentUnshipped()
{
    if (!listHasRows())
        return;
    DataSet &orders = *m_dataModule.orderList();
    // An hbxh of 0 marks an ungrouped order; unship then falls back to this row's iid.
    const qint64 mergeNumber = orders.integer(QStringLiteral("hbxh"));
    if (!ask(QStringLiteral("您确定要把已发货的订单状态标注为未发货吗？以便可以再次打印，"
                            "当前订单智能序号为:") +
             QString::number(mergeNumber)))
        return;
    // With a nonzero merge number the whole group is unshipped, not just the current row, and
    // found counts the rows updated; a group of three orders gives 3.
    const int found = store().unship(mergeNumber, orders.integer(QStringLiteral("iid")));
    // The update went around the list, so the list is reopened to show the new sffh and put back
    // on its first row.
    orders.reopen();
    orders.first();
    // An order deleted meanwhile (by another program, say) changes nothing: no success then.
    Prompter::instance().notice(noticeTitle,
                                found > 0 ? QStringLiteral("修改成功！")
                                          : QStringLiteral("没有修改：当前订单已不在数据库里，"
                                                           "列表已重新读取。"));
}

void OrderCommands::deleteCurrentOrder()
{
    if (!listHasRows())
        return;
    if (!ask(QStringLiteral("您确定要删除当前的记录吗？")))
        return;
    // Deletes through the list itself, so no refresh follows, unlike the store deletes below.
    explainFailure(QStringLiteral("当前记录没有删除。"),
                   [&] { m_dataModule.orderList()->deleteCurrent(); });
}

void OrderCommands::deleteTickedOrders()
{
    if (!listHasRows())
        return;
    if (!ask(QStringLiteral("您确定要删除选择了的记录吗？")))
        return;
    explainFailure(notDeleted, [&] { store().deleteTicked(*m_dataModule.orderList()); });
    // The store deletes only in the database; refresh reloads the list so the deleted rows leave
    // the grids.
    refresh();
}

void OrderCommands::deleteWeekOldOrders()
{
    if (!ask(QStringLiteral("您确定要删除一周前的记录吗？")))
        return;
    explainFailure(notDeleted,
                   [&] { store().deleteCapturedOnOrBefore(Clock::today().addDays(-7)); });
    refresh();
}

void OrderCommands::deleteAllOrders()
{
    if (!ask(QStringLiteral("您确定要清空所有订单记录吗？")))
        return;
    explainFailure(notDeleted, [&] { store().deleteAll(); });
    refresh();
}

void OrderCommands::deleteTodaysOrders()
{
    if (!ask(QStringLiteral("您确定要删除今天采集的记录吗？")))
        return;
    explainFailure(notDeleted, [&] { store().deleteCapturedOn(Clock::today()); });
    refresh();
}

void OrderCommands::deleteTodaysClosedOrders()
{
    if (!ask(QStringLiteral("您确定要删除今天采集到的交易关闭记录吗？")))
        return;
    explainFailure(notDeleted, [&] { store().deleteClosedCapturedOn(Clock::today()); });
    refresh();
}

void OrderCommands::deleteClosedOrders()
{
    if (!ask(QStringLiteral("您确定要删除所有交易关闭的记录吗？")))
        return;
    explainFailure(notDeleted, [&] { store().deleteAllClosed(); });
    refresh();
}

void OrderCommands::mergeBuyerOrders()
{
    if (!listHasRows())
        return;
    DataSet &orders = *m_dataModule.orderList();
    // The current row supplies the buyer and the receiver details that every matching row
    // receives.
    const QString buyer = orders.text(QStringLiteral("tbyhm"));
    const QString address = orders.text(QStringLiteral("sfrdz"));
    const QString phone = orders.text(QStringLiteral("dhhm"));
    const QString mobile = orders.text(QStringLiteral("sjh"));
    const QString name = orders.text(QStringLiteral("sfrxm"));
    const qint64 mergeNumber = orders.integer(QStringLiteral("hbxh"));
    const QString crlf = QStringLiteral("\r\n");
    if (!ask(QStringLiteral("您确定要把当前买家：") + buyer +
             QStringLiteral("全部收货信息改为如下吗？") + crlf + QStringLiteral("收货人地址：") +
             address + crlf + QStringLiteral("电话：") + phone + crlf + QStringLiteral("手机：") +
             mobile + crlf + QStringLiteral("姓名：") + name + crlf + QStringLiteral("智能序号：") +
             QString::number(mergeNumber)))
        return;
    // Exactly the buyer's listed rows: case and blanks count.
    store().editListed(
        orders,
        [buyer](const DataSet &row) {
            // Only rows in the list are compared, so the buyer's orders outside the current list
            // keep their details.
            return row.text(QStringLiteral("tbyhm")).compare(buyer, Qt::CaseSensitive) == 0;
        },
        {{QStringLiteral("sfrdz"), address},
         {QStringLiteral("dhhm"), phone},
         {QStringLiteral("sjh"), mobile},
         {QStringLiteral("sfrxm"), name},
         {QStringLiteral("hbxh"), mergeNumber}});
    // No explainFailure here: if the write throws, the handler leaves before this notice.
    Prompter::instance().notice(noticeTitle, QStringLiteral("更新成功！"));
}

void OrderCommands::editReceiver()
{
    if (!listHasRows())
        return;
    const DataSet &orders = *m_dataModule.orderList();
    ListFilterTexts filter;
    // The dialog gets the boxes' raw texts, unparsed, unlike listRange.
    filter.dateFrom = m_page.dateFromBox()->text();
    filter.dateTo = m_page.dateToBox()->text();
    filter.buyer = m_page.shopFilterBox()->text();
    filter.product = m_page.productFilterBox()->text();
    // Modal and on the stack: exec blocks until the dialog closes, and the dialog is destroyed
    // when the handler returns.
    ReceiverAddressDialog editor(m_dataModule.database(), filter, &m_window);
    editor.setCouriers(store().distinctCouriers());
    // The current row's receiver fields, copied by name into the dialog's starting values.
    GroupReceiver r;
    r.iid = orders.integer(QStringLiteral("iid"));
    r.hbxh = orders.integer(QStringLiteral("hbxh"));
    r.sfrxm = orders.text(QStringLiteral("sfrxm"));
    r.dhhm = orders.text(QStringLiteral("dhhm"));
    r.sjh = orders.text(QStringLiteral("sjh"));
    r.sfsf = orders.text(QStringLiteral("sfsf"));
    r.sfsq = orders.text(QStringLiteral("sfsq"));
    r.sfdq = orders.text(QStringLiteral("sfdq"));
    r.sfrdz = orders.text(QStringLiteral("sfrdz"));
    r.kdmc = orders.text(QStringLiteral("kdmc"));
    r.bz = orders.text(QStringLiteral("bz"));
    r.mfbz = orders.text(QStringLiteral("mfbz"));
    editor.showReceiver(r);
    editor.exec();
}

void OrderCommands::showHalfPrintedGroups()
{
    if (!listHasRows())
        return;
    // listRange can throw here, before the store runs, and the list is then left untouched.
    const ListRange range = listRange();
    const QList<qint64> groups = store().halfPrintedGroups(range);
    // Replaces the list's statement with one limited to these groups; the list stays limited until
    // its next statement.
    OrderCommandStore::openHalfPrintedList(*m_dataModule.orderList(), range, groups);
}

void OrderCommands::repairAddresses()
{
    if (!listHasRows())
        return;
    const ListRange range = listRange();
    const QList<OrderCommandStore::GroupAddress> addresses = store().refillGroupAddresses(range);
    for (const OrderCommandStore::GroupAddress &a : addresses) {
        // A group with at most one bz N row needs no choice. applyGroupAddress marks all the
        // group's rows Y, so after a yes the group's later addresses count 0 and are skipped;
        // after a no the next one is offered. Example: group 12 with addresses A then B: A is
        // asked, and a yes applies A and skips B.
        if (store().unresolvedAddresses(a.mergeNumber) <= 1)
            continue;
        if (!ask(QStringLiteral("存在同名不同地址的订单记录，您确定要把收货店名为：") + a.buyer +
                 QStringLiteral("的收货地址改为：") + a.address + QStringLiteral("吗？")))
            continue;
        store().applyGroupAddress(a);
    }
    // Reloads the list once, after all groups are handled.
    refresh();
}
