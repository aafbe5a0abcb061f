/*
 * Sets up the shipping tests against a local fixture marketplace and a main-window fixture's order
 * database. startServer must run before setUp, since setUp resets and configures the ShippingSite
 * that startServer creates, and stopServer removes that site and clears the marketplace base.
 * setUp builds the MainWindowFixture, its database and the ShippingData over it. A test then adds
 * orders, loads them into the shipping list with loadList and opens the window with showWindow.
 * tearDown frees the window, the data and the main fixture.
 */
#include "shippingfixture.h"

#include <QApplication>
#include <QTest>

#include "dataset.h"
#include "intervals.h"
#include "mainwindowfixture.h"
#include "marketplace.h"
#include "orderdatamodule.h"
#include "orderrows.h"
#include "programsettings.h"
#include "shippingdata.h"
#include "shippingsite.h"
#include "shippingwindow.h"
#include "testwaits.h"

bool ShippingFixture::startServer()
{
    QApplication::setApplicationName(QStringLiteral("nvprint"));
    if (!m_server.start())
        return false;
    Marketplace::setBase(m_server.base());
    m_site = new ShippingSite(m_server);
    return true;
}

void ShippingFixture::stopServer()
{
    delete m_site;
    m_site = nullptr;
    Marketplace::setBase(QString());
}

void ShippingFixture::setUp()
{
    m_site->reset();
    m_site->setAccount(shop, QStringLiteral("pw"));
    m_main = new MainWindowFixture(today);
    m_main->openDatabase();
    m_data = new ShippingData(*m_main->dataModule());
    m_main->settings()->setShopName(shop);
    // Pages load within the program's own wait; the cases of a page that never completes
    // shorten it.
    Intervals::current().detailPause = 20;
}

void ShippingFixture::tearDown()
{
    // The window is built over m_data and m_main's settings, so it goes first, then the data,
    // which holds m_main's data module, and m_main last.
    closeWindow();
    delete m_data;
    m_data = nullptr;
    delete m_main;
    m_main = nullptr;
}

ShippingWindow *ShippingFixture::showWindow()
{
    m_window = new ShippingWindow(*m_data, *m_main->settings());
    m_window->resize(1200, 800);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window))
        qFatal("the shipping window was never shown");
    // Waiting out the first busy spell keeps a test from acting on a window that is still loading.
    if (!QTest::qWaitFor([this] { return !m_window->busy(); }, TestWaits::eventMs))
        qFatal("the shipping window's first showing never ended");
    return m_window;
}

void ShippingFixture::closeWindow()
{
    delete m_window;
    m_window = nullptr;
}

void ShippingFixture::addOrder(const QString &ddh, qint64 mergeNumber, const QVariantMap &more)
{
    insertOrder(db(), ddh, mergeNumber, more);
}

void ShippingFixture::insertOrder(const Connection &db, const QString &ddh, qint64 mergeNumber,
                                  const QVariantMap &more)
{
    QVariantMap values = {
        {QStringLiteral("ddh"), ddh},
        {QStringLiteral("cpmc"), QString(QStringLiteral("商品") + ddh)},
        {QStringLiteral("kdmc"), QStringLiteral("韵达快运")},
        {QStringLiteral("mcdp"), shop},
        {QStringLiteral("sfrxm"), QStringLiteral("收货人")},
    };
    // Keys in more replace the defaults, so passing kdmc as EMS drops 韵达快运.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        values.insert(it.key(), it.value());
    // Only the first 14 characters name the buyer, so 20130528000002_2 gets buyer 买家20130528000002
    // like its main row.
    OrderRows::insertOrder(db, QStringLiteral("买家") + ddh.left(14), today, mergeNumber, values);
}

void ShippingFixture::loadList(const QString &where)
{
    DataSet &list = shippingList();
    // Closed first so the open below runs the new query; a where of sffh='是' gives select * from
    // tb_ddb where sffh='是' order by iid.
    list.close();
    list.setSql(QStringLiteral("select * from tb_ddb ") +
                (where.isEmpty() ? QString() : QStringLiteral("where ") + where) +
                QStringLiteral(" order by iid"));
    list.setUpdateTable(QStringLiteral("tb_ddb"));
    list.open();
}

QString ShippingFixture::field(const QString &ddh, const char *name) const
{
    return OrderRows::orderRow(db(), ddh).value(QString::fromLatin1(name)).toString();
}

Connection ShippingFixture::db() const
{
    return m_main->db();
}

ScriptedPrompter *ShippingFixture::prompter() const
{
    return m_main->prompter();
}

DataSet &ShippingFixture::shippingList() const
{
    return *m_data->shippingList();
}
