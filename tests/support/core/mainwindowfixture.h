#pragma once

#include <functional>

#include <QByteArray>
#include <QDate>
#include <QString>

#include "commands.h"
#include "connection.h"

class OrderEditing;

class OrderListController;
class ScriptedPrompter;
class MainWindow;
class TGlobal;
class Tdbhouse;
class TestFolders;

// The main window's surroundings for a test: the clock fixed at 10:00 of `today`, a start-up
// tick far off (tests that need it shorten it), fresh temporary folders with a new order
// database, scripted prompts, the settings of kestrow.ini (written first when text is given)
// as the instance, and a Tdbhouse. The window itself is made by makeWindow(). Everything is
// undone on destruction, window first.
class MainWindowFixture {
public:
    explicit MainWindowFixture(const QDate &today, const QByteArray &settingsText = {});
    ~MainWindowFixture();
    MainWindowFixture(const MainWindowFixture &) = delete;
    MainWindowFixture &operator=(const MainWindowFixture &) = delete;

    void openDatabase();  // opens the order database of the program folder
    void closeDatabase(); // deletes the Tdbhouse
    // Makes the window with the modules the program installs on it (the order list, the
    // records and maintenance commands) and runs its FormCreate(); returns what FormCreate()
    // returned.
    // beforeCreate sees the window in between, for what must hook in before the creation.
    bool makeWindow(const std::function<void(MainWindow &)> &beforeCreate = {});
    // Puts a stand-in in the place of a command's handler, or sets it when no module installed
    // here owns the command; returns the handler it replaced, if any.
    std::function<void()> fakeCommand(Command command, std::function<void()> handler);

    TestFolders *folders() const { return m_folders; }
    ScriptedPrompter *prompter() const { return m_prompter; }
    TGlobal *settings() const { return m_settings; }
    Tdbhouse *dbhouse() const { return m_dbhouse; }
    MainWindow *window() const { return m_window; }
    OrderListController *orderList() const { return m_orderList; }
    OrderEditing *orderEditing() const { return m_orderEditing; }
    Connection db() const;
    QString settingsPath() const;

private:
    TestFolders *m_folders = nullptr;
    ScriptedPrompter *m_prompter = nullptr;
    TGlobal *m_settings = nullptr;
    Tdbhouse *m_dbhouse = nullptr;
    MainWindow *m_window = nullptr;
    OrderListController *m_orderList = nullptr;
    OrderEditing *m_orderEditing = nullptr;
};
