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
class ProgramSettings;
class OrderDataModule;
class TestFolders;

// The main window's surroundings for a test: the clock fixed at 10:00 of `today`, a start-up
// tick far off (tests that need it shorten it), fresh temporary folders with a new order
// database, scripted prompts, the settings of kestrow.ini (written first when text is given)
// as the instance, and a OrderDataModule. The window itself is made by makeWindow(). Everything is
// undone on destruction, window first.
class MainWindowFixture {
public:
    explicit MainWindowFixture(const QDate &today, const QByteArray &settingsText = {});
    ~MainWindowFixture();
    MainWindowFixture(const MainWindowFixture &) = delete;
    MainWindowFixture &operator=(const MainWindowFixture &) = delete;

    void openDatabase();  // opens the order database of the program folder
    void closeDatabase(); // deletes the OrderDataModule
    // Makes the window with the modules the program installs on it (the order list, the
    // records and maintenance commands) and runs its openDatabaseAndList(); returns what
    // openDatabaseAndList() returned. beforeCreate sees the window in between, for what must hook
    // in before the creation.
    bool makeWindow(const std::function<void(MainWindow &)> &beforeCreate = {});
    // Puts a stand-in in the place of a command's handler, or sets it when no module installed
    // here owns the command; returns the handler it replaced, if any.
    std::function<void()> fakeCommand(Command command, std::function<void()> handler);

    TestFolders *folders() const { return m_folders; }
    ScriptedPrompter *prompter() const { return m_prompter; }
    ProgramSettings *settings() const { return m_settings; }
    OrderDataModule *dataModule() const { return m_dataModule; }
    MainWindow *window() const { return m_window; }
    OrderListController *orderList() const { return m_orderList; }
    OrderEditing *orderEditing() const { return m_orderEditing; }
    Connection db() const;
    QString settingsPath() const;

private:
    TestFolders *m_folders = nullptr;
    ScriptedPrompter *m_prompter = nullptr;
    ProgramSettings *m_settings = nullptr;
    OrderDataModule *m_dataModule = nullptr;
    MainWindow *m_window = nullptr;
    OrderListController *m_orderList = nullptr;
    OrderEditing *m_orderEditing = nullptr;
};
