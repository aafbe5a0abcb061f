#pragma once

#include <QString>

// Addresses of the marketplaces' pages, in one place. Tests point them at a local server.
// Each marketplace has a base of its own, so that the Taobao and PaiPai home pages stay
// apart: KESTROW_TAOBAO_BASE and KESTROW_PAIPAI_BASE (e.g. "http://127.0.0.1:8080"), or
// setTaobaoBase() and setPaipaiBase(). KESTROW_MARKETPLACE_BASE and setBase() send both
// marketplaces to one base. A base set from code wins over the environment; within each, a
// marketplace's own base wins over the shared one.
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

    // Empty takes the base away again.
    static void setBase(const QString &base); // both marketplaces
    static void setTaobaoBase(const QString &base);
    static void setPaipaiBase(const QString &base);

private:
    static QString taobaoHost(const char *real);
    static QString paipaiHost(const char *real);
};
