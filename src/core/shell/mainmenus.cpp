#include "mainmenus.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "formmain.h"
#include "handlerguard.h"
#include "paths.h"
#include "printmenuitems.h"
#include "prompter.h"
#include "settingspage.h"
#include "shell.h"

namespace {

const QString title = QStringLiteral("nvprint");

// The toolbar buttons that pop up a menu, and their menus.
struct PopupButton {
    const char *name;
    const char *caption;
    const char *menu;
};

QWidget *pageNamed(QTabWidget *pages, const QString &name)
{
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->widget(i)->objectName() == name)
            return pages->widget(i);
    }
    return nullptr;
}

} // namespace

MainMenus::MainMenus(TFormmain &frame) : QObject(&frame), m_frame(frame)
{
    setObjectName(QStringLiteral("MainMenus"));
    buildPopupMenus();
    setDefaultActions();
}

void MainMenus::setDefaultActions()
{
    const auto runs = [this](const char *name) {
        const QString target = QString::fromLatin1(name);
        return [this, target] {
            runAction(target);
        };
    };

    setAction(QStringLiteral("s_ctsz"), [this] { s_ctszClick(); });
    setAction(QStringLiteral("s_ftyd"), runs("TFormdddy"));
    setAction(QStringLiteral("s_ydcx"), runs("TFormtbdy"));
    setAction(QStringLiteral("s_cprk"), runs("TFormfhtj"));
    setAction(QStringLiteral("s_cpck"), runs("TFormxstjcx"));
    setAction(QStringLiteral("IE1"), runs("TFormIESZ"));
    setAction(QStringLiteral("N9"), [this] { N9Click(); });
    setAction(QStringLiteral("N19"), [this] { N19Click(); });
    setAction(QStringLiteral("N41"), [this] { N19Click(); });
    setAction(QStringLiteral("ifmessageboxhandlembiconquestionormbyesnoidyesthen1"),
              [this] { m_frame.close(); });

    setAction(QStringLiteral("ToolButton2"), [this] { m_frame.BitBtn12Click(); });
    setAction(QStringLiteral("spSkinButton18"), runs("TFormxstjcx"));
    setAction(QStringLiteral("spSkinButton27"), [this] { spSkinButton27Click(); });
    setAction(QStringLiteral("spSkinButton30"), runs("TFormfhtj"));

    // An edit item of the batch waybill menu presses the same courier's item of the single menu.
    for (const WaybillMenuRow &row : PrintMenuItems::waybills()) {
        const QString single = row.edit.name;
        setAction(row.batchEdit.name, [this, single] { runAction(single); });
    }
}

void MainMenus::setAction(const QString &name, std::function<void()> action)
{
    m_actions.insert(name, std::move(action));
}

bool MainMenus::hasAction(const QString &name) const
{
    return static_cast<bool>(m_actions.value(name));
}

void MainMenus::runAction(const QString &name)
{
    // A copy: the action may replace itself while it runs.
    const std::function<void()> action = m_actions.value(name);
    if (action)
        action();
}

QAction *MainMenus::addItem(QMenu *menu, const QString &name, const QString &caption, bool hidden)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    action->setVisible(!hidden);
    connect(action, &QAction::triggered, this,
            [this, name] { guarded([this, name] { runAction(name); }); });
    return action;
}

QAction *MainMenus::addItem(QMenu *menu, const char *name, const char *caption)
{
    return addItem(menu, QString::fromLatin1(name), QString::fromUtf8(caption), false);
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
    auto *bar = new QMenuBar(&m_frame);
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu *basics = bar->addMenu(QStringLiteral("基础数据管理"));
    addItem(basics, "s_ctsz", "参数设置");
    addItem(basics, "s_sfxmsz", "发货人信息设置");

    QMenu *transfer = bar->addMenu(QStringLiteral("订单数据导入导出"));
    addItem(transfer, "s_ftyd", "淘宝订单导入");
    addItem(transfer, "s_ydcx", "拍拍订单导入");
    addItem(transfer, "Excel2", "订单导出到Excel");

    QMenu *editing = bar->addMenu(QStringLiteral("订单编辑功能"));
    addItem(editing, "s_ktgl", "新增订单");
    addItem(editing, "s_qtcy", "修改收件人地址电话信息");
    addItem(editing, "s_hbct", "同时有已打印,未打印的列表");
    addItem(editing, "s_hct", "删除今天采集的所有订单");
    QMenu *deletes = addSubmenu(editing, "s_qdbj", "批量删除记录");
    addItem(deletes, "N37", "删除一周前订单(按采集日期)");
    addItem(deletes, "N50", "清空所有订单");
    addItem(editing, "s_qkbj", "输入任意内容查找");
    addItem(editing, "N2", "订单高级筛选");

    QMenu *templates = bar->addMenu(QStringLiteral("快递单据模板导入"));
    addItem(templates, "s_fylx", "导入快递模板");
    addItem(templates, "s_blxk", "导入单据模板");

    QMenu *statistics = bar->addMenu(QStringLiteral("统计管理"));
    addItem(statistics, "s_cprk", "发货统计");
    addItem(statistics, "s_cpck", "销售统计");

    QMenu *upkeep = bar->addMenu(QStringLiteral("系统维护"));
    addItem(upkeep, "s_czygl", "数据备份压缩");
    addItem(upkeep, "s_csh", "系统初始化");
    addItem(upkeep, "IE1", "IE右键菜单设置/删除");

    QMenu *upgrade = bar->addMenu(QStringLiteral("系统升级"));
    addItem(upgrade, "N9", "软件操作帮助");
    addItem(upgrade, "N4", "淘宝店铺/在线帮助");
    addItem(upgrade, "N19", "智能升级");
    addItem(upgrade, "N41", "下载升级包");
    addItem(upgrade, "ifmessageboxhandlembiconquestionormbyesnoidyesthen1", "退出");
    return bar;
}

void MainMenus::buildPopupMenus()
{
    const auto popup = [this](const char *name) {
        auto *menu = new QMenu(&m_frame);
        menu->setObjectName(QString::fromLatin1(name));
        m_popups.insert(menu->objectName(), menu);
        return menu;
    };
    const auto addAll = [this](QMenu *menu, const QList<PrintMenuItem> &items) {
        for (const PrintMenuItem &item : items)
            addItem(menu, item.name, item.caption, item.hidden);
    };

    QMenu *single = popup("ViewMenu1");
    QMenu *singlePrint = addSubmenu(single, "N15", "报表预览");
    QMenu *singleEdit = addSubmenu(single, "N16", "报表自定义");
    QMenu *batch = popup("spSkinPopupMenu2");
    QMenu *batchPrint = addSubmenu(batch, "MenuItem4", "报表预览");
    QMenu *batchEdit = addSubmenu(batch, "N14", "报表自定义");
    for (const WaybillMenuRow &row : PrintMenuItems::waybills()) {
        addItem(singlePrint, row.print.name, row.print.caption, false);
        addItem(singleEdit, row.edit.name, row.edit.caption, false);
        addItem(batchPrint, row.batch.name, row.batch.caption, false);
        addItem(batchEdit, row.batchEdit.name, row.batchEdit.caption, false);
    }

    addAll(popup("spSkinPopupMenu1"), PrintMenuItems::notes());
    addAll(popup("spSkinPopupMenu3"), PrintMenuItems::batchNotes());
    QMenu *shipping = popup("spSkinPopupMenu4");
    addAll(shipping, PrintMenuItems::shipping());
    if (QAction *current = shipping->findChild<QAction *>(QStringLiteral("N68")))
        current->setIcon(m_frame.style()->standardIcon(QStyle::SP_MediaPlay));
}

QAction *MainMenus::buildToolbar(QToolBar *toolbar)
{
    const auto button = [toolbar](const char *name, const char *caption) {
        auto *tool = new QToolButton(toolbar);
        tool->setObjectName(QString::fromLatin1(name));
        tool->setText(QString::fromUtf8(caption));
        tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
        toolbar->addWidget(tool);
        return tool;
    };
    const auto commandButton = [this, &button](const char *name, const char *caption) {
        wire(button(name, caption));
    };
    const auto popupButton = [this, &button](const char *name, const char *caption,
                                             const char *menu) {
        QToolButton *tool = button(name, caption);
        const QString menuName = QString::fromLatin1(menu);
        connect(tool, &QToolButton::clicked, this, [this, menuName] { popUp(menuName); });
    };

    commandButton("ToolButton2", "刷新数据");
    commandButton("ToolButton1", "卖家店铺");
    popupButton("FileToolButton10", "打印快递", "ViewMenu1");
    popupButton("spSkinMenuButton1", "自动发货", "spSkinPopupMenu4");
    popupButton("spSkinMenuButton2", "打印单据", "spSkinPopupMenu1");
    popupButton("spSkinMenuButton3", "批量打印快递", "spSkinPopupMenu2");
    popupButton("spSkinMenuButton4", "批量打印单据", "spSkinPopupMenu3");
    commandButton("spSkinButton17", "淘宝登录");
    commandButton("spSkinButton18", "销售统计");
    // The order list's mode button goes here, in front of the next button.
    const qsizetype modeButtonSlot = toolbar->actions().size();
    commandButton("spSkinButton27", "综合查询");
    commandButton("spSkinButton30", "发货统计");
    return toolbar->actions().at(modeButtonSlot);
}

void MainMenus::wire(QAbstractButton *button)
{
    const QString name = button->objectName();
    connect(button, &QAbstractButton::clicked, this,
            [this, name] { guarded([this, name] { runAction(name); }); });
}

QMenu *MainMenus::popupMenu(const QString &name) const
{
    return m_popups.value(name);
}

void MainMenus::popUp(const QString &name)
{
    if (QMenu *menu = popupMenu(name))
        menu->popup(QCursor::pos());
}

void MainMenus::s_ctszClick()
{
    QTabWidget *pages = m_frame.PageControl1();
    if (QWidget *page = pageNamed(pages, QStringLiteral("tabs5")))
        pages->setCurrentWidget(page);
    // The page shows what is stored, so that a save stores nothing the user did not see.
    m_frame.settingsPage()->showSettings();
}

QString MainMenus::manualFileName()
{
    return Paths::programFile(
        QStringLiteral("Norvane淘宝网店快递发货单自动发货系统操作说明书.mht"));
}

void MainMenus::N9Click()
{
    // Nothing is said when the manual is missing.
    ShellOpen(manualFileName());
}

void MainMenus::N19Click()
{
    // Nothing is downloaded or run: the program updates only through its installer.
    Prompter::instance().notice(title, QStringLiteral("您已经是最新版了！"));
}

void MainMenus::spSkinButton27Click()
{
    QTabWidget *pages = m_frame.PageControl1();
    if (QWidget *page = pageNamed(pages, QStringLiteral("tabs1")))
        pages->setCurrentWidget(page);
    runAction(QStringLiteral("TFormzhcx"));
}
