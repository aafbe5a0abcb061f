#pragma once

#include <QDate>
#include <QString>
#include <QVariantMap>

#include "connection.h"
#include "fixtureserver.h"

class DataSet;
class MainWindowFixture;
class ScriptedPrompter;
class ShippingData;
class ShippingSite;
class ShippingWindow;

// The ground the shipping tests share: the marketplace's pages on a fixture server (for the
// whole test program), and for each test an order database of the day with the shop as the
// default one, order rows of that shop and the shipping list (qzzfh) read from them. The
// window is made only by the tests that drive it.
class ShippingFixture {
public:
    // Inline, so that the tests' own constants made from them are made after them.
    inline static const QDate today{2013, 5, 28};
    inline static const QString shop = QStringLiteral("小店");

    // initTestCase and cleanupTestCase: the server, the marketplace's base and the site.
    bool startServer();
    void stopServer();
    // init and cleanup: a fresh site, database and settings; cleanup deletes the window too.
    void setUp();
    void tearDown();

    // Makes the shipping window, shows it and waits until its first showing is done.
    ShippingWindow *showWindow();
    void closeWindow(); // deletes it

    // An order row of the shop in the given merge group: product "商品<number>", courier
    // 韵达快运 and a receiver, bought by "买家<first 14 characters of the number>"; more adds
    // or replaces fields.
    void addOrder(const QString &ddh, qint64 mergeNumber, const QVariantMap &more = {});
    // The same row into any order database, for tests without the fixture's server.
    static void insertOrder(const Connection &db, const QString &ddh, qint64 mergeNumber,
                            const QVariantMap &more = {});
    // Reads the shipping list: every row, or those the where clause lets through, by iid.
    void loadList(const QString &where = {});
    // A field of the order row with the number, as text.
    QString field(const QString &ddh, const char *name) const;

    FixtureServer &server() { return m_server; }
    ShippingSite &site() const { return *m_site; }
    MainWindowFixture &main() const { return *m_main; }
    ShippingData &data() const { return *m_data; } // the shipping sets, made in setUp
    ShippingWindow *window() const { return m_window; }
    Connection db() const;
    ScriptedPrompter *prompter() const;
    DataSet &shippingList() const;

private:
    FixtureServer m_server;
    ShippingSite *m_site = nullptr;
    MainWindowFixture *m_main = nullptr;
    ShippingData *m_data = nullptr;
    ShippingWindow *m_window = nullptr;
};
