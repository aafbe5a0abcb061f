// Ships a batch of orders (200 by default) through the auto-shipping window against the
// fixture marketplace on 127.0.0.1 and prints the time per order, beside the floor: one bare
// script per order in the same browser that loads the same shipping page, fills the remark
// and the waybill number, submits and waits for the order detail page; and their ratio.
//
// Usage: bench_shipping [orders]

#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include "clock.h"
#include "dataset.h"
#include "dbhouse.h"
#include "fixtureserver.h"
#include "formzzfh.h"
#include "global.h"
#include "marketplace.h"
#include "orderdatabase.h"
#include "orderrows.h"
#include "scriptedprompter.h"
#include "shippingsite.h"
#include "testfolders.h"
#include "webbrowser.h"

namespace {

QString number(int i)
{
    return QString::number(20000000000000LL + i);
}

// The floor: what any implementation must do for one order.
const char bareScript[] = R"JS(function (remark, waybill) {
  document.getElementById('goodsRemark').value = remark;
  document.getElementById('offlineMailNoYUNDA').value = waybill;
  var buttons = document.forms[document.forms.length - 1].elements;
  for (var i = 0; i < buttons.length; ++i)
    if (buttons[i].tagName === 'BUTTON' && buttons[i].value === 'YUNDA') { buttons[i].click(); break; }
  return true;
})JS";

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    const int orders = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;

    FixtureServer server;
    if (!server.start())
        return 1;
    ShippingSite site(server);
    Marketplace::setBase(server.base());

    TestFolders folders;
    createOrderDatabase(orderDatabasePath(folders.home()));
    TGlobal settings(TGlobal::Program::Main, folders.homeFile(QStringLiteral("kestrow.ini")));
    Tdbhouse dbhouse;
    dbhouse.open(folders.home());
    for (int i = 0; i < orders; ++i)
        OrderRows::insertOrder(dbhouse.database(), QStringLiteral("买家"), Clock::today(), i + 1,
                               {{QStringLiteral("ddh"), number(i)},
                                {QStringLiteral("kdmc"), QStringLiteral("韵达快运")},
                                {QStringLiteral("kddh"), QStringLiteral("YD%1").arg(i)},
                                {QStringLiteral("mfbz"), QStringLiteral("备注")}});
    ScriptedPrompter prompter;
    prompter.defaultAnswer = true;

    TFormzzfh window(dbhouse, settings);
    window.resize(1200, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    if (!QTest::qWaitFor([&] { return !window.busy(); }, 20000))
        return 1;
    DataSet &qzzfh = *dbhouse.qzzfh();
    qzzfh.setSql(QStringLiteral("select * from tb_ddb where length(ddh)=14 order by iid"));
    qzzfh.setUpdateTable(QStringLiteral("tb_ddb"));
    qzzfh.open();

    QElapsedTimer timer;
    timer.start();
    if (qEnvironmentVariableIsSet("BENCH_STEPS")) {
        QObject::connect(&window, &TFormzzfh::progressShown, [&](const QString &text) {
            std::printf("%lld %s\n", timer.elapsed(), qPrintable(text));
        });
        QObject::connect(window.EmbeddedWB1(), &WebBrowser::navigateComplete, [&](const QUrl &url) {
            std::printf("%lld url %s\n", timer.elapsed(), qPrintable(url.toString()));
        });
        QObject::connect(
            window.EmbeddedWB1(), &WebBrowser::documentComplete, [&](const QUrl &url, bool ok) {
                std::printf("%lld done %d %s\n", timer.elapsed(), ok, qPrintable(url.toString()));
            });
    }
    window.spSkinButton11Click();
    const double runMs = double(timer.elapsed()) / orders;
    const int shipped =
        OrderRows::scalar(dbhouse.database(),
                          QStringLiteral("select count(*) from tb_ddb where sffh='是'"))
            .toInt();

    // The floor, in the same browser, for as many orders again.
    WebBrowser &browser = *window.EmbeddedWB1();
    const QString detail = server.base() + QStringLiteral("/user/order_detail_new.htm");
    timer.restart();
    for (int i = 0; i < orders; ++i) {
        browser.navigate(server.base() + QStringLiteral("/user/consign.htm?trade_id=") +
                         number(orders + i));
        QElapsedTimer step;
        step.start();
        browser.waitUntilComplete();
        if (qEnvironmentVariableIsSet("BENCH_STEPS"))
            std::printf("load %lld\n", step.elapsed());
        // The detail page may commit while the script returns.
        QEventLoop loop;
        bool arrived = false;
        QObject::connect(&browser, &WebBrowser::navigateComplete, &loop, [&](const QUrl &url) {
            if (url.toString().startsWith(detail)) {
                arrived = true;
                loop.quit();
            }
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        browser.runScriptWithArgs(QString::fromUtf8(bareScript),
                                  {QStringLiteral("备注"), QStringLiteral("YD%1").arg(i)});
        if (!arrived)
            loop.exec();
        browser.waitUntilComplete();
        if (qEnvironmentVariableIsSet("BENCH_STEPS"))
            std::printf("submit %lld\n", step.elapsed());
    }
    const double floorMs = double(timer.elapsed()) / orders;

    std::printf("orders: %d, shipped: %d\n", orders, shipped);
    std::printf("batch run:   %.1f ms per order\n", runMs);
    std::printf("bare script: %.1f ms per order\n", floorMs);
    std::printf("ratio:       %.2f (target 1.5)\n", runMs / floorMs);
    return shipped == orders ? 0 : 1;
}
