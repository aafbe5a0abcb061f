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
class MainWindow;

// The main window's commands, with the menu bar, the toolbar buttons and the print and
// shipping pop-up menus that offer them.
//
// Each command is one QAction, made from the command table; a menu item or a button is a view
// of it. A command is disabled until the code that owns it sets its handler with setCommand():
// the order commands (Command::AddOrder, ...), the print and shipping items
// (Command::PrintShentongWaybill, ...) and the login button (Command::TaobaoLogin). This class
// sets these:
//   the menu-bar and toolbar twins of the window commands, which run them (the combined
//   query after the list page is made active);
//   the edit items of the batch waybill menu, which run the single menu's;
//   the toolbar buttons that pop up their menus;
//   "参数设置", the help, upgrade and exit items, and "刷新数据".
class MainMenus : public QObject {
    Q_OBJECT
public:
    explicit MainMenus(MainWindow &frame);

    // MainMenu1 with its seven menus.
    QMenuBar *buildMenuBar();
    // The buttons of the toolbar Gongjutool, in order; the list-mode button among them.
    // Returns the toolbar's slot for the list-mode button: the action in front of which it goes.
    QAction *buildToolbar(QToolBar *toolbar);
    // Makes a button that is no tool button press a command, and follow its enabled state.
    void bind(QAbstractButton *button, Command command);

    QAction *action(Command command) const { return m_actions[std::size_t(command)]; }
    // Sets what a command does and enables its action; until then the action is disabled.
    // A command has one owner: setting it again throws std::logic_error.
    void setCommand(Command command, std::function<void()> handler);
    // Puts a stand-in in the place of the handler a command has (tests fake a module's command
    // this way) and returns the handler it replaced. Throws std::logic_error when it has none.
    std::function<void()> replaceCommand(Command command, std::function<void()> handler);
    bool hasCommand(Command command) const { return bool(m_handlers[std::size_t(command)]); }
    // Runs a command as a press by program: nothing when it has no handler, and errors and
    // silent aborts pass on to the caller. Its action runs it through the handler guard.
    void runCommand(Command command);

    // Commands of this class.
    void showSettings();
    void showManual();
    void checkForUpdate(); // "智能升级", also "下载升级包"
    void openCombinedQuery();

    // The manual beside the program.
    static QString manualFileName();

private:
    void addItem(QMenu *menu, Command command);
    QMenu *addSubmenu(QMenu *menu, const char *name, const char *caption);
    QMenu *addPopup(const char *name);
    void buildPopupMenus();
    void setDefaultCommands();
    void runsCommand(Command command, Command target);

    MainWindow &m_frame;
    std::array<QAction *, commandCount> m_actions{};
    std::array<std::function<void()>, commandCount> m_handlers;
    QMenu *m_waybillMenu = nullptr;
    QMenu *m_noteMenu = nullptr;
    QMenu *m_batchWaybillMenu = nullptr;
    QMenu *m_batchNoteMenu = nullptr;
    QMenu *m_shippingMenu = nullptr;
};
