#include "mainwindowfixture.h"

#include <QDateTime>
#include <QFile>
#include <QTime>
#include <QtGlobal>

#include "core/dbhouse.h"
#include "core/dbware.h"
#include "core/formmain.h"
#include "core/global.h"
#include "core/orderdatabase.h"
#include "platform/clock.h"
#include "platform/intervals.h"
#include "scriptedprompter.h"
#include "testfolders.h"

MainWindowFixture::MainWindowFixture(const QDate &today, const QByteArray &settingsText)
{
    Clock::setFixed(QDateTime(today, QTime(10, 0)));
    Intervals::current().startupOneShot = 3600000;
    dbware().reset();
    m_folders = new TestFolders;
    m_prompter = new ScriptedPrompter;
    createOrderDatabase(orderDatabasePath(m_folders->home()));
    if (!settingsText.isEmpty())
        m_folders->writeHomeFile(QStringLiteral("kestrow.ini"), settingsText);
    m_settings = new TGlobal(TGlobal::Program::Main, settingsPath());
    TGlobal::setInstance(m_settings);
    m_dbhouse = new Tdbhouse;
}

MainWindowFixture::~MainWindowFixture()
{
    delete m_window;
    closeDatabase();
    TGlobal::setInstance(nullptr);
    delete m_settings;
    delete m_prompter;
    delete m_folders;
    Intervals::restoreDefaults();
    Clock::setFixed({});
    dbware().reset();
}

void MainWindowFixture::openDatabase()
{
    m_dbhouse->open(m_folders->home());
}

void MainWindowFixture::closeDatabase()
{
    delete m_dbhouse;
    m_dbhouse = nullptr;
}

bool MainWindowFixture::makeWindow(const std::function<void(TFormmain &)> &beforeCreate)
{
    m_window = new TFormmain(*m_dbhouse, *m_settings);
    if (beforeCreate)
        beforeCreate(*m_window);
    return m_window->FormCreate();
}

Connection MainWindowFixture::db() const
{
    return m_dbhouse->database();
}

QString MainWindowFixture::settingsPath() const
{
    return m_folders->homeFile(QStringLiteral("kestrow.ini"));
}
