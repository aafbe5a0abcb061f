// Shows the auto-shipping window over a shipping list with the fixture marketplace's shipping
// page of the current order in its browser, with the program's skin, and writes it to a PNG:
// shipping_screenshot <file.png> [scans|busy|yesno|question]; with "scans" the pre-scanned list
// is filled and the barcode check shows a group with two goods checked and a refused scan; with
// "busy" the busy line of the courier ranking shows; with "yesno" the 发货没有 cell is open on
// its list; with "question" the whole screen shows the run's question with a scan refused. Run it
// under a display (Xvfb) to see the page drawn. For looking at, not a test.
#include <optional>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "barcodecheckcontroller.h"
#include "barcodecheckpanel.h"
#include "clock.h"
#include "datagrid.h"
#include "dataset.h"
#include "fixtureserver.h"
#include "marketplace.h"
#include "messageboxprompter.h"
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

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nvprint"));
    QFile skin(QStringLiteral(KESTROW_SKIN));
    if (skin.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(skin.readAll()));
    const QString output =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("shipping.png");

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
    const QStringList buyers = {"张小燕", "李建国", "王芳芳", "赵敏", "刘洋洋的店", "陈晓明"};
    const QStringList couriers = {"韵达快运", "中通速递", "申通E物流",
                                  "EMS",      "顺丰速运", "圆通速递"};
    for (int i = 0; i < buyers.size(); ++i)
        OrderRows::insertOrder(
            dataModule.database(), buyers[i], Clock::today(), 100 + i,
            {{QStringLiteral("ddh"), QString::number(20130528000001LL + i)},
             {QStringLiteral("kdmc"), couriers[i]},
             {QStringLiteral("kddh"), QStringLiteral("1200%1").arg(34567 + i)},
             {QStringLiteral("cpmc"), QStringLiteral("纯棉短袖T恤 %1号").arg(i)},
             {QStringLiteral("sfrxm"), buyers[i]},
             {QStringLiteral("sfrdz"), QStringLiteral("浙江省 杭州市 西湖区 文三路%1号").arg(i)},
             {QStringLiteral("ddzt"), QStringLiteral("买家已付款，等待卖家发货")}});
    ScriptedPrompter prompter;
    ShippingData data(dataModule);
    ShippingWindow window(data, settings);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) ||
        !QTest::qWaitFor([&] { return !window.busy(); }, 10000))
        return 1;
    DataSet &shippingList = *data.shippingList();
    shippingList.setSql(QStringLiteral("select * from tb_ddb order by hbxh,iid"));
    shippingList.setUpdateTable(QStringLiteral("tb_ddb"));
    shippingList.open();
    shippingList.setCurrentRow(2);
    window.list().openShippingPage();
    window.listPanel().progressText()->setText(QStringLiteral("系统正在发第3条订单"));
    window.listPanel().progressText()->show();
    if (argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("scans")) {
        for (int i = 0; i < 3; ++i)
            OrderRows::insertOrder(
                dataModule.database(), buyers[1], Clock::today(), 101,
                {{QStringLiteral("ddh"), QStringLiteral("20130528000002_%1").arg(i + 2)},
                 {QStringLiteral("cpmc"), QStringLiteral("牛仔短裤 %1码").arg(28 + i)},
                 {QStringLiteral("cpxhgg"), QStringLiteral("NZ%1").arg(i)},
                 {QStringLiteral("ddzt"), QStringLiteral("买家已付款，等待卖家发货")}});
        for (int i = 0; i < 6; ++i) {
            QTest::keyClicks(window.scanPanel().scanEdit(),
                             QStringLiteral("1200%1").arg(34567 + i));
            QTest::keyClick(window.scanPanel().scanEdit(), Qt::Key_Return);
        }
        window.listPanel().browserTabs()->setCurrentWidget(&window.checkPanel());
        QTest::keyClicks(window.checkPanel().groupEdit(), QStringLiteral("101"));
        QTest::keyClick(window.checkPanel().groupEdit(), Qt::Key_Return);
        // The last one is refused: its red line shows beside the box.
        for (const char *code : {"NZ0", "NZ2", "6909999999990"}) {
            QTest::keyClicks(window.checkPanel().barcodeEdit(), QString::fromLatin1(code));
            QTest::keyClick(window.checkPanel().barcodeEdit(), Qt::Key_Return);
        }
    }
    if (argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("busy"))
        window.showBusy(true);
    if (argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("yesno")) {
        // The 发货没有 cell opened on purpose: its list of 是 and 否.
        QTableView *view = window.listPanel().shippingGrid()->view();
        view->setCurrentIndex(
            view->model()->index(1, shippingList.fieldIndex(QStringLiteral("sffh"))));
        QTest::keyClick(view, Qt::Key_F2);
        if (auto *list = qobject_cast<QComboBox *>(QApplication::focusWidget()))
            list->showPopup();
    }
    if (argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("question")) {
        // The run's question in its real box, over the window, with a scan refused meanwhile.
        MessageBoxPrompter boxes;
        Prompter::install(&boxes);
        bool saved = false;
        QTimer watch;
        watch.setInterval(50);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || saved)
                return;
            saved = true;
            watch.stop();
            QTest::keyClicks(box, QStringLiteral("1200999"));
            QTest::keyClick(box, Qt::Key_Return);
            QTest::qWait(1500);
            QGuiApplication::primaryScreen()->grabWindow(0).save(output);
            box->button(QMessageBox::No)->click();
        });
        watch.start();
        window.listPanel().browserTabs()->setCurrentWidget(&window.checkPanel());
        window.checkPanel().waybillEdit()->setFocus();
        window.list().shipListed();
        Prompter::install(nullptr);
        return saved ? 0 : 1;
    }
    QTest::qWait(1500);
    return window.grab().save(output) ? 0 : 1;
}
