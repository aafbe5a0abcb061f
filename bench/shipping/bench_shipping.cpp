// Ships a batch of orders (200 by default) through the auto-shipping window against the
// fixture marketplace on 127.0.0.1, several times on fresh orders, and prints the time per
// order of each run, beside the floor: one bare script per order in the same browser that
// loads the same shipping page, fills the remark and the waybill number, submits and waits for
// the order detail page.
//
// Usage: bench_shipping [orders] [runs]   (default 200 orders, 3 runs)

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include "barcodecheckcontroller.h"
#include "barcodecheckpanel.h"
#include "benchfigures.h"
#include "clock.h"
#include "dataset.h"
#include "fixtureserver.h"
#include "marketplace.h"
#include "orderdatabase.h"
#include "orderdatamodule.h"
#include "orderrows.h"
#include "programsettings.h"
#include "scanlistcontroller.h"
#include "scanlistpanel.h"
#include "scriptedprompter.h"
#include "shippingdata.h"
#include "shippinglistpanel.h"
#include "shippingsite.h"
#include "shippingwindow.h"
#include "testfolders.h"
#include "webbrowser.h"

namespace {

// Builds a 14-digit order number as 20000000000000 + i, so i = 5 gives "20000000000005". Every
// number has the same length, so the list's text comparison ddh >= :first and ddh <= :last follows
// numeric order and picks exactly one run's slice.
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
    // Unless a platform is already chosen, the benchmark runs without a display.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int orders = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
    // The run count is at least 1. The order count is taken as given.
    const int runs = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 3;

    FixtureServer server;
    if (!server.start())
        return 1;
    ShippingSite site(server);
    Marketplace::setBase(server.base());

    TestFolders folders;
    createOrderDatabase(orderDatabasePath(folders.home()));
    ProgramSettings settings(ProgramSettings::Program::Main,
                             folders.homeFile(QStringLiteral("kestrow.ini")));
    OrderDataModule dataModule;
    dataModule.open(folders.home());
    // All runs' orders are inserted up front, numbered 0 to orders*runs-1. With 200 orders and 3
    // runs that is 600 rows, and run r ships numbers r*200 to r*200+199.
    for (int i = 0; i < orders * runs; ++i)
        OrderRows::insertOrder(dataModule.database(), QStringLiteral("买家"), Clock::today(), i + 1,
                               {{QStringLiteral("ddh"), number(i)},
                                {QStringLiteral("kdmc"), QStringLiteral("韵达快运")},
                                {QStringLiteral("kddh"), QStringLiteral("YD%1").arg(i)},
                                {QStringLiteral("mfbz"), QStringLiteral("备注")}});
    ScriptedPrompter prompter;
    prompter.defaultAnswer = true;

    ShippingData data(dataModule);
    ShippingWindow window(data, settings);
    window.resize(1200, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    // Waits up to 20 s for the window's start-up work to end, so redefining the shipping list
    // below does not race it.
    if (!QTest::qWaitFor([&] { return !window.busy(); }, 20000))
        return 1;
    DataSet &shippingList = *data.shippingList();
    // Replaces the shipping list's query with one bounded by the :first and :last parameters, so
    // each run opens only its own slice. The update table names where the list's changes are
    // written.
    shippingList.setSql(QStringLiteral(
        "select * from tb_ddb where length(ddh)=14 and ddh>= :first and ddh<= :last order by iid"));
    shippingList.setUpdateTable(QStringLiteral("tb_ddb"));

    QElapsedTimer timer;
    timer.start();
    // With BENCH_STEPS set, each progress text, finished navigation and finished load is printed
    // with the milliseconds since the timer last restarted.
    if (qEnvironmentVariableIsSet("BENCH_STEPS")) {
        QObject::connect(&window, &ShippingWindow::progressShown, [&](const QString &text) {
            std::printf("%lld %s\n", timer.elapsed(), qPrintable(text));
        });
        QObject::connect(
            window.listPanel().browser(), &WebBrowser::navigateComplete, [&](const QUrl &url) {
                std::printf("%lld url %s\n", timer.elapsed(), qPrintable(url.toString()));
            });
        QObject::connect(window.listPanel().browser(), &WebBrowser::documentComplete,
                         [&](const QUrl &url, bool ok) {
                             std::printf("%lld done %d %s\n", timer.elapsed(), ok,
                                         qPrintable(url.toString()));
                         });
    }
    // Each run ships orders of its own; the figure is per order.
    using namespace BenchFigures;
    Runs perOrder;
    for (int run = 0; run < runs; ++run) {
        shippingList.close();
        // Run 1 with 200 orders sets first = number(200) and last = number(399).
        shippingList.setParam(QStringLiteral("first"), number(run * orders));
        shippingList.setParam(QStringLiteral("last"), number(run * orders + orders - 1));
        shippingList.open();
        timer.restart();
        // The elapsed time is read right after shipAll() returns, so the figure covers what it
        // does before returning.
        window.list().shipAll();
        // For example, 30000 ms for 200 orders is recorded as 150 ms per order.
        perOrder.add(double(timer.elapsed()) / orders);
    }
    // Counts every row marked shipped in the whole table. The exit status at the end requires it
    // to equal orders*runs.
    const int shipped =
        OrderRows::scalar(dataModule.database(),
                          QStringLiteral("select count(*) from tb_ddb where sffh='是'"))
            .toInt();

    // The floor, in the same browser, for as many orders again.
    WebBrowser &browser = *window.listPanel().browser();
    // A finished navigation whose URL starts with this prefix marks a floor submit as arrived.
    const QString detail = server.base() + QStringLiteral("/user/order_detail_new.htm");
    Runs floorPerOrder;
    for (int run = 0; run < runs; ++run) {
        timer.restart();
        for (int i = 0; i < orders; ++i) {
            browser.navigate(server.base() + QStringLiteral("/user/consign.htm?trade_id=") +
                             number(orders * runs + run * orders + i));
            QElapsedTimer step;
            step.start();
            // The shipping page must be loaded before the script looks up its fields by id.
            browser.waitUntilComplete();
            if (qEnvironmentVariableIsSet("BENCH_STEPS"))
                std::printf("load %lld\n", step.elapsed());
            // The detail page may commit while the script returns.
            QEventLoop loop;
            bool arrived = false;
            // The handler is connected before the script runs, and arrived records a signal that
            // fires while the script is still returning, so exec() is skipped instead of waiting
            // for a signal already gone. Connecting with &loop as context drops the connection
            // when the loop is destroyed, so handlers do not pile up over the orders.
            QObject::connect(&browser, &WebBrowser::navigateComplete, &loop, [&](const QUrl &url) {
                if (url.toString().startsWith(detail)) {
                    arrived = true;
                    loop.quit();
                }
            });
            // Caps the wait at 10 s. If the detail page never arrives, the loop still ends and the
            // whole wait counts in the run's time.
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            browser.runScriptWithArgs(QString::fromUtf8(bareScript),
                                      {QStringLiteral("备注"), QStringLiteral("YD%1").arg(i)});
            if (!arrived)
                loop.exec();
            // After the navigation to the detail page, waits for that page to finish loading
            // before the next order.
            browser.waitUntilComplete();
            if (qEnvironmentVariableIsSet("BENCH_STEPS"))
                std::printf("submit %lld\n", step.elapsed());
        }
        floorPerOrder.add(double(timer.elapsed()) / orders);
    }

    std::printf("orders: %d a run, %d runs, shipped: %d\n", orders, runs, shipped);
    compare("batch run, per order", perOrder, "bare script in the same browser, per order",
            floorPerOrder, 1.5);
    // Fails when any seeded order is left unshipped.
    return shipped == orders * runs ? 0 : 1;
}
