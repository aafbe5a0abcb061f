#include "mainmenus.h"

#include <stdexcept>
#include <utility>

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPoint>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "handlerguard.h"
#include "mainwindow.h"
#include "paths.h"
#include "printmenuitems.h"
#include "programtitles.h"
#include "prompter.h"
#include "settingspage.h"
#include "shell.h"

namespace {

const QString title = ProgramTitle::mainProgram();

// The visible toolbar button of an action that holds the focus: a press on it may have come
// from the keyboard.
const QAbstractButton *focusedButton(const QAction *action)
{
    for (QObject *object : action->associatedObjects()) {
        const auto *button = qobject_cast<const QAbstractButton *>(object);
        if (button && button->isVisible() && button->hasFocus())
            return button;
    }
    return nullptr;
}

// Opens a toolbar button's pop-up menu: at the mouse pointer for a click, under the button when
// the button was pressed from the keyboard (it holds the focus, the pointer is elsewhere), where
// the seller's eyes are. A button that holds the focus was reached from the keyboard (a click
// gives a toolbar button no focus): its menu opens with the first item highlighted, so that
// Return picks it and Down moves on from it.
void popUp(QMenu *menu, const QAction *action)
{
    const QPoint pointer = QCursor::pos();
    const QAbstractButton *button = focusedButton(action);
    if (!button) {
        menu->popup(pointer);
        return;
    }
    menu->popup(button->rect().contains(button->mapFromGlobal(pointer))
                    ? pointer
                    : button->mapToGlobal(QPoint(0, button->height())));
    // QMenu::setActiveAction() would open a submenu along with its item; a Down key highlights
    // the first item that can be picked and opens nothing.
    if (menu->isVisible() && !menu->activeAction()) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &down);
    }
}

} // namespace

MainMenus::MainMenus(MainWindow &frame) : QObject(&frame), m_frame(frame)
{
    setObjectName(QStringLiteral("MainMenus"));
    for (int i = 0; i < commandCount; ++i) {
        const auto command = Command(i);
        auto *action = new QAction(commandCaption(command), this);
        action->setObjectName(commandName(command));
        action->setVisible(!commandHidden(command));
        // A menu item that does nothing would fail silently: it waits for its owner.
        action->setEnabled(false);
        connectGuarded(action, &QAction::triggered, this, [this, command] { runCommand(command); });
        m_actions[std::size_t(i)] = action;
    }
    buildPopupMenus();
    setDefaultCommands();
}

void MainMenus::runsCommand(Command command, Command target)
{
    setCommand(command, [this, target] { runCommand(target); });
}

void MainMenus::setDefaultCommands()
{
    using enum Command;
    setCommand(ShowSettings, [this] { showSettings(); });
    runsCommand(ImportTaobaoOrdersFromMenuBar, OpenTaobaoImport);
    runsCommand(ImportPaipaiOrdersFromMenuBar, OpenPaipaiImport);
    runsCommand(ShippingStatisticsFromMenuBar, OpenShippingStatistics);
    runsCommand(SalesStatisticsFromMenuBar, OpenSalesStatistics);
    runsCommand(BrowserMenuSettingsFromMenuBar, OpenBrowserMenuSettings);
    setCommand(ShowManual, [this] { showManual(); });
    setCommand(CheckForUpdate, [this] { checkForUpdate(); });
    setCommand(DownloadUpdate, [this] { checkForUpdate(); });
    setCommand(Exit, [this] { m_frame.close(); });

    setCommand(RefreshOrders, [this] { m_frame.refreshOrders(); });
    const auto popsUp = [this](Command command, QMenu *menu) {
        setCommand(command, [this, command, menu] { popUp(menu, action(command)); });
    };
    popsUp(PopUpWaybillMenu, m_waybillMenu);
    popsUp(PopUpShippingMenu, m_shippingMenu);
    popsUp(PopUpNoteMenu, m_noteMenu);
    popsUp(PopUpBatchWaybillMenu, m_batchWaybillMenu);
    popsUp(PopUpBatchNoteMenu, m_batchNoteMenu);
    runsCommand(SalesStatisticsFromToolbar, OpenSalesStatistics);
    setCommand(CombinedQueryFromToolbar, [this] { openCombinedQuery(); });
    runsCommand(ShippingStatisticsFromToolbar, OpenShippingStatistics);

    // An edit item of the batch waybill menu presses the same courier's item of the single menu.
    for (const WaybillMenuRow &row : PrintMenuItems::waybills())
        runsCommand(row.batchEdit, row.edit);
}

void MainMenus::setCommand(Command command, std::function<void()> handler)
{
    if (!handler)
        throw std::logic_error("command " + commandName(command).toStdString() +
                               " was given an empty handler");
    if (hasCommand(command))
        throw std::logic_error("command " + commandName(command).toStdString() +
                               " has a handler already: each command has one owner");
    m_handlers[std::size_t(command)] = std::move(handler);
    action(command)->setEnabled(true);
}

std::function<void()> MainMenus::replaceCommand(Command command, std::function<void()> handler)
{
    if (!handler)
        throw std::logic_error("command " + commandName(command).toStdString() +
                               " was given an empty handler");
    if (!hasCommand(command))
        throw std::logic_error("command " + commandName(command).toStdString() +
                               " has no handler to replace");
    return std::exchange(m_handlers[std::size_t(command)], std::move(handler));
}

void MainMenus::runCommand(Command command)
{
    // A copy: the handler may replace itself while it runs.
    const std::function<void()> handler = m_handlers[std::size_t(command)];
    if (handler)
        handler();
}

void MainMenus::addItem(QMenu *menu, Command command)
{
    menu->addAction(action(command));
}

QMenu *MainMenus::addSubmenu(QMenu *menu, const char *name, const char *caption)
{
    QMenu *submenu = menu->addMenu(QString::fromUtf8(caption));
    submenu->setObjectName(QString::fromLatin1(name));
    submenu->menuAction()->setObjectName(QString::fromLatin1(name));
    return submenu;
}

QMenuBar *MainMenus::buildMenuBar()
{
    using enum Command;
    auto *bar = new QMenuBar(&m_frame);
    bar->setObjectName(QStringLiteral("MainMenu1"));
    const auto addItems = [this](QMenu *menu, std::initializer_list<Command> commands) {
        for (Command command : commands)
            addItem(menu, command);
    };

    addItems(bar->addMenu(QStringLiteral("基础数据管理")), {ShowSettings, EditSenders});
    addItems(
        bar->addMenu(QStringLiteral("订单数据导入导出")),
        {ImportTaobaoOrdersFromMenuBar, ImportPaipaiOrdersFromMenuBar, ExportToExcelFromMenuBar});

    QMenu *editing = bar->addMenu(QStringLiteral("订单编辑功能"));
    addItems(editing, {AddOrder, EditReceiverFromMenuBar, ShowHalfPrintedGroupsFromMenuBar,
                       DeleteTodaysOrdersFromMenuBar});
    addItems(addSubmenu(editing, "s_qdbj", "批量删除记录"),
             {DeleteWeekOldOrdersFromMenuBar, DeleteAllOrdersFromMenuBar});
    addItems(editing, {FindInListFromMenuBar, FilterOrders});

    addItems(bar->addMenu(QStringLiteral("快递单据模板导入")),
             {ImportWaybillTemplate, ImportNoteTemplate});
    addItems(bar->addMenu(QStringLiteral("统计管理")),
             {ShippingStatisticsFromMenuBar, SalesStatisticsFromMenuBar});
    addItems(bar->addMenu(QStringLiteral("系统维护")),
             {BackUpDatabase, InitialiseSystem, BrowserMenuSettingsFromMenuBar});
    addItems(bar->addMenu(QStringLiteral("系统升级")),
             {ShowManual, OpenOnlineHelp, CheckForUpdate, DownloadUpdate, Exit});
    return bar;
}

QMenu *MainMenus::addPopup(const char *name)
{
    auto *menu = new QMenu(&m_frame);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

void MainMenus::buildPopupMenus()
{
    const auto addAll = [this](QMenu *menu, const QList<Command> &commands) {
        for (Command command : commands)
            addItem(menu, command);
    };

    m_waybillMenu = addPopup("ViewMenu1");
    QMenu *singlePrint = addSubmenu(m_waybillMenu, "N15", "报表预览");
    QMenu *singleEdit = addSubmenu(m_waybillMenu, "N16", "报表自定义");
    m_batchWaybillMenu = addPopup("spSkinPopupMenu2");
    QMenu *batchPrint = addSubmenu(m_batchWaybillMenu, "MenuItem4", "报表预览");
    QMenu *batchEdit = addSubmenu(m_batchWaybillMenu, "N14", "报表自定义");
    for (const WaybillMenuRow &row : PrintMenuItems::waybills()) {
        addItem(singlePrint, row.print);
        addItem(singleEdit, row.edit);
        addItem(batchPrint, row.batch);
        addItem(batchEdit, row.batchEdit);
    }

    m_noteMenu = addPopup("spSkinPopupMenu1");
    addAll(m_noteMenu, PrintMenuItems::notes());
    m_batchNoteMenu = addPopup("spSkinPopupMenu3");
    addAll(m_batchNoteMenu, PrintMenuItems::batchNotes());
    m_shippingMenu = addPopup("spSkinPopupMenu4");
    addAll(m_shippingMenu, PrintMenuItems::shipping());
    action(Command::ShipCurrentOrder)->setIcon(m_frame.style()->standardIcon(QStyle::SP_MediaPlay));
}

QAction *MainMenus::buildToolbar(QToolBar *toolbar)
{
    using enum Command;
    const auto addButton = [this, toolbar](Command command) {
        auto *tool = new QToolButton(toolbar);
        tool->setObjectName(commandName(command));
        tool->setDefaultAction(action(command));
        tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
        toolbar->addWidget(tool);
    };

    for (Command command :
         {RefreshOrders, ShowShopsFromToolbar, PopUpWaybillMenu, PopUpShippingMenu, PopUpNoteMenu,
          PopUpBatchWaybillMenu, PopUpBatchNoteMenu, TaobaoLogin, SalesStatisticsFromToolbar})
        addButton(command);
    // The order list's mode button goes here, in front of the next button.
    const qsizetype modeButtonSlot = toolbar->actions().size();
    addButton(CombinedQueryFromToolbar);
    addButton(ShippingStatisticsFromToolbar);
    return toolbar->actions().at(modeButtonSlot);
}

void MainMenus::bind(QAbstractButton *button, Command command)
{
    QAction *target = action(command);
    button->setObjectName(commandName(command));
    button->setEnabled(target->isEnabled());
    connect(button, &QAbstractButton::clicked, target, [target] { target->trigger(); });
    connect(target, &QAction::enabledChanged, button, &QAbstractButton::setEnabled);
}

void MainMenus::showSettings()
{
    m_frame.showPage(MainWindow::Page::Settings);
    // The page shows what is stored, so that a save stores nothing the user did not see.
    m_frame.settingsPage()->showSettings();
}

QString MainMenus::manualFileName()
{
    return Paths::programFile(
        QStringLiteral("Norvane淘宝网店快递发货单自动发货系统操作说明书.mht"));
}

void MainMenus::showManual()
{
    // Nothing is said when the manual is missing; when it is there and nothing opens it, the
    // click would otherwise seem lost.
    const QString manual = manualFileName();
    if (ShellOpen(manual) == 1)
        Prompter::instance().notice(
            title, QStringLiteral("没有程序能打开帮助文件：\n%1\n\n这台电脑上没有设定打开 .mht "
                                  "文件的程序，请用网页浏览器打开它。")
                       .arg(QDir::toNativeSeparators(manual)));
}

void MainMenus::checkForUpdate()
{
    // Nothing is downloaded or run: the program updates only through its installer.
    Prompter::instance().notice(title, QStringLiteral("您已经是最新版了！"));
}

void MainMenus::openCombinedQuery()
{
    m_frame.showPage(MainWindow::Page::OrderList);
    runCommand(Command::OpenCombinedQuery);
}
