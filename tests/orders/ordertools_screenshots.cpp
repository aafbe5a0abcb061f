// Takes pictures of the import window with staged Chinese rows, the shipping statistics
// preview and the combined query for a look by eye:
//   ordertools_screenshots [folder]   (default /tmp)
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include "clock.h"
#include "combinedquerydialog.h"
#include "dataset.h"
#include "importmapping.h"
#include "importstore.h"
#include "orderdatabase.h"
#include "orderdatamodule.h"
#include "orderimportwindow.h"
#include "orderstatisticsstore.h"
#include "query.h"
#include "report.h"
#include "reportdataregistry.h"
#include "reportpreview.h"
#include "spreadsheet.h"
#include "sqlvalue.h"
#include "testfolders.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    // Without the skin file, the pictures are taken in the default style.
    QFile skin(qEnvironmentVariable("KESTROW_SOURCE_DIR") + QStringLiteral("/resources/skin.qss"));
    if (skin.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(skin.readAll()));
    const QDate today(2011, 5, 28);
    // A fixed clock makes the dates shown agree with the import date and the statistics period.
    Clock::setFixed(QDateTime(today, QTime(10, 0)));

    TestFolders folders;
    QDir(folders.home()).mkpath(QStringLiteral("dat"));
    // The dat folder is made first, then the database is created at its path under the test home.
    // The data module's connection serves every window below.
    createOrderDatabase(orderDatabasePath(folders.home()));
    OrderDataModule dataModule;
    dataModule.open(folders.home());
    const Connection db = dataModule.database();

    // Staged rows as a Taobao file gives them.
    Spreadsheet sheet;
    // Twenty-five empty titles. Each column the Taobao mapping reads gets its title at its 1-based
    // cell.
    QStringList header(25);
    for (const ImportMapping::Column &column : ImportMapping::columnsRead(Marketplace::Taobao))
        header[column.cell - 1] = column.title;
    sheet.rows << header;
    const char *const names[] = {"连衣裙 雪纺 碎花", "男士衬衫 长袖", "运动鞋 透气",
                                 "纯棉袜子 五双装"};
    const char *const buyers[] = {"张三", "李小红", "王五", "赵六"};
    const char *const addresses[] = {
        "浙江省 杭州市 西湖区 文三路1号", "上海 上海市 浦东新区 世纪大道2号",
        "广东省 深圳市 南山区 科技园3号", "江苏省 南京市 鼓楼区 中山路4号"};
    // Twelve rows cycle through the four names, buyers and addresses by r % 4. For example, r = 5
    // gives 李小红, 男士衬衫 and an amount of 64.8.
    for (int r = 0; r < 12; ++r) {
        QStringList row(25);
        row[0] = QString::number(123456789012345678LL + r);
        row[1] = QString::fromUtf8(buyers[r % 4]);
        row[3] = QStringLiteral("%1").arg(59.8 + r);
        row[4] = QStringLiteral("8");
        row[6] = row[3];
        row[10] = QStringLiteral("买家已付款，等待卖家发货");
        row[11] = QStringLiteral("请尽快发货，谢谢");
        row[12] = QStringLiteral("收货人%1").arg(r + 1);
        row[13] = QString::fromUtf8(addresses[r % 4]);
        row[14] = QStringLiteral("快递");
        // The leading apostrophe keeps each phone number as text, the way a spreadsheet export
        // writes it.
        row[15] = QStringLiteral("'0571-8888666%1").arg(r % 10);
        row[16] = QStringLiteral("'1380013800%1").arg(r % 10);
        // r % 8 spreads the times over 2011-05-20 to 2011-05-27.
        row[18] = QStringLiteral("2011-05-2%1 10:11:12").arg(r % 8);
        row[19] = QString::fromUtf8(names[r % 4]);
        row[21] = QStringLiteral("No:YT10000%1").arg(r);
        row[22] = QStringLiteral("圆通");
        // Quantities cycle 1, 2, 3.
        row[24] = QStringLiteral("%1").arg(1 + r % 3);
        sheet.rows << row;
    }
    ImportStore store(db);
    // The sheet is mapped for this shop, date and file name, then its rows are staged so the
    // import window has rows to list.
    store.stage(ImportMapping::read(sheet, Marketplace::Taobao, QStringLiteral("我的小店"), today,
                                    QStringLiteral("orders.csv"))
                    .rows,
                Marketplace::Taobao);
    OrderImportWindow import(Marketplace::Taobao, dataModule, QStringLiteral("我的小店"));
    import.resize(1200, 640);
    import.show();
    // Lets the window lay itself out and paint before it is grabbed. The same holds at each
    // processEvents below.
    QApplication::processEvents();
    import.fileBox()->setText(QStringLiteral("/home/seller/下载/ExportOrderList201105.csv"));
    QApplication::processEvents();
    import.grab().save(folder + QStringLiteral("/kestrow-import-window.png"));

    // Shipped rows copied in, then counted.
    store.copyToOrders();
    Query shipped(db);
    shipped.setSql(QStringLiteral("update tb_ddb set sffh='是', ys='红', cm='M'"));
    shipped.exec();
    // The refill covers the thirty days up to today's midnight, under the report title passed in.
    OrderStatisticsStore(db).refillShippingStatistics(
        QDateTime(today.addDays(-30), QTime(0, 0)), QDateTime(today, QTime(0, 0)),
        QStringLiteral("日期从:2011-04-28到:2011-05-28发货统计报表"));
    DataSet statistics(QStringLiteral("qfhls"));
    statistics.setDatabase(db);
    OrderStatisticsStore::openShippingStatistics(statistics);
    ReportDataRegistry registry;
    // The report finds its data by this name, so the name must match the one fhtj.rmf uses.
    registry.add(QStringLiteral("qftjb_s"), &statistics);
    Report report(&registry);
    report.load(qEnvironmentVariable("KESTROW_SOURCE_DIR") + QStringLiteral("/report/fhtj.rmf"));
    ReportPreview preview(&report);
    preview.resize(1200, 800);
    preview.start();
    // Every page is prepared before showing; the zoom is set once the preview is visible.
    preview.prepareAll();
    preview.show();
    preview.setZoomMode(ReportPreview::ZoomMode::PageWidth);
    QApplication::processEvents();
    preview.grab().save(folder + QStringLiteral("/kestrow-statistics-preview.png"));

    CombinedQueryDialog query(dataModule);
    query.show();
    QApplication::processEvents();
    // Only fills the boxes for the picture; no query is run.
    query.receiverNameBox()->setText(QStringLiteral("收货人"));
    query.buyerShopBox()->setText(QStringLiteral("李"));
    QApplication::processEvents();
    query.grab().save(folder + QStringLiteral("/kestrow-combined-query.png"));
    return 0;
}
