#include "marketplace.h"

#include <QByteArray>

namespace {
QString &overrideBase()
{
    static QString base = QString::fromLocal8Bit(qgetenv("KESTROW_MARKETPLACE_BASE"));
    return base;
}

QString &paipaiBase()
{
    static QString base;
    return base;
}
} // namespace

void Marketplace::setBase(const QString &base)
{
    overrideBase() = base;
}

void Marketplace::setPaipaiBase(const QString &base)
{
    paipaiBase() = base;
}

QString Marketplace::paipaiHost(const char *real)
{
    QString base = paipaiBase();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base.isEmpty() ? host(real) : base;
}

QString Marketplace::host(const char *real)
{
    QString base = overrideBase();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base.isEmpty() ? QString::fromLatin1(real) : base;
}

QString Marketplace::taobaoHome()
{
    return host("http://www.taobao.com") + QLatin1Char('/');
}

QString Marketplace::paipaiHome()
{
    return paipaiHost("http://www.paipai.com") + QLatin1Char('/');
}

QString Marketplace::taobaoLoginHost()
{
    return host("https://login.taobao.com");
}

QString Marketplace::taobaoLoginPage()
{
    return taobaoLoginHost() + QStringLiteral("/login/login.htm");
}

QString Marketplace::taobaoTradeHost()
{
    return host("https://trade.taobao.com");
}

QString Marketplace::taobaoLogisticsHost()
{
    return host("http://wuliu.taobao.com");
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
