#pragma once

#include <functional>

#include <QMainWindow>

#include "commands.h"

class DataGrid;
struct LeftFileCheck;
struct NavigatorTrees;
class LogPage;
class MainMenus;
class OrderListPanel;
class OrderListState;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;
class QToolBar;
class QToolBox;
class QTreeWidget;
class SettingsPage;
class OrderStatusWindow;
class ProgramSettings;
class OrderDataModule;
class UserTabWidget;

// The main window: a frame that holds the navigator, the main pages, the toolbar and the
// status bar, and wires them. Each subsystem owns the code of its own pages.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Steps that other parts of the program provide; each does nothing until it is set.
    struct Hooks {
        std::function<void()> refreshCaptureInstall; // first showing; errors are ignored
        // The browser version, e.g. "8"; not a number, or an error, means 8.0.
        std::function<QString()> readBrowserVersion;
        std::function<void()> showBackupWindow; // modal backup window at close
        // Shows the merge-group line editor modally: a new item of the group, or the
        // current item of the item grid.
        std::function<void(bool addMode)> openLineEditor;
    };

    // The pages of PageControl1.
    enum class Page {
        OrderList,   // "全部订单信息", tabs1
        SingleOrder, // "单个订单详细信息", tabs2
        Capture,     // "订单自动采集", tabs3
        Log,         // "采集所有订单日志提示", tabs4
        Settings,    // "软件常用参数设置", tabs5
    };

    MainWindow(OrderDataModule &dataModule, ProgramSettings &settings, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Opens the order database of the program folder and the first order list. When the
    // database cannot be used, tells which file and why and returns false: the program must
    // end. A file left by a run that did not end is checked first, under a wait window
    // (leftFileCheckText) with 停止, while the program answers; a stopped check ends the start.
    bool openDatabaseAndList();
    // What the wait window says under its caption while that check runs.
    static QString leftFileCheckText();
    // Rebuilds the navigator trees and fills the shop and courier boxes from the database.
    void loadNavigatorLists();

    Hooks &hooks() { return m_hooks; }
    // The commands of the menus and toolbar buttons (see MainMenus): a subsystem sets what its
    // commands do; runCommand presses one by program, passing errors and silent aborts on.
    QAction *command(Command command) const;
    void setCommand(Command command, std::function<void()> handler);
    std::function<void()> replaceCommand(Command command, std::function<void()> handler);
    bool hasCommand(Command command) const;
    void runCommand(Command command);
    void setOrderStatusWindow(OrderStatusWindow *orderStatusWindow)
    {
        m_orderStatusWindow = orderStatusWindow;
    }

    // The common order-list query: rebuilds orderList from the page's controls. Throws on
    // failure (a date box without a date), leaving the list closed.
    void refreshOrders();
    // Numbers the new merge groups and rebuilds the navigator trees. Throws DatabaseError.
    void AssignMergeNumbers();
    // Shows the order-status list, or brings it to the front.
    void MyAdd();
    // A later start of the program asked this one to come to the front.
    void restoreWindow();

    // The one-shot tick three seconds after the first showing.
    void rereadListAfterStart();

    // The order list's page host ("tabs1") and the panel that the order-list module puts
    // in it; the frame puts the panel's mode button on its toolbar.
    QWidget *orderListHost() const { return m_orderListHost; }
    void setOrderListPanel(OrderListPanel *panel);
    OrderListPanel *orderListPanel() const { return m_orderList; }
    // A command that reads the order list's current row or emptiness runs through here: once
    // they hold without a read of the list (OrderListPanel::whenRowsKnown).
    void runOnListRows(std::function<void()> command);
    SettingsPage *settingsPage() const { return m_settingsPage; }
    LogPage *logPage() const { return m_logPage; }
    MainMenus *mainMenus() const { return m_mainMenus; }
    UserTabWidget *pages() const { return m_pages; }
    QWidget *page(Page page) const;
    // Makes a page active from code: no page's entry work runs.
    void showPage(Page page);
    // The user made a page active: emits its signal below. The order-list module's page
    // switch calls it once the list tabs were entered; it does the list page's work itself.
    void announcePageEntered(Page page);
    // The navigator trees TreeView1..4: couriers, provinces, print state, selling shops.
    QTreeWidget *navigatorTree(int index) const { return m_trees[index]; }
    QComboBox *sellingShopBox() const { return m_sellingShopBox; }
    // The start page of the capture page, which the capture lays out.
    QComboBox *startPageBox() const { return m_startPageBox; }
    OrderDataModule &dataModule() const { return m_dataModule; }
    ProgramSettings &settings() const { return m_settings; }
    QTimer *watchdogTimer() const { return m_watchdogTimer; }
    QTimer *startupReadTimer() const { return m_startupReadTimer; }
    bool firstShowingDone() const { return m_shown; }
    // The first showing's steps ran; only then does the close offer a backup.
    bool offersBackupAtClose() const { return m_offersBackupAtClose; }
    // The order list's current order and view.
    OrderListState &orderListState() const { return *m_orderListState; }
    // Shows the current order number as decimal text; never read by the program.
    QLineEdit *orderIdBox() const { return m_orderIdBox; }

Q_SIGNALS:
    // The user made a page of PageControl1 active (once the list tabs were entered).
    void singleOrderPageEntered();
    void capturePageEntered();
    void logPageEntered();
    void settingsPageEntered();
    // Every tick of the watchdog timer.
    void watchdogTick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildNavigator();
    void buildPages();
    void prepareOnFirstShow();
    void refreshCaptureInstall(); // the first showing's step 3, best effort
    void runLeftFileCheck(const LeftFileCheck &check);
    void upgradeIndexesBeside();
    void offerBackupBeforeClose();
    void fillTrees();
    void fillTreesWhenOpen();
    void showTrees(const NavigatorTrees &trees);
    void fillCombos();
    void storeSenderByOrderShop(bool on); // "自动选店铺": stored at once

    OrderDataModule &m_dataModule;
    ProgramSettings &m_settings;
    Hooks m_hooks;
    OrderStatusWindow *m_orderStatusWindow = nullptr;
    bool m_shown = false;
    bool m_offersBackupAtClose = false;

    QToolBar *m_toolbar = nullptr;
    QComboBox *m_sellingShopBox = nullptr;
    QCheckBox *m_senderByOrderShopBox = nullptr;
    QToolBox *m_navigator = nullptr;
    QTreeWidget *m_trees[4] = {};
    UserTabWidget *m_pages = nullptr;
    QWidget *m_pageWidgets[5] = {};
    QWidget *m_orderListHost = nullptr;
    OrderListPanel *m_orderList = nullptr;
    QAction *m_modeButtonSlot = nullptr;
    SettingsPage *m_settingsPage = nullptr;
    LogPage *m_logPage = nullptr;
    MainMenus *m_mainMenus = nullptr;
    QComboBox *m_startPageBox = nullptr;
    QLabel *m_datePanel = nullptr;
    OrderListState *m_orderListState = nullptr;
    QLineEdit *m_orderIdBox = nullptr;
    QTimer *m_watchdogTimer = nullptr;
    QTimer *m_startupReadTimer = nullptr;
};
