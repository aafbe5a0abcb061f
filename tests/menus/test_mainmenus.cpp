/*
 * Builds the main window through MainWindowFixture for each test and checks its menu bar, toolbar,
 * pop-up menus and the commands behind them. It also checks the settings page and immediate
 * settings writes, template import and the modal windows opened from menus. walk() and entries()
 * turn menus and expected items into comparable "path|objectName|caption" lines. closingModal()
 * catches and closes the first modal window an action opens. init and cleanup give each test
 * function a new fixture with the same settings text and date. Most tests press items by object
 * name through find() and press(). Commands are replaced with fakeCommand, so a test sees which
 * command ran without running it.
 */
#include <functional>
#include <stdexcept>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "backupwindow.h"
#include "dataset.h"
#include "handlerguard.h"
#include "inifile.h"
#include "mainmenus.h"
#include "mainwindow.h"
#include "mainwindowfixture.h"
#include "messageboxprompter.h"
#include "orderdatamodule.h"
#include "orderrows.h"
#include "programsettings.h"
#include "scriptedprompter.h"
#include "testfolders.h"
#include "testwaits.h"
#include "usertabwidget.h"

// Command is used as a QTest data column in keysPickFromAToolbarPopup and itemsRunTheirCommands,
// which needs it registered.
Q_DECLARE_METATYPE(Command)

namespace {

// This is the date the fixture passes in as today. refreshAndExit inserts one row on it and one
// 800 days earlier to test the refresh range.
const QDate today(2013, 5, 28);

// "menu path|object name|caption", with " (hidden)" after items that are never shown.
void walk(const QMenu *menu, const QString &path, QStringList &out)
{
    // Separators are skipped, and a submenu adds "/" plus its title to the path and recurses. So
    // each line names a leaf item with every menu above it.
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (action->menu()) {
            walk(action->menu(), path + QLatin1Char('/') + action->text(), out);
            continue;
        }
        out << path + QLatin1Char('|') + action->objectName() + QLatin1Char('|') + action->text() +
                   (action->isVisible() ? QString() : QStringLiteral(" (hidden)"));
    }
}

// Builds the same line format as walk() for expected items. No "(hidden)" is added, so an entry
// built here must be visible to match.
QStringList entries(const QString &path, const QList<QPair<const char *, const char *>> &items)
{
    QStringList out;
    for (const auto &[name, caption] : items)
        out << path + QLatin1Char('|') + QString::fromLatin1(name) + QLatin1Char('|') +
                   QString::fromUtf8(caption);
    return out;
}

// The nineteen courier templates: single print, batch print, single edit, batch edit.
struct Courier {
    // Index 0 to 3 picks the kind of item; popupMenus_data relies on this fixed order when it
    // assigns names and captions to menus.
    const char *names[4];
    const char *captions[4];
};
const Courier couriers[] = {
    {{"N20", "N17", "N13", "N57"},
     {"申通快递单打印", "申通批量打印", "申通快递单编辑", "申通编辑"}},
    {{"N21", "N18", "N45", "N58"},
     {"顺丰快递单打印", "顺丰批量打印", "顺丰快递单编辑", "顺丰编辑"}},
    {{"N22", "N23", "N46", "N59"},
     {"一统快递单打印", "一统快递单批量打印", "一统快递单编辑", "一统快递单编辑"}},
    {{"N26", "N27", "N47", "N60"},
     {"天天快递打印", "天天快递批量打印", "天天快递编辑", "天天快递编辑"}},
    {{"N28", "N29", "N48", "N61"},
     {"邮政包裹快递打印", "邮政包裹快递批量打印", "邮政包裹快递编辑", "邮政包裹快递编辑"}},
    {{"N30", "N31", "N49", "N62"},
     {"韵达快递打印", "韵达快递批量打印", "韵达快递编辑", "韵达快递编辑"}},
    {{"UPS1", "UPS2", "UPS3", "UPS4"},
     {"UPS快递打印", "UPS快递批量打印", "UPS快递编辑", "UPS快递编辑"}},
    {{"N32", "N33", "N52", "N63"},
     {"申通淘宝版快递打印", "申通淘宝版快递批量打印", "申通淘宝版快递编辑", "申通淘宝版快递编辑"}},
    {{"N091", "N092", "N093", "N094"},
     {"汇通09快递打印", "汇通09快递批量打印", "汇通09快递编辑", "汇通09快递编辑"}},
    {{"N10031", "N10032", "N10033", "N10034"},
     {"圆通快递1003打印", "圆通快递1003批量打印", "圆通快递1003编辑", "圆通快递1003编辑"}},
    {{"N34", "N35", "N53", "N64"},
     {"顺丰代收货款打印", "顺丰代收货款批量打印", "顺丰代收货款编辑", "顺丰代收货款编辑"}},
    {{"N101", "N36", "N106", "N109"},
     {"韵达10快递打印", "韵达10快递批量打印", "韵达10快递编辑", "韵达10快递编辑"}},
    {{"N102", "N103", "N107", "N1010"},
     {"圆通物流10快递打印", "圆通物流10快递批量打印", "圆通物流10快递编辑", "圆通物流10快递编辑"}},
    {{"N38", "N39", "N54", "N65"},
     {"中通快递打印", "中通快递批量打印", "中通快递编辑", "中通快递编辑"}},
    {{"N40", "N42", "N55", "N66"},
     {"宅急送快递打印", "宅急送快递批量打印", "宅急送快递编辑", "宅急送快递编辑"}},
    {{"N43", "N44", "N56", "N67"},
     {"宅急送代收货款快递打印", "宅急送代收货款快递批量打印", "宅急送代收货款快递编辑",
      "宅急送代收货款快递编辑"}},
    {{"N104", "N105", "N108", "N1011"},
     {"天天10快递打印", "天天10快递批量打印", "天天10快递编辑", "天天10快递编辑"}},
    {{"EMS1", "EMS2", "EMS3", "EMS4"},
     {"EMS快递打印", "EMS快递批量打印", "EMS快递编辑", "EMS快递编辑"}},
    {{"CCES1", "CCES2", "CCES3", "CCES4"},
     {"CCES快递打印", "CCES快递批量打印", "CCES快递编辑", "CCES快递编辑"}},
};

// Returns an empty string when the file cannot be opened, so a missing template reads the same as
// an empty one.
QString readBack(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Creates or truncates the file; the QVERIFY only ends this helper, not the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestMainMenus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void mainMenu();
    void toolbar();
    void popupMenus_data();
    void popupMenus();
    void popupButtonShowsItsMenu();
    void popupFromTheKeyboardOpensUnderItsButton_data();
    void popupFromTheKeyboardOpensUnderItsButton();
    void keysPickFromAToolbarPopup_data();
    void keysPickFromAToolbarPopup();
    void itemsRunTheirCommands_data();
    void itemsRunTheirCommands();
    void commandsAreActions();
    void commandsByProgram();
    void commandsHaveOneOwner();
    void refreshAndExit();
    void settingsItemShowsStoredValues();
    void immediateWrites();
    void upgradeAndManual_data();
    void upgradeAndManual();
    void manualNothingOpens();
    void templateImport_data();
    void templateImport();
    void modalOpeners_data();
    void modalOpeners();
    void backupWindowKnowsWhetherTheProgramGoesOn();
    void senderListRefillsShops_data();
    void senderListRefillsShops();

private:
    void makeWindow(bool show = true);
    // Makes the window active and moves the focus onto a toolbar button with Tab from the
    // button before it, as the seller does; the pointer rests away from the toolbar.
    void tabTo(QToolButton *toolButton);
    QObject *find(const QString &name) const;
    void press(const QString &name) const;
    QString settingsPath() const { return m_fixture->settingsPath(); }
    // Runs open(); the first modal window that shows is inspected and closed. Returns its class.
    QString closingModal(const std::function<void()> &open,
                         const std::function<void(QWidget *)> &inspect = {});

    // The fixture is created in init and deleted in cleanup, so no window, database or settings
    // file is carried from one test function to the next.
    MainWindowFixture *m_fixture = nullptr;
};

void TestMainMenus::init()
{
    // The settings text sets cbdpxz=0 and the default courier and shop. immediateWrites relies on
    // cbdpxz=0, and senderListRefillsShops relies on the shop 我的店铺.
    m_fixture =
        new MainWindowFixture(today, "[judge]\ncbdpxz=0\nstr_dcwl=申通09\nstr_dcdp=我的店铺\n");
    m_fixture->openDatabase();
}

void TestMainMenus::cleanup()
{
    delete m_fixture;
    m_fixture = nullptr;
}

// Pass false for tests that only call commands or prompts and need no exposed or active window.
void TestMainMenus::makeWindow(bool show)
{
    QVERIFY(m_fixture->makeWindow());
    if (show) {
        m_fixture->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_fixture->window()));
    }
}

void TestMainMenus::tabTo(QToolButton *toolButton)
{
    MainWindow *window = m_fixture->window();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto *toolbar = qobject_cast<QToolBar *>(toolButton->parentWidget());
    QVERIFY(toolbar);

    // The pointer rests at the screen's top left, away from the toolbar's buttons.
    const QPoint pointer = window->screen()->geometry().topLeft() + QPoint(2, 2);
    // The pointer is moved off the toolbar first, so a menu placed under the button cannot be
    // mistaken for one placed at the pointer.
    QCursor::setPos(pointer);
    QVERIFY(!toolButton->rect().contains(toolButton->mapFromGlobal(pointer)));

    // The loop ends with before set to the last visible widget that takes Tab focus ahead of the
    // button in toolbar order. If the button is the first such widget, before stays null and the
    // QVERIFY fails.
    QWidget *before = nullptr;
    for (QAction *action : toolbar->actions()) {
        QWidget *widget = toolbar->widgetForAction(action);
        if (widget == toolButton)
            break;
        if (widget && widget->isVisible() && widget->focusPolicy() & Qt::TabFocus)
            before = widget;
    }
    QVERIFY(before);
    before->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), before, TestWaits::eventMs);
    // Pressing Tab from the previous widget follows the real focus chain. If the button cannot
    // take Tab focus, the focus check below fails.
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), toolButton);
}

// A name that is not found stops the whole test run with qFatal rather than failing one check,
// since every later step would use a null object.
QObject *TestMainMenus::find(const QString &name) const
{
    QObject *found = m_fixture->window()->findChild<QObject *>(name);
    if (!found)
        qFatal("no item %s", qPrintable(name));
    return found;
}

void TestMainMenus::press(const QString &name) const
{
    QObject *target = find(name);
    // Actions are triggered and buttons clicked; anything else named here is treated as a broken
    // test and stops the run.
    if (auto *action = qobject_cast<QAction *>(target))
        action->trigger();
    else if (auto *button = qobject_cast<QAbstractButton *>(target))
        button->click();
    else
        qFatal("%s cannot be pressed", qPrintable(name));
}

QString TestMainMenus::closingModal(const std::function<void()> &open,
                                    const std::function<void(QWidget *)> &inspect)
{
    QString seen;
    // open() is expected to block in the modal window's own event loop. The 10 ms timer then runs
    // inside that loop and can find the window.
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // The timer stops before the window is inspected and closed. That way only the first modal
        // window counts, and a window opened afterwards is left alone.
        poll.stop();
        seen = QString::fromLatin1(modal->metaObject()->className());
        if (inspect)
            inspect(modal);
        modal->close();
    });
    poll.start();
    open();
    // If open() returned without any modal window, seen stays empty and the timer must not keep
    // firing after this function returns.
    poll.stop();
    return seen;
}

void TestMainMenus::mainMenu()
{
    makeWindow();
    // The bar is looked up by its object name and must also be the window's own menuBar(), not
    // merely some child bar.
    auto *bar = m_fixture->window()->findChild<QMenuBar *>(QStringLiteral("MainMenu1"));
    QVERIFY(bar);
    QCOMPARE(m_fixture->window()->menuBar(), bar);
    QStringList shown;
    for (const QAction *menu : bar->actions())
        walk(menu->menu(), menu->text(), shown);

    QStringList expected;
    // 订单编辑功能 appears twice in the expected list because walk() lists its 批量删除记录 submenu items at
    // the point where the submenu sits, between the menu's other items.
    expected << entries(QStringLiteral("基础数据管理"),
                        {{"s_ctsz", "参数设置"}, {"s_sfxmsz", "发货人信息设置"}})
             << entries(QStringLiteral("订单数据导入导出"), {{"s_ftyd", "淘宝订单导入"},
                                                             {"s_ydcx", "拍拍订单导入"},
                                                             {"Excel2", "订单导出到Excel"}})
             << entries(QStringLiteral("订单编辑功能"), {{"s_ktgl", "新增订单"},
                                                         {"s_qtcy", "修改收件人地址电话信息"},
                                                         {"s_hbct", "同时有已打印,未打印的列表"},
                                                         {"s_hct", "删除今天采集的所有订单"}})
             << entries(QStringLiteral("订单编辑功能/批量删除记录"),
                        {{"N37", "删除一周前订单(按采集日期)"}, {"N50", "清空所有订单"}})
             << entries(QStringLiteral("订单编辑功能"),
                        {{"s_qkbj", "输入任意内容查找"}, {"N2", "订单高级筛选"}})
             << entries(QStringLiteral("快递单据模板导入"),
                        {{"s_fylx", "导入快递模板"}, {"s_blxk", "导入单据模板"}})
             << entries(QStringLiteral("统计管理"),
                        {{"s_cprk", "发货统计"}, {"s_cpck", "销售统计"}})
             << entries(QStringLiteral("系统维护"), {{"s_czygl", "数据备份压缩"},
                                                     {"s_csh", "系统初始化"},
                                                     {"IE1", "IE右键菜单设置/删除"}})
             << entries(QStringLiteral("系统升级"),
                        {{"N9", "软件操作帮助"},
                         {"N4", "淘宝店铺/在线帮助"},
                         {"N19", "智能升级"},
                         {"N41", "下载升级包"},
                         {"ifmessageboxhandlembiconquestionormbyesnoidyesthen1", "退出"}});
    // The comparison is on one flat ordered list, so items added, removed, renamed, reordered or
    // hidden all make it fail.
    QCOMPARE(shown, expected);
    QVERIFY(bar->isVisible());
}

void TestMainMenus::toolbar()
{
    makeWindow();
    auto *toolbar = m_fixture->window()->findChild<QToolBar *>(QStringLiteral("Gongjutool"));
    QVERIFY(toolbar && toolbar->isVisible());
    QStringList shown;
    for (QAction *action : toolbar->actions()) {
        // Only toolbar widgets that are buttons are listed, so separators and other widgets on the
        // toolbar do not show in the expected list.
        if (auto *button = qobject_cast<QAbstractButton *>(toolbar->widgetForAction(action)))
            shown << button->objectName() + QLatin1Char('|') + button->text();
    }
    const QStringList expected = {
        QStringLiteral("ToolButton2|刷新数据"),
        QStringLiteral("ToolButton1|卖家店铺"),
        QStringLiteral("FileToolButton10|打印快递"),
        QStringLiteral("spSkinMenuButton1|自动发货"),
        QStringLiteral("spSkinMenuButton2|打印单据"),
        QStringLiteral("spSkinMenuButton3|批量打印快递"),
        QStringLiteral("spSkinMenuButton4|批量打印单据"),
        QStringLiteral("spSkinButton17|淘宝登录"),
        QStringLiteral("spSkinButton18|销售统计"),
        QStringLiteral("bitbtnms|合并模式"),
        QStringLiteral("spSkinButton27|综合查询"),
        QStringLiteral("spSkinButton30|发货统计"),
    };
    QCOMPARE(shown, expected);
    // Each expected button must also be visible on its own, since the toolbar being visible does
    // not prove it.
    for (const QString &entry : expected) {
        auto *button = m_fixture->window()->findChild<QAbstractButton *>(
            entry.section(QLatin1Char('|'), 0, 0));
        QVERIFY(button->isVisible());
    }

    // Beside the shop box.
    auto *shopRecord =
        m_fixture->window()->findChild<QPushButton *>(QStringLiteral("spSkinButton23"));
    QVERIFY(shopRecord && shopRecord->isVisible());
    QCOMPARE(shopRecord->text(), QStringLiteral("卖家店铺信息"));
    QCOMPARE(m_fixture->window()->findChild<QCheckBox *>(QStringLiteral("cbdpxz"))->text(),
             QStringLiteral("自动选店铺"));
}

void TestMainMenus::popupMenus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("expected");

    QStringList single;
    QStringList batch;
    for (int part = 0; part < 4; ++part) {
        // Parts 0 and 2 go to the single menu and parts 1 and 3 to the batch menu. Parts 0 and 1
        // go under 报表预览 and parts 2 and 3 under 报表自定义. For example, part 3 puts names[3] such as
        // N57 into the batch menu's 报表自定义 submenu.
        QStringList &into = part % 2 == 0 ? single : batch;
        const QString path = part < 2 ? QStringLiteral("报表预览") : QStringLiteral("报表自定义");
        for (const Courier &courier : couriers) {
            into << path + QLatin1Char('|') + QString::fromLatin1(courier.names[part]) +
                        QLatin1Char('|') + QString::fromUtf8(courier.captions[part]);
        }
    }
    QTest::newRow("打印快递") << "ViewMenu1" << single;
    QTest::newRow("批量打印快递") << "spSkinPopupMenu2" << batch;
    QTest::newRow("打印单据") << "spSkinPopupMenu1"
                              << QStringList{QStringLiteral("|A41|套餐A4多订单打印"),
                                             QStringLiteral("|MenuItem2|A4多单据有颜色尺码打印"),
                                             QStringLiteral("|MenuItem3|A4简明多单据打印"),
                                             QStringLiteral("|N5|即打即停总备注单据打印"),
                                             QStringLiteral("|N7|即打即停明细备注单据打印"),
                                             QStringLiteral("|N11|三等分高发货单打印"),
                                             QStringLiteral("|N119|颜色尺码打印"),
                                             QStringLiteral("|MenuItem1|标准单据打印 (hidden)")};
    QTest::newRow("批量打印单据") << "spSkinPopupMenu3"
                                  << QStringList{
                                         QStringLiteral("|A42|套餐A4多订单批量打印"),
                                         QStringLiteral("|MenuItem8|A4多单据有颜色尺码批量打印"),
                                         QStringLiteral("|MenuItem9|A4简明多单据批量打印"),
                                         QStringLiteral("|N6|即打即停总备注单据批量打印"),
                                         QStringLiteral("|N8|即打即停明细备注单据批量打印"),
                                         QStringLiteral("|N12|三等分高发货单批量打印"),
                                         QStringLiteral("|N120|颜色尺码批量打印"),
                                         QStringLiteral("|MenuItem7|标准单据批量打印 (hidden)")};
    QTest::newRow("自动发货") << "spSkinPopupMenu4"
                              << QStringList{
                                     QStringLiteral("|N68|当前订单发货"),
                                     QStringLiteral("|N69|当前选中订单发货"),
                                     QStringLiteral("|N70|已发货状态,钩选中的发货 (hidden)"),
                                     QStringLiteral("|N71|全部订单发货")};
}

void TestMainMenus::popupMenus()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, expected);
    makeWindow();
    auto *popup = m_fixture->window()->findChild<QMenu *>(menu);
    QVERIFY(popup);
    QStringList shown;
    // With an empty start path, a submenu item comes out as "/title|…" and a top-level item as
    // "|…". The loop below removes the leading slash, so the expected lists can start with the
    // submenu title.
    walk(popup, QString(), shown);
    for (QString &entry : shown) {
        if (entry.startsWith(QLatin1Char('/')))
            entry.remove(0, 1);
    }
    QCOMPARE(shown, expected);
}

void TestMainMenus::popupButtonShowsItsMenu()
{
    makeWindow();
    auto *menu = m_fixture->window()->findChild<QMenu *>(QStringLiteral("spSkinPopupMenu4"));
    // The menu must be closed before the press, so the visibility seen afterwards comes from the
    // press.
    QVERIFY(!menu->isVisible());
    press(QStringLiteral("spSkinMenuButton1"));
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), TestWaits::eventMs);
    menu->close();
    auto *waybills = m_fixture->window()->findChild<QMenu *>(QStringLiteral("ViewMenu1"));
    press(QStringLiteral("FileToolButton10"));
    QTRY_VERIFY_WITH_TIMEOUT(waybills->isVisible(), TestWaits::eventMs);
    waybills->close();
}

void TestMainMenus::popupFromTheKeyboardOpensUnderItsButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("menu");
    QTest::newRow("打印快递") << "FileToolButton10"
                              << "ViewMenu1";
    QTest::newRow("自动发货") << "spSkinMenuButton1"
                              << "spSkinPopupMenu4";
    QTest::newRow("打印单据") << "spSkinMenuButton2"
                              << "spSkinPopupMenu1";
    QTest::newRow("批量打印快递") << "spSkinMenuButton3"
                                  << "spSkinPopupMenu2";
    QTest::newRow("批量打印单据") << "spSkinMenuButton4"
                                  << "spSkinPopupMenu3";
}

// A pop-up button reached with Tab and pressed with Space opens its menu under the button, not
// where the mouse pointer happens to rest; a click opens it at the pointer.
void TestMainMenus::popupFromTheKeyboardOpensUnderItsButton()
{
    QFETCH(QString, button);
    QFETCH(QString, menu);
    makeWindow();
    MainWindow *window = m_fixture->window();
    auto *toolButton = window->findChild<QToolButton *>(button);
    auto *popup = window->findChild<QMenu *>(menu);
    QVERIFY(toolButton && popup);
    // This is the same resting point tabTo() uses; the keyboard-opened menu must not cover it.
    const QPoint pointer = window->screen()->geometry().topLeft() + QPoint(2, 2);
    tabTo(toolButton);
    // tabTo() reports its failures through QVERIFY, which only leaves tabTo; this check stops the
    // test before it sends keys to the wrong widget.
    if (QTest::currentTestFailed())
        return;
    QTest::keyClick(toolButton, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), TestWaits::eventMs);
    // The menu's top edge must equal the button's bottom edge in screen coordinates. Its left edge
    // must not lie past the button's right edge.
    const QPoint under = toolButton->mapToGlobal(QPoint(0, toolButton->height()));
    QCOMPARE(popup->geometry().top(), under.y());
    QVERIFY(popup->geometry().left() <=
            toolButton->mapToGlobal(QPoint(0, 0)).x() + toolButton->width());
    QVERIFY(!popup->geometry().contains(pointer));
    popup->close();
    QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), TestWaits::eventMs);

    // A click: the menu opens where the pointer is.
    window->setFocus();
    const QPoint over = toolButton->mapToGlobal(toolButton->rect().center());
    QCursor::setPos(over);
    QTest::mouseClick(toolButton, Qt::LeftButton, {}, toolButton->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), TestWaits::eventMs);
    // When clicked, the menu's top-left corner must sit exactly at the pointer position set just
    // above.
    QCOMPARE(popup->geometry().topLeft(), over);
    popup->close();
}

void TestMainMenus::keysPickFromAToolbarPopup_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<int>>("keys"); // after the Space that opens the menu
    QTest::addColumn<Command>("command");

    // Keys are stored as int because the QList<int> column cannot hold Qt::Key directly. They are
    // cast back when sent.
    const int down = Qt::Key_Down;
    const int up = Qt::Key_Up;
    const int enter = Qt::Key_Return;
    QTest::newRow("自动发货, Return")
        << "spSkinMenuButton1" << QList<int>{enter} << Command::ShipCurrentOrder;
    QTest::newRow("自动发货, Down Up Return")
        << "spSkinMenuButton1" << QList<int>{down, up, enter} << Command::ShipCurrentOrder;
    QTest::newRow("打印单据, Down Return")
        << "spSkinMenuButton2" << QList<int>{down, enter} << Command::PrintColoursNote;
    QTest::newRow("批量打印单据, Return")
        << "spSkinMenuButton4" << QList<int>{enter} << Command::BatchPrintSetMealNotes;
    // The first item opens a submenu, whose first item Return then picks.
    QTest::newRow("打印快递, Return Return")
        << "FileToolButton10" << QList<int>{enter, enter} << Command::PrintShentongWaybill;
}

// Space on a pop-up button opens its menu with the first item highlighted: Return picks it, the
// arrows move from it. Each key goes where the keyboard goes, to the menu on top.
void TestMainMenus::keysPickFromAToolbarPopup()
{
    QFETCH(QString, button);
    QFETCH(QList<int>, keys);
    QFETCH(Command, command);
    makeWindow();
    auto *toolButton = m_fixture->window()->findChild<QToolButton *>(button);
    QVERIFY(toolButton);
    QList<Command> ran;
    // The fake handler only records the run, so a key that picks the wrong item leaves ran holding
    // some other command or nothing.
    m_fixture->fakeCommand(command, [&] { ran << command; });
    tabTo(toolButton);
    if (QTest::currentTestFailed())
        return;

    // Space must open the menu as the active popup with its first item already highlighted. The
    // keys in the data column start from that item.
    QTest::keyClick(toolButton, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget(), TestWaits::eventMs);
    for (int key : keys) {
        // Each key goes to whichever popup is on top at that moment, so a submenu opened by Return
        // receives the next key.
        QWidget *popup = QApplication::activePopupWidget();
        QVERIFY2(popup, "the menu closed before the last key");
        QTest::keyClick(popup, Qt::Key(key));
    }
    // Exactly one run of exactly the expected command is required. The menu must then close, and
    // no prompt may have been shown.
    QCOMPARE(ran, QList<Command>{command});
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), TestWaits::eventMs);
    QVERIFY(m_fixture->prompter()->shown.isEmpty());
}

void TestMainMenus::itemsRunTheirCommands_data()
{
    QTest::addColumn<QString>("pressed"); // a menu item or a button
    QTest::addColumn<Command>("command"); // the command that runs

    // Windows built elsewhere, named after their classes.
    QTest::newRow("淘宝订单导入") << "s_ftyd" << Command::OpenTaobaoImport;
    QTest::newRow("拍拍订单导入") << "s_ydcx" << Command::OpenPaipaiImport;
    QTest::newRow("发货统计, menu") << "s_cprk" << Command::OpenShippingStatistics;
    QTest::newRow("发货统计, toolbar") << "spSkinButton30" << Command::OpenShippingStatistics;
    QTest::newRow("销售统计, menu") << "s_cpck" << Command::OpenSalesStatistics;
    QTest::newRow("销售统计, toolbar") << "spSkinButton18" << Command::OpenSalesStatistics;
    QTest::newRow("综合查询") << "spSkinButton27" << Command::OpenCombinedQuery;
    QTest::newRow("IE右键菜单设置/删除") << "IE1" << Command::OpenBrowserMenuSettings;
    // Commands of other code, named after their items.
    QTest::newRow("订单导出到Excel") << "Excel2" << Command::ExportToExcelFromMenuBar;
    QTest::newRow("删除一周前订单") << "N37" << Command::DeleteWeekOldOrdersFromMenuBar;
    QTest::newRow("淘宝登录") << "spSkinButton17" << Command::TaobaoLogin;
    QTest::newRow("申通快递单打印") << "N20" << Command::PrintShentongWaybill;
    QTest::newRow("hidden standard note") << "MenuItem7" << Command::BatchPrintStandardNotes;
    QTest::newRow("全部订单发货") << "N71" << Command::ShipAllOrders;
    // The batch menu's edit items press the single menu's.
    QTest::newRow("申通编辑") << "N57" << Command::EditShentongWaybill;
    QTest::newRow("CCES快递编辑, batch") << "CCES4" << Command::EditCcesWaybill;
    QTest::newRow("邮政包裹快递编辑, batch") << "N61" << Command::EditPostalParcelWaybill;
}

void TestMainMenus::itemsRunTheirCommands()
{
    QFETCH(QString, pressed);
    QFETCH(Command, command);
    makeWindow();
    QList<Command> ran;
    QString pageAtRun;
    // The handler also records the page that is current when it runs, so the 综合查询 case can check
    // that the order list page was shown first.
    m_fixture->fakeCommand(command, [&] {
        ran << command;
        pageAtRun = m_fixture->window()->pages()->currentWidget()->objectName();
    });
    // Index 4 puts another page in front, so showing the order list page before the command runs
    // is a real change.
    m_fixture->window()->pages()->setCurrentIndex(4);

    press(pressed);
    QCOMPARE(ran, QList<Command>{command});
    QVERIFY(m_fixture->prompter()->shown.isEmpty());
    // The combined query works on the order list: its page comes first.
    if (pressed == QStringLiteral("spSkinButton27"))
        QCOMPARE(pageAtRun, QStringLiteral("tabs1"));
}

void TestMainMenus::commandsAreActions()
{
    makeWindow();
    MainWindow *window = m_fixture->window();
    // One action per command, named after its component, offered by its menu item and button.
    QSet<QString> names;
    // Every command index must have an action whose object name and caption come from commandName
    // and commandCaption.
    for (int i = 0; i < commandCount; ++i) {
        QAction *action = window->command(Command(i));
        QVERIFY(action);
        QCOMPARE(action->objectName(), commandName(Command(i)));
        QCOMPARE(action->text(), commandCaption(Command(i)));
        names << action->objectName();
    }
    // Duplicate object names would collapse in the set, so this proves every command's name is
    // distinct.
    QCOMPARE(names.size(), commandCount);
    auto *bar = window->findChild<QMenuBar *>(QStringLiteral("MainMenu1"));
    // Index 2 of the menu bar is 订单编辑功能 in the order mainMenu checks. Its menu must hold the very
    // action of AddOrder, not a copy.
    QVERIFY(bar->actions().at(2)->menu()->actions().contains(window->command(Command::AddOrder)));
    auto *refresh = window->findChild<QToolButton *>(QStringLiteral("ToolButton2"));
    QCOMPARE(refresh->defaultAction(), window->command(Command::RefreshOrders));

    // The enabled state lives on the action: its menu item and buttons follow it.
    int shown = 0;
    m_fixture->fakeCommand(Command::ShowShops, [&shown] { ++shown; });
    auto *shopRecord = window->findChild<QPushButton *>(QStringLiteral("spSkinButton23"));
    // Disabling the actions alone must disable their buttons. The following click must then not
    // reach the handler, so shown stays 0 until the action is enabled again.
    window->command(Command::ShowShops)->setEnabled(false);
    window->command(Command::RefreshOrders)->setEnabled(false);
    QVERIFY(!shopRecord->isEnabled());
    QVERIFY(!refresh->isEnabled());
    shopRecord->click();
    QCOMPARE(shown, 0);
    window->command(Command::ShowShops)->setEnabled(true);
    QVERIFY(shopRecord->isEnabled());
    shopRecord->click();
    QCOMPARE(shown, 1);

    // A shortcut set on the action works from the window.
    window->command(Command::AddOrder)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9));
    int added = 0;
    m_fixture->fakeCommand(Command::AddOrder, [&added] { ++added; });
    window->activateWindow();
    // Some platforms cannot activate windows, and a shortcut in an inactive window would not fire,
    // so the check is skipped rather than failed.
    if (!QTest::qWaitForWindowActive(window))
        QSKIP("the window cannot be made active on this platform");
    QTest::keyClick(window, Qt::Key_F9, Qt::ControlModifier);
    QCOMPARE(added, 1);
}

void TestMainMenus::commandsByProgram()
{
    makeWindow(false);
    // An item whose owner is not installed (here the shipping runs) is disabled, and its
    // toolbar button with it; pressed anyway, it does nothing.
    MainWindow *window = m_fixture->window();
    // No handler was set for ShipCurrentOrder here. Its action and the spSkinButton17 button must
    // start out disabled, and pressing N68 or running it directly must show nothing.
    QVERIFY(!window->hasCommand(Command::ShipCurrentOrder));
    QVERIFY(!window->command(Command::ShipCurrentOrder)->isEnabled());
    QVERIFY(!window->findChild<QToolButton *>(QStringLiteral("spSkinButton17"))->isEnabled());
    press(QStringLiteral("N68"));
    window->runCommand(Command::ShipCurrentOrder);
    QVERIFY(m_fixture->prompter()->shown.isEmpty());

    // From a menu, a silent abort ends quietly and an error is reported; pressed by program,
    // both pass on to the caller.
    m_fixture->fakeCommand(Command::PrintShentongWaybill, [] { throw SilentAbort(); });
    // A SilentAbort from a menu press must show no prompt. runCommand, called from code, must let
    // the same exception through to the caller.
    press(QStringLiteral("N20"));
    QVERIFY(m_fixture->prompter()->shown.isEmpty());
    QVERIFY_THROWS_EXCEPTION(SilentAbort, window->runCommand(Command::PrintShentongWaybill));
    m_fixture->fakeCommand(Command::PrintShunfengWaybill,
                           [] { throw std::runtime_error("no printer"); });
    // Any other exception pressed from a menu must produce exactly one failure prompt. runCommand
    // again passes it on instead.
    press(QStringLiteral("N21"));
    QCOMPARE(m_fixture->prompter()->texts(ScriptedPrompter::Shown::Failure).size(), 1);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, window->runCommand(Command::PrintShunfengWaybill));
    // The batch edit item passes the single item's abort on as well.
    m_fixture->fakeCommand(Command::EditShentongWaybill, [] { throw SilentAbort(); });
    QVERIFY_THROWS_EXCEPTION(SilentAbort,
                             window->runCommand(Command::EditShentongWaybillFromBatchMenu));
    // A handler may replace itself while it runs.
    int runs = 0;
    // The first run adds 1 and installs a handler adding 10; the second run uses the new handler,
    // so runs becomes 11.
    m_fixture->fakeCommand(Command::PrintYitongWaybill, [window, &runs] {
        ++runs;
        window->replaceCommand(Command::PrintYitongWaybill, [&runs] { runs += 10; });
    });
    window->runCommand(Command::PrintYitongWaybill);
    window->runCommand(Command::PrintYitongWaybill);
    QCOMPARE(runs, 11);
}

void TestMainMenus::commandsHaveOneOwner()
{
    makeWindow(false);
    MainWindow *window = m_fixture->window();
    QAction *shipAll = window->command(Command::ShipAllOrders);
    // A command that has no handler yet is disabled; setting its first handler enables it.
    QVERIFY(!shipAll->isEnabled());

    // Its owner's handler enables a command; a second one is refused, naming the command, and
    // the first stays.
    int runs = 0;
    window->setCommand(Command::ShipAllOrders, [&runs] { ++runs; });
    QVERIFY(shipAll->isEnabled());
    // A second setCommand must throw std::logic_error with N71 in its text. The first handler must
    // stay installed, so the press below counts 1.
    try {
        window->setCommand(Command::ShipAllOrders, [] {});
        QFAIL("a second handler was taken");
    } catch (const std::logic_error &error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("N71")), error.what());
    }
    press(QStringLiteral("N71"));
    QCOMPARE(runs, 1);
    // The commands the menus run themselves have their owner too.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, window->setCommand(Command::RefreshOrders, [] {}));
    // No empty handler.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, window->setCommand(Command::ShipCurrentOrder, {}));
    QVERIFY(!window->command(Command::ShipCurrentOrder)->isEnabled());

    // A stand-in replaces a handler there is and gives it back; there must be one.
    QVERIFY_THROWS_EXCEPTION(std::logic_error,
                             window->replaceCommand(Command::ShipCurrentOrder, [] {}));
    // replaceCommand hands back the handler it displaced. After the press, runs is 11 from the new
    // handler, and calling the returned original makes it 12.
    const std::function<void()> replaced =
        window->replaceCommand(Command::ShipAllOrders, [&runs] { runs += 10; });
    press(QStringLiteral("N71"));
    QCOMPARE(runs, 11);
    replaced();
    QCOMPARE(runs, 12);
}

void TestMainMenus::refreshAndExit()
{
    // One order is captured today and one 800 days earlier, so only the refresh's date range tells
    // them apart.
    OrderRows::insertOrder(m_fixture->dataModule()->database(), QStringLiteral("amy"), today, 1);
    OrderRows::insertOrder(m_fixture->dataModule()->database(), QStringLiteral("old"),
                           today.addDays(-800), 2);
    makeWindow();
    // The start-up list holds every row; the refresh applies the date range.
    QCOMPARE(m_fixture->dataModule()->orderList()->rowCount(), 2);
    // ToolButton2 is the refresh button. After it, only today's row remains listed.
    press(QStringLiteral("ToolButton2"));
    QCOMPARE(m_fixture->dataModule()->orderList()->rowCount(), 1);

    // This is the 退出 item from the 系统升级 menu. Pressing it must hide the main window with no answer
    // scripted.
    press(QStringLiteral("ifmessageboxhandlembiconquestionormbyesnoidyesthen1"));
    QVERIFY(!m_fixture->window()->isVisible());
}

void TestMainMenus::settingsItemShowsStoredValues()
{
    makeWindow();
    // The stored values are changed after the window is built. The page must show them when it is
    // entered, not only the values read at start-up.
    m_fixture->settings()->setMarkPrintedAfter(QStringLiteral("打印快递单之后"));
    m_fixture->settings()->setWarnsOfOtherAddress(false);
    m_fixture->settings()->setStableCapture(true);
    QCOMPARE(m_fixture->window()->pages()->currentWidget()->objectName(), QStringLiteral("tabs1"));
    // s_ctsz must switch to the tabs5 page. ComboBox9 shows the mark-printed choice, cbcs1 follows
    // setWarnsOfOtherAddress and cbcs2 follows setStableCapture.
    press(QStringLiteral("s_ctsz"));
    QCOMPARE(m_fixture->window()->pages()->currentWidget()->objectName(), QStringLiteral("tabs5"));
    QCOMPARE(
        m_fixture->window()->findChild<QComboBox *>(QStringLiteral("ComboBox9"))->currentText(),
        QStringLiteral("打印快递单之后"));
    QVERIFY(!m_fixture->window()->findChild<QCheckBox *>(QStringLiteral("cbcs1"))->isChecked());
    QVERIFY(m_fixture->window()->findChild<QCheckBox *>(QStringLiteral("cbcs2"))->isChecked());

    // Entering the page by its tab shows them too.
    m_fixture->settings()->setMarkPrintedAfter(QStringLiteral("打印发货单之后"));
    m_fixture->settings()->setWarnsOfOtherAddress(true);
    m_fixture->window()->showPage(MainWindow::Page::OrderList);
    QTabBar *tabs = m_fixture->window()->pages()->tabBar();
    // Tab 4 is the tabs5 page. Clicking it after returning to the order list must refresh the
    // controls just like the menu item does.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(4).center());
    QCOMPARE(m_fixture->window()->pages()->currentWidget()->objectName(), QStringLiteral("tabs5"));
    QCOMPARE(
        m_fixture->window()->findChild<QComboBox *>(QStringLiteral("ComboBox9"))->currentText(),
        QStringLiteral("打印发货单之后"));
    QVERIFY(m_fixture->window()->findChild<QCheckBox *>(QStringLiteral("cbcs1"))->isChecked());
}

void TestMainMenus::immediateWrites()
{
    makeWindow();
    // The value is read back from the settings file on disk each time, so the checks prove each
    // change was written at once rather than held in memory.
    const auto stored = [this](const char *key) {
        return IniFile(settingsPath()).value(QStringLiteral("judge"), QString::fromLatin1(key));
    };

    auto *shopChoice = m_fixture->window()->findChild<QCheckBox *>(QStringLiteral("cbdpxz"));
    QVERIFY(!shopChoice->isChecked());
    shopChoice->click();
    QCOMPARE(stored("cbdpxz"), QStringLiteral("1"));
    shopChoice->click();
    QCOMPARE(stored("cbdpxz"), QStringLiteral("0"));

    auto *courier = m_fixture->window()->findChild<QComboBox *>(QStringLiteral("ComboBox8"));
    courier->setEditText(QStringLiteral("顺丰速运"));
    QCOMPARE(stored("str_dcwl"), QStringLiteral("顺丰速运"));
    // Clearing the courier text must keep the last non-empty courier, both in ProgramSettings and
    // in the file.
    courier->setEditText(QString());
    QCOMPARE(m_fixture->settings()->defaultCourier(), QStringLiteral("顺丰速运"));
    QCOMPARE(stored("str_dcwl"), QStringLiteral("顺丰速运"));
    QVERIFY(m_fixture->prompter()->shown.isEmpty());
}

void TestMainMenus::upgradeAndManual_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("texts");
    // Both upgrade items must answer with the same single notice. The manual item must show
    // nothing when no manual file is present.
    QTest::newRow("智能升级") << "N19" << QStringList{QStringLiteral("您已经是最新版了！")};
    QTest::newRow("下载升级包") << "N41" << QStringList{QStringLiteral("您已经是最新版了！")};
    // Without the manual beside the program nothing is said.
    QTest::newRow("软件操作帮助") << "N9" << QStringList();
}

void TestMainMenus::upgradeAndManual()
{
    QFETCH(QString, item);
    QFETCH(QStringList, texts);
    makeWindow(false);
    press(item);
    // After any of these items, the program folder must still hold kestrow.ini as its only file.
    QCOMPARE(m_fixture->prompter()->texts(), texts);
    // Nothing was fetched or written beside the program.
    QCOMPARE(QDir(m_fixture->folders()->home()).entryList(QDir::Files),
             (QStringList{QStringLiteral("kestrow.ini")}));
}

// The manual is there but no program opens it: a notice names it, in a real message box.
void TestMainMenus::manualNothingOpens()
{
    makeWindow();
    const QString manual = MainMenus::manualFileName();
    QFile file(manual);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("MIME-Version: 1.0\r\n");
    file.close();
    // No program to open a document with: none can be found on an empty search path.
    const QByteArray path = qgetenv("PATH");
    // PATH and BROWSER are saved before the change, so the scope guard below can restore them even
    // when a check fails.
    const QByteArray browser = qgetenv("BROWSER");
    // PATH is pointed at a fresh empty temporary folder. No program can then be found there to
    // open the file.
    const QTemporaryDir noPrograms;
    qputenv("PATH", QFile::encodeName(noPrograms.path()));
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    MessageBoxPrompter boxes;
    // A real message box prompter replaces the scripted one, so closingModal can catch an actual
    // QMessageBox. The guard puts the fixture's prompter back afterwards.
    Prompter::install(&boxes);
    const auto restore = qScopeGuard([&] {
        Prompter::install(m_fixture->prompter());
        qputenv("PATH", path);
        if (!browser.isEmpty())
            qputenv("BROWSER", browser);
    });
    QString kind;
    QString title;
    QString text;
    // The inspect callback records the box's object name, title and text before closingModal
    // closes it. The box must carry the Information icon.
    QCOMPARE(closingModal([this] { press(QStringLiteral("N9")); },
                          [&](QWidget *modal) {
                              auto *box = qobject_cast<QMessageBox *>(modal);
                              QVERIFY(box);
                              kind = box->objectName();
                              title = box->windowTitle();
                              text = box->text();
                              QCOMPARE(box->icon(), QMessageBox::Information);
                          }),
             QStringLiteral("QMessageBox"));
    // The object name marks the box as a notice box. The text must quote the manual's full path.
    QCOMPARE(kind, QLatin1String(Prompter::noticeBoxName));
    QCOMPARE(title, QStringLiteral("nvprint"));
    QCOMPARE(text, QStringLiteral("没有程序能打开帮助文件：\n%1\n\n这台电脑上没有设定打开 .mht "
                                  "文件的程序，请用网页浏览器打开它。")
                       .arg(manual));
}

void TestMainMenus::templateImport_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("chosen");    // file name in the source folder; empty: cancelled
    QTest::addColumn<QByteArray>("before"); // report/st.rmf before; empty: no such file
    QTest::addColumn<bool>("folderIsFile"); // "report" is a plain file: nothing can be copied
    QTest::addColumn<QString>("message");   // the first line of the notice
    QTest::addColumn<QByteArray>("after");  // report/st.rmf afterwards

    const QByteArray source("[template] st v2");
    // The old content is longer than the new source. An overwrite that left the old bytes past the
    // new end would then fail the exact comparison of the result.
    const QByteArray old("[template] st v1, longer than the new one");
    QTest::newRow("new waybill template")
        << "s_fylx"
        << "st.rmf" << QByteArray() << false << QStringLiteral("快递模板导入成功！") << source;
    QTest::newRow("replaces one of the same name")
        << "s_fylx"
        << "st.rmf" << old << false << QStringLiteral("快递模板导入成功！") << source;
    QTest::newRow("note template")
        << "s_blxk"
        << "st.rmf" << old << false << QStringLiteral("收据模板导入成功！") << source;
    QTest::newRow("name typed without extension")
        << "s_blxk"
        << "st" << old << false << QStringLiteral("收据模板导入成功！") << source;
    QTest::newRow("cancelled") << "s_fylx"
                               << "" << old << false << QString() << old;
    QTest::newRow("missing file") << "s_fylx"
                                  << "gone.rmf" << old << false
                                  << QStringLiteral("快递模板导入失败！") << old;
    QTest::newRow("a folder, not a file")
        << "s_blxk"
        << "folder.rmf" << old << false << QStringLiteral("收据模板导入失败！") << old;
    QTest::newRow("report folder cannot be made")
        << "s_fylx"
        << "st.rmf" << QByteArray() << true << QStringLiteral("快递模板导入失败！") << QByteArray();
}

void TestMainMenus::templateImport()
{
    QFETCH(QString, item);
    QFETCH(QString, chosen);
    QFETCH(QByteArray, before);
    QFETCH(bool, folderIsFile);
    QFETCH(QString, message);
    QFETCH(QByteArray, after);

    // Source files live outside the program folder. folder.rmf is a directory, so choosing it must
    // fail like a missing file does.
    const QString sources = m_fixture->folders()->root() + QStringLiteral("/sources");
    QVERIFY(QDir().mkpath(sources + QStringLiteral("/folder.rmf")));
    writeFile(sources + QStringLiteral("/st.rmf"), "[template] st v2");
    const QString reportFolder = m_fixture->folders()->homeFile(QStringLiteral("report"));
    // A plain file sitting where the report folder should be means the folder cannot be created.
    // The file itself must be left unchanged.
    if (folderIsFile) {
        writeFile(reportFolder, "not a folder");
    } else {
        QVERIFY(QDir().mkpath(reportFolder));
        writeFile(reportFolder + QStringLiteral("/sf.rmf"), "[template] sf");
        if (!before.isEmpty())
            writeFile(reportFolder + QStringLiteral("/st.rmf"), before);
    }

    makeWindow(false);
    // An empty answer stands for cancelling the file dialog. Otherwise the prompter returns the
    // full path of the chosen source name.
    m_fixture->prompter()->answerPath(chosen.isEmpty() ? QString()
                                                       : sources + QLatin1Char('/') + chosen);
    press(item);

    // Every case asks for exactly one file. A notice appears only when message is not empty, no
    // question is ever asked, and only the notice's first line is compared.
    QCOMPARE(m_fixture->prompter()->texts(ScriptedPrompter::Shown::OpenFile).size(), 1);
    const QStringList texts = m_fixture->prompter()->texts(ScriptedPrompter::Shown::Notice);
    QCOMPARE(texts.size(), message.isEmpty() ? 0 : 1);
    QVERIFY(m_fixture->prompter()->texts(ScriptedPrompter::Shown::Question).isEmpty());
    if (!message.isEmpty())
        QCOMPARE(texts.first().section(QLatin1Char('\n'), 0, 0), message);
    if (folderIsFile) {
        QCOMPARE(readBack(reportFolder), QStringLiteral("not a folder"));
        return;
    }
    QCOMPARE(readBack(reportFolder + QStringLiteral("/st.rmf")).toUtf8(), after);
    // The other templates are untouched and nothing is left behind.
    QCOMPARE(readBack(reportFolder + QStringLiteral("/sf.rmf")), QStringLiteral("[template] sf"));
    QStringList expected{QStringLiteral("sf.rmf")};
    if (!after.isEmpty())
        expected << QStringLiteral("st.rmf");
    // Listing hidden files too checks that only sf.rmf, plus st.rmf when expected, remain. No
    // temporary or backup copy may be left behind.
    QCOMPARE(QDir(reportFolder).entryList(QDir::Files | QDir::Hidden), expected);
}

void TestMainMenus::modalOpeners_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("window");
    QTest::newRow("发货人信息设置") << "s_sfxmsz"
                                    << "SenderListWindow";
    QTest::newRow("卖家店铺") << "ToolButton1"
                              << "SenderListWindow";
    QTest::newRow("卖家店铺信息") << "spSkinButton23"
                                  << "SenderListWindow";
    QTest::newRow("数据备份压缩") << "s_czygl"
                                  << "BackupWindow";
    QTest::newRow("系统初始化") << "s_csh"
                                << "InitialisationWindow";
    QTest::newRow("淘宝店铺/在线帮助") << "N4"
                                       << "SupportWindow";
}

void TestMainMenus::modalOpeners()
{
    QFETCH(QString, item);
    QFETCH(QString, window);
    makeWindow();
    QWidget *parent = nullptr;
    // The window class is read from the first modal that appears. Its parent must be the main
    // window.
    const QString opened =
        closingModal([&] { press(item); }, [&](QWidget *modal) { parent = modal->parentWidget(); });
    QCOMPARE(opened, window);
    QCOMPARE(parent, m_fixture->window());
    // Freed when it closed.
    QVERIFY(!m_fixture->window()->findChild<QDialog *>(window));
}

void TestMainMenus::backupWindowKnowsWhetherTheProgramGoesOn()
{
    makeWindow();
    // The helper opens the backup window and reads programGoesOn from it before closingModal
    // closes it.
    const auto goesOn = [this](const std::function<void()> &open) {
        bool result = false;
        closingModal(open, [&result](QWidget *modal) {
            result = qobject_cast<BackupWindow *>(modal)->programGoesOn();
        });
        return result;
    };
    // From the menu the connection comes back after the backup; at close it stays closed.
    QVERIFY(goesOn([this] { press(QStringLiteral("s_czygl")); }));
    // Opened from the menu, programGoesOn must be true. Opened through the hooks'
    // showBackupWindow, it must be false.
    QVERIFY(!goesOn([this] { m_fixture->window()->hooks().showBackupWindow(); }));
}

void TestMainMenus::senderListRefillsShops_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("refilled");
    QTest::newRow("menu") << "s_sfxmsz" << false;
    QTest::newRow("toolbar") << "ToolButton1" << true;
    QTest::newRow("beside the shop box") << "spSkinButton23" << true;
}

void TestMainMenus::senderListRefillsShops()
{
    QFETCH(QString, item);
    QFETCH(bool, refilled);
    makeWindow();
    auto *shops = m_fixture->window()->sellingShopBox();
    QCOMPARE(shops->currentText(), QStringLiteral("我的店铺"));
    // A new shop row is written straight into tb_fhrxxb. Only a refill of the shop box can bring
    // 新店 into it.
    OrderRows::exec(m_fixture->dataModule()->database(),
                    QStringLiteral("insert into tb_fhrxxb (tbyhm, dwmc) values ('新店', '新店')"));
    closingModal([&] { press(item); });
    // The toolbar button and the button beside the shop box refill the box, and the menu item does
    // not. In every case the current shop and the stored shop name stay 我的店铺.
    QCOMPARE(shops->findText(QStringLiteral("新店")) >= 0, refilled);
    QCOMPARE(shops->currentText(), QStringLiteral("我的店铺"));
    QCOMPARE(m_fixture->settings()->shopName(), QStringLiteral("我的店铺"));
}

QTEST_MAIN(TestMainMenus)
#include "test_mainmenus.moc"
