#pragma once

#include <functional>

#include <QHash>
#include <QObject>
#include <QString>

class QAbstractButton;
class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class TFormmain;

// The main window's menu bar, toolbar buttons and the print and shipping pop-up menus, with
// the commands behind them.
//
// Every menu item and button runs a named action: the object name of the item or button.
// Actions of this class are set at construction; the others do nothing until the code that
// owns them sets them with setAction(): the order commands ("s_ktgl", "s_qtcy", "Excel2", ...),
// the print and shipping items ("N20", "MenuItem2", "N68", ...) and the login button
// ("spSkinButton17"). Windows that a menu item and a toolbar button both open are actions
// named after the window class, which this class's items run:
//   "TFormdddy"   淘宝订单导入             "TFormtbdy" 拍拍订单导入
//   "TFormfhtj"   发货统计 (menu, toolbar) "TFormxstjcx" 销售统计 (menu, toolbar)
//   "TFormzhcx"   综合查询 (after the list page is made active)
//   "TFormIESZ"   IE右键菜单设置/删除
// Such an action creates its window owned by the main window, shows it modally and frees it.
class MainMenus : public QObject {
    Q_OBJECT
public:
    explicit MainMenus(TFormmain &frame);

    // MainMenu1 with its seven menus.
    QMenuBar *buildMenuBar();
    // The buttons of the toolbar Gongjutool, in order; the list-mode button among them.
    // Returns the toolbar's slot for the list-mode button: the action in front of which it goes.
    QAction *buildToolbar(QToolBar *toolbar);
    // Makes a click on the button run the action of its object name.
    void wire(QAbstractButton *button);

    // Sets the action of a name, replacing what was there.
    void setAction(const QString &name, std::function<void()> action);
    bool hasAction(const QString &name) const;
    // Runs an action as a press by program: nothing when none is set, and errors and silent
    // aborts pass on to the caller. Menus and buttons run it through the handler guard.
    void runAction(const QString &name);

    // The pop-up menus ViewMenu1 and spSkinPopupMenu1..4.
    QMenu *popupMenu(const QString &name) const;
    // Pops a menu up at the mouse position, as its toolbar button does.
    void popUp(const QString &name);

    // Commands of this class, named after their items.
    void s_ctszClick();         // "参数设置"
    void N9Click();             // "软件操作帮助"
    void N19Click();            // "智能升级", also "下载升级包"
    void spSkinButton27Click(); // "综合查询"

    // The manual beside the program.
    static QString manualFileName();

private:
    QAction *addItem(QMenu *menu, const char *name, const char *caption);
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption, bool hidden);
    QMenu *addSubmenu(QMenu *menu, const char *name, const char *caption);
    void buildPopupMenus();
    void setDefaultActions();

    TFormmain &m_frame;
    QHash<QString, std::function<void()>> m_actions;
    QHash<QString, QMenu *> m_popups;
};
