/*
 * Tests how Marketplace builds the addresses of two marketplaces from base URLs. A base comes from
 * three environment variables (one shared, one for each marketplace) or from three setters. The
 * rows show that a marketplace's own base beats the shared one, that a setter beats the variables,
 * and that a per-marketplace setter called after both() wins. Without any base the real hosts are
 * used. Each row starts from clearAll, and cleanup clears again so nothing leaks into later rows.
 */
#include <QTest>

#include "marketplace.h"

namespace {

// The three variable names that clearAll unsets.
const char *const variables[] = {"KESTROW_TAOBAO_BASE", "KESTROW_PAIPAI_BASE",
                                 "KESTROW_MARKETPLACE_BASE"};

// An empty base counts as no base: after this call the "real hosts" row expects the real
// addresses.
void clearAll()
{
    for (const char *name : variables)
        qunsetenv(name);
    Marketplace::setBase({});
    Marketplace::setTaobaoBase({});
    Marketplace::setPaipaiBase({});
}

} // namespace

class TestMarketplace : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every data row, so variables set with qputenv don't reach later rows.
    void cleanup() { clearAll(); }
    void basesOfTheTwoMarketplaces_data();
    void basesOfTheTwoMarketplaces();
};

void TestMarketplace::basesOfTheTwoMarketplaces_data()
{
    // Each set: "<variable or setter>=<base>"; setters are written taobao(), paipai(), both().
    QTest::addColumn<QStringList>("set");
    QTest::addColumn<QString>("taobaoHome");
    QTest::addColumn<QString>("logisticsList");
    QTest::addColumn<QString>("paipaiHome");
    QTest::addColumn<QString>("dealHost");

    // This path is appended to the logistics host, or to the base with its trailing slash removed.
    const QString list = QStringLiteral("/user/order_list_new.htm?order_status_show=send");
    QTest::newRow("real hosts") << QStringList() << "http://www.taobao.com/"
                                << "http://wuliu.taobao.com" + list << "http://www.paipai.com/"
                                << "http://auction1.paipai.com";
    QTest::newRow("one base for both")
        << QStringList{"KESTROW_MARKETPLACE_BASE=http://127.0.0.1:81/"} << "http://127.0.0.1:81/"
        << "http://127.0.0.1:81" + list << "http://127.0.0.1:81/"
        << "http://127.0.0.1:81";
    // Slashes are normalised: a base without a trailing slash gains one in the home page, a
    // doubled slash collapses to one, and host values carry none.
    QTest::newRow("a base each") << QStringList{"KESTROW_TAOBAO_BASE=http://127.0.0.1:81",
                                                "KESTROW_PAIPAI_BASE=http://localhost:82//"}
                                 << "http://127.0.0.1:81/"
                                 << "http://127.0.0.1:81" + list << "http://localhost:82/"
                                 << "http://localhost:82";
    // Only the paipai side has its own variable here, so the taobao side falls back to the shared
    // base.
    QTest::newRow("own base wins over the shared one")
        << QStringList{"KESTROW_MARKETPLACE_BASE=http://127.0.0.1:81",
                       "KESTROW_PAIPAI_BASE=http://localhost:82"}
        << "http://127.0.0.1:81/"
        << "http://127.0.0.1:81" + list << "http://localhost:82/"
        << "http://localhost:82";
    // A base for one marketplace leaves the other on its real hosts.
    QTest::newRow("PaiPai alone: Taobao keeps its real hosts")
        << QStringList{"KESTROW_PAIPAI_BASE=http://localhost:82"} << "http://www.taobao.com/"
        << "http://wuliu.taobao.com" + list << "http://localhost:82/"
        << "http://localhost:82";
    // both() is applied after both per-marketplace variables and still overrides them.
    QTest::newRow("code wins over the environment")
        << QStringList{"KESTROW_TAOBAO_BASE=http://127.0.0.1:81",
                       "KESTROW_PAIPAI_BASE=http://localhost:82", "both()=http://127.0.0.1:90"}
        << "http://127.0.0.1:90/"
        << "http://127.0.0.1:90" + list << "http://127.0.0.1:90/"
        << "http://127.0.0.1:90";
    QTest::newRow("setters of each")
        << QStringList{"both()=http://127.0.0.1:90", "taobao()=http://127.0.0.1:91",
                       "paipai()=http://localhost:92"}
        << "http://127.0.0.1:91/"
        << "http://127.0.0.1:91" + list << "http://localhost:92/"
        << "http://localhost:92";
}

void TestMarketplace::basesOfTheTwoMarketplaces()
{
    QFETCH(QStringList, set);
    QFETCH(QString, taobaoHome);
    QFETCH(QString, logisticsList);
    QFETCH(QString, paipaiHome);
    QFETCH(QString, dealHost);
    clearAll();
    // Each entry splits at the first '='; section(..., 1) keeps everything after it, so a base
    // that contains '=' stays whole.
    for (const QString &assignment : set) {
        const QString name = assignment.section(QLatin1Char('='), 0, 0);
        const QString base = assignment.section(QLatin1Char('='), 1);
        if (name == QLatin1String("both()"))
            Marketplace::setBase(base);
        else if (name == QLatin1String("taobao()"))
            Marketplace::setTaobaoBase(base);
        else if (name == QLatin1String("paipai()"))
            Marketplace::setPaipaiBase(base);
        else
            qputenv(name.toLatin1().constData(), base.toUtf8());
    }
    QCOMPARE(Marketplace::taobaoHome(), taobaoHome);
    QCOMPARE(Marketplace::taobaoLogisticsList(), logisticsList);
    // The login page is derived: with the real home it is a fixed https page, and with a base it
    // is the home followed by "login/login.htm".
    QCOMPARE(Marketplace::taobaoLoginPage(),
             taobaoHome == QLatin1String("http://www.taobao.com/")
                 ? QStringLiteral("https://login.taobao.com/login/login.htm")
                 : taobaoHome + QStringLiteral("login/login.htm"));
    QCOMPARE(Marketplace::paipaiHome(), paipaiHome);
    QCOMPARE(Marketplace::paipaiDealHost(), dealHost);
    // Whenever a base is in use, the seller host equals the deal host; only the real deal host
    // maps to a separate seller host.
    QCOMPARE(Marketplace::paipaiSellerHost(),
             dealHost == QLatin1String("http://auction1.paipai.com")
                 ? QStringLiteral("http://sell.paipai.com")
                 : dealHost);
}

QTEST_GUILESS_MAIN(TestMarketplace)
#include "test_marketplace.moc"
