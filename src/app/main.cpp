#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTableView>

#include "capturepage.h"
#include "datagrid.h"
#include "dbhouse.h"
#include "gridfinddialog.h"
#include "productwindow.h"
#include "formmain.h"
#include "backupwindow.h"
#include "global.h"
#include "gridtoolcommands.h"
#include "groupgrid.h"
#include "maintenancecommands.h"
#include "messageboxprompter.h"
#include "noteprinting.h"
#include "orderediting.h"
#include "orderlistcontroller.h"
#include "orderlistpage.h"
#include "orderstatuswindow.h"
#include "ordertoolcommands.h"
#include "paths.h"
#include "valuepickwindow.h"
#include "programtitles.h"
#include "recordscommands.h"
#include "shippinglaunchers.h"
#include "shippingwindow.h"
#include "singleinstance.h"
#include "startupreport.h"
#include "translations.h"
#include "watchdog.h"
#include "waybillprinting.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    QApplication::setApplicationName(ProgramTitle::mainProgram());
    MessageBoxPrompter::installAsDefault();
    Translations::loadChinese(app);

    // A second start brings the running copy to the front and ends at once, before it
    // reads the settings (it would write stale ones back over the running copy's saves),
    // touches the database or shows a window of its own.
    SingleInstance instance(QApplication::applicationName(), Paths::programFolder());
    if (!instance.claim())
        return instance.failed() ? 1 : 0;

    // Lives for the whole run; its destructor writes the settings file.
    TGlobal global(TGlobal::Program::Main);
    TGlobal::setInstance(&global);

    QFile skin(QStringLiteral(":/skin.qss"));
    if (skin.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(skin.readAll()));

    Tdbhouse dbhouse;
    TFormmain formmain(dbhouse, global);
    // The list page is part of the window: made while the order list is still closed, its
    // ten grids take the start-up list once instead of each laying out its rows on creation.
    OrderListController orderList(formmain, dbhouse);
    StartupReport::watchIfAsked(orderList.page()->grid(StatusTab::All)->view()->viewport());
    if (!formmain.FormCreate())
        return 1;
    // The windows that live for the whole run belong to the main window.
    formmain.setForm2(new OrderStatusWindow(dbhouse.database(), &formmain));
    CapturePage::install(formmain, global, dbhouse);
    RecordsCommands::install(formmain);
    MaintenanceCommands::install(formmain);
    NotePrinting::install(formmain, WaybillPrinting::install(formmain));
    OrderEditing orderEditing(formmain, orderList, dbhouse);
    GridToolCommands::install(formmain, *orderList.page());
    // The product records window picks products for the list and the order forms.
    auto *formcpxx = new ProductWindow(dbhouse, &formmain);
    const ProductPicker pickProduct = [formcpxx]() -> std::optional<PickedProduct> {
        const std::optional<Product> product = formcpxx->pick();
        if (!product)
            return std::nullopt;
        return PickedProduct{product->name, product->model};
    };
    orderList.setProductPicker(pickProduct);
    orderEditing.setProductPicker(pickProduct);
    // The sales query's "统计分析" is the grid tools' group statistics.
    OrderToolCommands::install(formmain, pickProduct, [](DataGrid *grid) { GroupGrid(grid); });
    // The auto-shipping window, made last of the start-up windows, with the status pick list.
    ShippingLaunchers *shipping =
        ShippingLaunchers::install(formmain, global, dbhouse, *orderList.page());
    shipping->window().hooks().pickValue = [](const QRect &editor, DataSet &query,
                                              const QStringList &fields) {
        return PickValue(editor, query, fields);
    };
    shipping->window().hooks().findInGrid = [](DataGrid *grid) {
        FindInGrid(grid);
    };
    QObject::connect(&instance, &SingleInstance::restoreRequested, &formmain,
                     [&formmain] { formmain.restoreWindow(); });

    // Without a window manager a maximised window keeps its own size: fill the screen first.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        formmain.setGeometry(screen->availableGeometry());
    formmain.showMaximized();
    const int result = app.exec();
    TGlobal::setInstance(nullptr);
    return result;
}
