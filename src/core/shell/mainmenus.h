#pragma once

#include <array>
#include <functional>

#include <QObject>

#include "commands.h"

class QAbstractButton;
class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class TFormmain;

// The main window's commands, with the menu bar, the toolbar buttons and the print and
// shipping pop-up menus that offer them.
//
// Each command is one QAction, made from the command table; a menu item or a button is a view
// of it. A command does nothing until the code that owns it sets its handler with setCommand():
// the order commands (Command::s_ktgl, ...), the print and shipping items (Command::N20, ...)
// and the login button (Command::spSkinButton17). This class sets these:
//   the menu items and buttons of the windows that both open, which run the window commands
//   (s_ftyd: TFormdddy, s_ydcx: TFormtbdy, s_cprk and spSkinButton30: TFormfhtj, s_cpck and
//   spSkinButton18: TFormxstjcx, spSkinButton27: TFormzhcx after the list page is made
//   active, IE1: TFormIESZ);
//   the edit items of the batch waybill menu, which run the single menu's;
//   the toolbar buttons that pop up their menus;
//   "参数设置", the help, upgrade and exit items, and "刷新数据".
class MainMenus : public QObject {
    Q_OBJECT
public:
    explicit MainMenus(TFormmain &frame);

    // MainMenu1 with its seven menus.
    QMenuBar *buildMenuBar();
    // The buttons of the toolbar Gongjutool, in order; the list-mode button among them.
    // Returns the toolbar's slot for the list-mode button: the action in front of which it goes.
    QAction *buildToolbar(QToolBar *toolbar);
    // Makes a button that is no tool button press a command, and follow its enabled state.
    void bind(QAbstractButton *button, Command command);

    QAction *action(Command command) const { return m_actions[std::size_t(command)]; }
    // Sets what a command does, replacing what was there.
    void setCommand(Command command, std::function<void()> handler);
    // Runs a command as a press by program: nothing when it has no handler, and errors and
    // silent aborts pass on to the caller. Its action runs it through the handler guard.
    void runCommand(Command command);

    // Commands of this class, named after their items.
    void s_ctszClick();         // "参数设置"
    void N9Click();             // "软件操作帮助"
    void N19Click();            // "智能升级", also "下载升级包"
    void spSkinButton27Click(); // "综合查询"

    // The manual beside the program.
    static QString manualFileName();

private:
    void addItem(QMenu *menu, Command command);
    QMenu *addSubmenu(QMenu *menu, const char *name, const char *caption);
    QMenu *addPopup(const char *name);
    void buildPopupMenus();
    void setDefaultCommands();
    void runsCommand(Command command, Command target);

    TFormmain &m_frame;
    std::array<QAction *, commandCount> m_actions{};
    std::array<std::function<void()>, commandCount> m_handlers;
    QMenu *m_viewMenu1 = nullptr;
    QMenu *m_spSkinPopupMenu1 = nullptr;
    QMenu *m_spSkinPopupMenu2 = nullptr;
    QMenu *m_spSkinPopupMenu3 = nullptr;
    QMenu *m_spSkinPopupMenu4 = nullptr;
};
