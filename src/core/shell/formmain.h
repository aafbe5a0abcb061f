#pragma once

#include <functional>

#include <QMainWindow>

class DataGrid;
class LogPage;
class MainMenus;
class OrderListPanel;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolBox;
class QTreeWidget;
class SettingsPage;
class TForm2;
class TGlobal;
class Tdbhouse;

// The main window: a frame that holds the navigator, the main pages, the toolbar and the
// status bar, and wires them. Each subsystem owns the code of its own pages.
class TFormmain : public QMainWindow {
    Q_OBJECT
public:
    // Steps that other parts of the program provide; each does nothing until it is set.
    struct Hooks {
        std::function<void()> refreshCaptureInstall; // first showing; errors are ignored
        std::function<QString()> readBrowserVersion; // e.g. "8"; not a number means 8.0
        std::function<void()> watchdogTick;          // every tick of Timer2
        std::function<void()> showBackupWindow;      // modal backup window at close
        // Takes the place of the main program's first showing (the capture program's window).
        std::function<void()> firstShowing;
        // The user made a page of PageControl1 active (the list tabs entered flag is set).
        std::function<void()> enterSingleOrderPage; // "单个订单详细信息"
        std::function<void()> enterCapturePage;     // "订单自动采集"
        std::function<void()> enterLogPage;         // "采集所有订单日志提示"
        std::function<void()> enterSettingsPage;    // "软件常用参数设置"
        // Shows the merge-group line editor modally: a new item of the group, or the
        // current item of the item grid.
        std::function<void(bool addMode)> openLineEditor;
    };

    TFormmain(Tdbhouse &dbhouse, TGlobal &settings, QWidget *parent = nullptr);
    ~TFormmain() override;

    // Opens the order database of the program folder and the first order list. On failure
    // shows "data error" and returns false: the program must end.
    bool FormCreate();
    // Rebuilds the navigator trees and fills the shop and courier boxes from the database.
    void loadNavigatorLists();

    Hooks &hooks() { return m_hooks; }
    // Named actions of the menus and toolbar buttons (see MainMenus): a subsystem sets the
    // actions of its items; runAction presses one by program.
    void setAction(const QString &name, std::function<void()> action);
    void runAction(const QString &name);
    void setForm2(TForm2 *form2) { m_form2 = form2; }

    // The common order-list query: rebuilds qalldd from the page's controls. Throws on
    // failure (a date box without a date), leaving the list closed.
    void BitBtn12Click();
    // Numbers the new merge groups and rebuilds the navigator trees. Throws DatabaseError.
    void AssignMergeNumbers();
    // Shows the order-status list, or brings it to the front.
    void MyAdd();
    // A later start of the program asked this one to come to the front.
    void restoreWindow();

    // The one-shot tick three seconds after the first showing.
    void Timer3Timer();

    // The order list's page host ("tabs1") and the panel that the order-list module puts
    // in it; the frame puts the panel's mode button on its toolbar.
    QWidget *orderListHost() const { return m_orderListHost; }
    void setOrderListPanel(OrderListPanel *panel);
    OrderListPanel *orderListPanel() const { return m_orderList; }
    SettingsPage *settingsPage() const { return m_settingsPage; }
    LogPage *logPage() const { return m_logPage; }
    MainMenus *mainMenus() const { return m_mainMenus; }
    QTabWidget *PageControl1() const { return m_pages; }
    QComboBox *cbmcdp() const { return m_cbmcdp; }
    Tdbhouse &dbhouse() const { return m_dbhouse; }
    TGlobal &settings() const { return m_settings; }
    QTimer *Timer2() const { return m_timer2; }
    QTimer *Timer3() const { return m_timer3; }
    bool firstShowingDone() const { return m_shown; }
    // The hidden current-order number: the iid of the row last clicked in the list, as
    // decimal text; "0" means a new order.
    QLineEdit *editiid() const { return m_editiid; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildNavigator();
    void buildPages();
    void FormShow();
    void FormCloseQuery();
    void fillTrees();
    void fillCombos();

    Tdbhouse &m_dbhouse;
    TGlobal &m_settings;
    Hooks m_hooks;
    TForm2 *m_form2 = nullptr;
    bool m_shown = false;

    QToolBar *m_toolbar = nullptr;
    QComboBox *m_cbmcdp = nullptr;
    QCheckBox *m_cbdpxz = nullptr;
    QToolBox *m_navigator = nullptr;
    QTreeWidget *m_trees[4] = {};
    QTabWidget *m_pages = nullptr;
    QWidget *m_orderListHost = nullptr;
    OrderListPanel *m_orderList = nullptr;
    QAction *m_modeButtonSlot = nullptr;
    SettingsPage *m_settingsPage = nullptr;
    LogPage *m_logPage = nullptr;
    MainMenus *m_mainMenus = nullptr;
    QComboBox *m_comboBox4 = nullptr;
    QLabel *m_datePanel = nullptr;
    QLineEdit *m_editiid = nullptr;
    QTimer *m_timer2 = nullptr;
    QTimer *m_timer3 = nullptr;
};
