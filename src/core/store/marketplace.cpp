/*
 * Builds each marketplace address from a real host or, when a base is set, from that base. Each
 * host function takes the first non-empty base in a fixed order, strips its trailing slashes and
 * uses it in place of the real host. With a base set, every Taobao host therefore resolves to that
 * same base.
 */
#include "marketplace.h"

namespace {

// Bases set from code; they win over the environment.
QString &sharedBase()
{
    // Function-local statics, set by the setters and read on every request for an address.
    static QString base;
    return base;
}

QString &taobaoBase()
{
    static QString base;
    return base;
}

QString &paipaiBase()
{
    static QString base;
    return base;
}

QString withoutTrailingSlash(QString base)
{
    // Every trailing slash is removed, so a base ending in two slashes loses both and appended
    // paths never double the slash.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

// The first base that is set: the marketplace's own from code, the shared one from code, the
// marketplace's own variable, the shared variable. Empty: the real host.
QString baseOf(const QString &own, const char *ownVariable)
{
    // The environment variables are read on each call, so a change takes effect at the next
    // request.
    for (const QString &base : {own, sharedBase(), qEnvironmentVariable(ownVariable),
                                qEnvironmentVariable("KESTROW_MARKETPLACE_BASE")}) {
        if (!base.isEmpty())
            return withoutTrailingSlash(base);
    }
    return {};
}

} // namespace

void Marketplace::setBase(const QString &base)
{
    sharedBase() = base;
}

void Marketplace::setTaobaoBase(const QString &base)
{
    taobaoBase() = base;
}

void Marketplace::setPaipaiBase(const QString &base)
{
    paipaiBase() = base;
}

QString Marketplace::taobaoHost(const char *real)
{
    const QString base = baseOf(taobaoBase(), "KESTROW_TAOBAO_BASE");
    return base.isEmpty() ? QString::fromLatin1(real) : base;
}

QString Marketplace::paipaiHost(const char *real)
{
    const QString base = baseOf(paipaiBase(), "KESTROW_PAIPAI_BASE");
    return base.isEmpty() ? QString::fromLatin1(real) : base;
}

QString Marketplace::taobaoHome()
{
    // The home page keeps one trailing slash; the hosts have none.
    return taobaoHost("http://www.taobao.com") + QLatin1Char('/');
}

QString Marketplace::paipaiHome()
{
    return paipaiHost("http://www.paipai.com") + QLatin1Char('/');
}

QString Marketplace::taobaoLoginHost()
{
    return taobaoHost("https://login.taobao.com");
}

QString Marketplace::taobaoLoginPage()
{
    // With a base set, this is the base followed by the path.
    return taobaoLoginHost() + QStringLiteral("/login/login.htm");
}

QString Marketplace::taobaoTradeHost()
{
    return taobaoHost("https://trade.taobao.com");
}

QString Marketplace::taobaoLogisticsHost()
{
    return taobaoHost("http://wuliu.taobao.com");
}

QString Marketplace::taobaoLogisticsList()
{
    return taobaoLogisticsHost() +
           QStringLiteral("/user/order_list_new.htm?order_status_show=send");
}

QString Marketplace::paipaiSellerHost()
{
    return paipaiHost("http://sell.paipai.com");
}

QString Marketplace::paipaiDealHost()
{
    return paipaiHost("http://auction1.paipai.com");
}
