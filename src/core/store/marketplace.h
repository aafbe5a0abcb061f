#pragma once

#include <QString>

// Addresses of the marketplaces' pages, in one place. Tests point them at a local server,
// either through setBase() or the environment variable KESTROW_MARKETPLACE_BASE, which makes
// every host that base (e.g. "http://127.0.0.1:8080").
class Marketplace {
public:
    static QString taobaoHome();          // the Taobao home page
    static QString paipaiHome();          // the PaiPai home page
    static QString taobaoLoginHost();     // host of the login page, no trailing slash
    static QString taobaoLoginPage();     // login host + "/login/login.htm"
    static QString taobaoTradeHost();     // host of the seller's order pages
    static QString taobaoLogisticsHost(); // host of the logistics pages, no trailing slash
    static QString taobaoLogisticsList(); // the orders awaiting shipment
    static QString paipaiSellerHost();
    static QString paipaiDealHost(); // the deal pages

    static void setBase(const QString &base); // empty restores the real hosts
    // A base of their own for the PaiPai hosts, so that tests tell the two home pages apart;
    // empty: PaiPai follows setBase().
    static void setPaipaiBase(const QString &base);

private:
    static QString host(const char *real);
    static QString paipaiHost(const char *real);
};
