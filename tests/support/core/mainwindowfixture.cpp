/*
 * Builds and tears down the main window's test surroundings. The constructor fixes the clock,
 * lengthens the start-up one-shot, resets the dbware state, makes the temporary folders and a new
 * order database, writes kestrow.ini when text is given, and then creates the settings and the
 * data module. makeWindow() must come after the constructor, since it builds the window and its
 * modules on that data module and those settings. The destructor deletes the window's modules,
 * then the window, then everything it was built on, and restores the global clock, intervals and
 * dbware state last.
 */
#include "mainwindowfixture.h"

#include <QDateTime>
#include <QFile>
#include <QTime>
#include <QtGlobal>

#include "clock.h"
#include "dbware.h"
#include "gridtoolcommands.h"
#include "intervals.h"
#include "maintenancecommands.h"
#include "mainwindow.h"
#include "noteprinting.h"
#include "orderdatabase.h"
#include "orderdatamodule.h"
#include "orderediting.h"
#include "orderlistcontroller.h"
#include "ordertoolcommands.h"
#include "programsettings.h"
#include "recordscommands.h"
#include "scriptedprompter.h"
#include "testfolders.h"
#include "waybillprinting.h"

MainWindowFixture::MainWindowFixture(const QDate &today, const QByteArray &settingsText)
{
    Clock::setFixed(QDateTime(today, QTime(10, 0)));
    Intervals::current().startupOneShot = 3600000;
    dbware().reset();
    m_folders = new TestFolders;
    m_prompter = new ScriptedPrompter;
    // The order database file is created in the home folder before any settings or data module
    // exist.
    createOrderDatabase(orderDatabasePath(m_folders->home()));
    // With empty text no kestrow.ini is written before ProgramSettings is made on its path.
    if (!settingsText.isEmpty())
        m_folders->writeHomeFile(QStringLiteral("kestrow.ini"), settingsText);
    m_settings = new ProgramSettings(ProgramSettings::Program::Main, settingsPath());
    m_dataModule = new OrderDataModule;
}

MainWindowFixture::~MainWindowFixture()
{
    // Modules go before the window they were installed on, and the window before the data module
    // it was made with. After an earlier closeDatabase() the data module pointer is null, so the
    // delete there does nothing.
    delete m_orderEditing;
    delete m_orderList;
    delete m_window;
    closeDatabase();
    delete m_settings;
    delete m_prompter;
    delete m_folders;
    Intervals::restoreDefaults();
    Clock::setFixed({});
    dbware().reset();
}

void MainWindowFixture::openDatabase()
{
    m_dataModule->open(m_folders->home());
}

void MainWindowFixture::closeDatabase()
{
    delete m_dataModule;
    m_dataModule = nullptr;
}

bool MainWindowFixture::makeWindow(const std::function<void(MainWindow &)> &beforeCreate)
{
    m_window = new MainWindow(*m_dataModule, *m_settings);
    // The modules that the program installs on its window.
    m_orderList = new OrderListController(*m_window, *m_dataModule);
    m_orderEditing = new OrderEditing(*m_window, *m_orderList, *m_dataModule);
    GridToolCommands::install(*m_window, *m_orderList->page());
    RecordsCommands::install(*m_window);
    MaintenanceCommands::install(*m_window);
    NotePrinting::install(*m_window, WaybillPrinting::install(*m_window));
    OrderToolCommands::install(*m_window, {});
    if (beforeCreate)
        beforeCreate(*m_window);
    return m_window->openDatabaseAndList();
}

std::function<void()> MainWindowFixture::fakeCommand(Command command, std::function<void()> handler)
{
    // When a handler exists, the one replaced is returned so a test can call through to it or put
    // it back. Otherwise the command is set and an empty function comes back, which tells the
    // caller nothing was replaced.
    if (m_window->hasCommand(command))
        return m_window->replaceCommand(command, std::move(handler));
    m_window->setCommand(command, std::move(handler));
    return {};
}

Connection MainWindowFixture::db() const
{
    return m_dataModule->database();
}

QString MainWindowFixture::settingsPath() const
{
    return m_folders->homeFile(QStringLiteral("kestrow.ini"));
}
