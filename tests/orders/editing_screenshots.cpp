// Draws the single-order page, the line editor, the address editor and the pick list over the
// editing rows to PNG files, with the status tabs, the merge view, the date boxes of the
// statistics windows, the import log and the save dialog as a seller sees them at 1366x768:
// editing_screenshots [folder]. For looking at, not a test.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "editingwindow.h"
#include "groupitemdialog.h"
#include "mergeview.h"
#include "messageboxprompter.h"
#include "orderimportwindow.h"
#include "receiveraddressdialog.h"
#include "salesquerywindow.h"
#include "shippingstatisticswindow.h"
#include "singleorderpage.h"
#include "translations.h"
#include "usertabwidget.h"
#include "valuepickwindow.h"

namespace {

// Runs pending events first so layout and painting are finished before the grab. It prints each
// path so the caller can see which files were written.
void save(QWidget *widget, const QString &folder, const char *name)
{
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    widget->grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

// The whole screen, for what opens in a window of its own (a pop-up menu).
void saveScreen(const QString &folder, const char *name)
{
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    // Window id 0 grabs the whole primary screen, which is how a pop-up shown as its own top-level
    // window gets into the picture.
    QGuiApplication::primaryScreen()->grabWindow(0).save(path);
    std::printf("%s\n", qPrintable(path));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Translations::loadChinese(app);
    // The style sheet is applied only if the skin file opens; otherwise the pictures show the
    // default look.
    QFile skin(QStringLiteral(KESTROW_SKIN));
    if (skin.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(skin.readAll()));
    // Pictures go to the folder given as the first argument, or to the current directory.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();

    EditingWindow w;
    w.window()->resize(1366, 768);
    w.window()->showPage(MainWindow::Page::SingleOrder);
    // Row 13 is made current before the single-order page is entered, so that page shows that
    // order.
    w.current(13);
    SingleOrderPage *page = w.editing()->singleOrderPage();
    page->pageEntered();
    page->unitPriceBox()->setText(QStringLiteral("128.5"));
    page->quantityBox()->setText(QStringLiteral("2"));
    // The pickers show beside a box that has the focus; all at once here.
    for (const char *name : {"BitBtn3", "BitBtn4", "BitBtn5", "BitBtn6"})
        page->findChild<QPushButton *>(QString::fromLatin1(name))->show();
    save(w.window(), folder, "single_order_page.png");

    // The keyboard focus on a toolbar button and on the status tabs, and a toolbar pop-up
    // opened from the keyboard, which opens under its button wherever the pointer rests.
    w.window()->showPage(MainWindow::Page::OrderList);
    // Focus frames are drawn only in an active window. If the window does not become active the
    // run still goes on, after printing a note.
    w.window()->activateWindow();
    if (!QTest::qWaitForWindowActive(w.window()))
        std::printf("the window is not active: no focus is drawn\n");
    // The pointer is moved well away from the toolbar so the picture shows where the pop-up opens
    // relative to its button.
    QCursor::setPos(w.window()->mapToGlobal(QPoint(700, 600)));
    auto *shops = w.window()->findChild<QToolButton *>(QStringLiteral("ToolButton1"));
    shops->setFocus(Qt::TabFocusReason);
    QTest::keyClick(shops, Qt::Key_Tab);
    saveScreen(folder, "focus_toolbar_button.png");
    // Space is sent to whatever Tab moved the focus to, which opens that button's pop-up. The wait
    // gives the pop-up time to appear before the screen is grabbed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::qWait(300);
    saveScreen(folder, "toolbar_popup_from_keyboard.png");
    // The pop-up is closed so it does not hold the input during the later steps.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    QTabBar *statusTabs = w.page()->statusTabs()->tabBar();
    statusTabs->setFocus(Qt::TabFocusReason);
    QTest::qWait(100);
    saveScreen(folder, "focus_status_tabs.png");

    // The list: 买家店铺名称 clicked on "全部" far to the right, then "已付款" opened for the
    // first time, then back.
    w.window()->showPage(MainWindow::Page::OrderList);
    // A very large total in row 13 tests whether the amount column shows the whole number once the
    // list is queried again.
    OrderRows::exec(w.db(), QStringLiteral("update tb_ddb set hjje=8880057.1 where iid=13"));
    w.requery();
    DataGrid *all = w.page()->grid(StatusTab::All);
    QApplication::processEvents();
    // The list is scrolled to its right end before tbyhm becomes the current column, so the click
    // happens far to the right.
    all->view()->horizontalScrollBar()->setValue(all->view()->horizontalScrollBar()->maximum());
    all->setCurrentColumn(all->columnIndex(QStringLiteral("tbyhm")));
    save(w.window(), folder, "tab_all_after_click.png");
    w.page()->setActiveTab(StatusTab::Paid);
    QTest::qWait(200);
    save(w.window(), folder, "tab_paid_first_open.png");
    w.page()->setActiveTab(StatusTab::All);
    QTest::qWait(200);
    save(w.window(), folder, "tab_all_again.png");
    all->view()->horizontalScrollBar()->setValue(0);
    all->setCurrentColumn(all->columnIndex(QStringLiteral("hjje")));
    QTest::qWait(200);
    save(w.window(), folder, "list_numbers_whole.png");
    // Item rows of an imported order with a 19-digit number: the "_2" rows told apart.
    OrderRows::exec(w.db(), QStringLiteral("update tb_ddb set ddh='1261123000051234567' "
                                           "where iid=11"));
    OrderRows::exec(w.db(), QStringLiteral("update tb_ddb set ddh='1261123000051234567_2' "
                                           "where iid=12"));
    OrderRows::exec(w.db(), QStringLiteral("update tb_ddb set ddh='1261123000051234567_12' "
                                           "where iid=13"));
    w.requery();
    all->setCurrentColumn(all->columnIndex(QStringLiteral("ddh")));
    QTest::qWait(200);
    save(w.window(), folder, "list_order_numbers_whole.png");

    w.window()->showPage(MainWindow::Page::OrderList);
    w.setView(true);
    QTest::qWait(100);
    save(w.window(), folder, "merge_view_before_a_press.png");
    // Presses the list row that holds iid 9, found through listed(), in the merge view.
    w.pressRow(w.page()->grid(StatusTab::All), w.listed().indexOf(9));
    QTest::qWait(100);
    save(w.window(), folder, "merge_view_items.png");
    // iid 10 is made the current group row before the line editor is built from the merge view's
    // groupRowIid().
    w.items()->locate(QStringLiteral("iid"), 10);
    GroupItemDialog lineEditor(*w.fixture.dataModule(), GroupItemDialog::Mode::Edit,
                               w.fixture.orderList()->mergeView()->groupRowIid(), w.window());
    lineEditor.show();
    // BitBtn1 is shown by hand so the button appears in the picture.
    lineEditor.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->show();
    save(&lineEditor, folder, "line_editor.png");
    lineEditor.close();

    ReceiverAddressDialog addressEditor(
        w.db(), {QStringLiteral("2011-05-21"), QStringLiteral("2011-05-28"), QString(), QString()},
        w.window());
    addressEditor.setCouriers({QStringLiteral("圆通速递"), QStringLiteral("中通速递")});
    GroupReceiver receiver;
    receiver.hbxh = 8;
    receiver.sfrxm = QStringLiteral("王小明");
    receiver.sjh = QStringLiteral("13900000000");
    receiver.sfsf = QStringLiteral("北京");
    receiver.sfsq = QStringLiteral("北京市");
    receiver.sfdq = QStringLiteral("海淀区");
    receiver.sfrdz = QStringLiteral("北京市海淀区中关村大街1号");
    receiver.kdmc = QStringLiteral("圆通速递");
    receiver.bz = QStringLiteral("请尽快发货");
    addressEditor.showReceiver(receiver);
    addressEditor.show();
    save(&addressEditor, folder, "address_editor.png");
    addressEditor.close();

    // The pick-list data set is re-pointed at the courier table, with a long alias as its column
    // name. The same text is passed to ValuePickWindow as its column heading.
    DataSet *choices = w.fixture.dataModule()->pickLists();
    choices->close();
    choices->setSql(QStringLiteral(
        "select kdmc as 快递名称可用键盘上下箭头选择也可移动鼠标中间滚轮 from tb_kdmcb "));
    choices->open();
    ValuePickWindow pick(*choices,
                         {QStringLiteral("快递名称可用键盘上下箭头选择也可移动鼠标中间滚轮")});
    pick.show();
    save(&pick, folder, "pick_list.png");
    pick.reject();

    ShippingStatisticsWindow shippingStatistics(*w.fixture.dataModule(), w.window());
    shippingStatistics.show();
    save(&shippingStatistics, folder, "shipping_statistics_dates.png");
    shippingStatistics.close();
    SalesQueryWindow salesQuery(*w.fixture.dataModule(), {}, {}, w.window());
    salesQuery.resize(1366, 700);
    salesQuery.show();
    save(&salesQuery, folder, "sales_query_dates.png");
    salesQuery.close();

    // An import whose amounts and dates were defaulted: the log page.
    const QString csv = QDir(folder).filePath(QStringLiteral("import-sample.csv"));
    {
        QFile file(csv);
        // The run stops with exit code 1 if the sample file cannot be written.
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QStringList lines;
        QStringList header;
        // The header has 25 columns. Each of the six rows fills only columns 0, 1, 3, 4, 12, 13,
        // 18 and 19, leaving the rest empty.
        for (int c = 1; c <= 25; ++c)
            header << QStringLiteral("列%1").arg(c);
        lines << header.join(QLatin1Char(','));
        for (int r = 0; r < 6; ++r) {
            QStringList row(25);
            row[0] = QString::number(123456789012345678LL + r);
            row[1] = QStringLiteral("买家%1").arg(r);
            row[3] = QStringLiteral("五十九元八角");
            row[4] = QStringLiteral("八元");
            row[12] = QStringLiteral("收货人%1").arg(r);
            row[13] =
                QStringLiteral("浙江省 杭州市 西湖区 文三路%1号 东方大厦十二楼一二零八室").arg(r);
            row[18] = QStringLiteral("昨天");
            row[19] = QStringLiteral("连衣裙 雪纺 碎花 长款 夏季新款 修身显瘦 第%1款").arg(r);
            lines << row.join(QLatin1Char(','));
        }
        // Lines are joined with CRLF and the file has no final line break.
        file.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    }
    OrderImportWindow import(Marketplace::Taobao, *w.fixture.dataModule(),
                             QStringLiteral("我的小店"));
    import.resize(1200, 640);
    import.show();
    import.readFile(csv);
    while (import.jobRunning()) // read off the window's thread
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    save(&import, folder, "import_log.png");
    // Prints where the log's horizontal scroll bar ended up, to show whether long lines pushed it
    // sideways.
    if (auto *log = import.findChild<QPlainTextEdit *>(QStringLiteral("Memo1")))
        std::printf("import log scrolled to %d of %d\n", log->horizontalScrollBar()->value(),
                    log->horizontalScrollBar()->maximum());
    import.close();

    // The program's save dialog over the folder of these pictures.
    QDir(folder).mkpath(QStringLiteral("备份"));
    MessageBoxPrompter boxes;
    // saveFileName blocks inside the modal dialog, so the timer has to be set before the call.
    // After 1.5 s it grabs and closes whatever modal widget is active; if none is active, nothing
    // is saved and the call waits for the user.
    QTimer::singleShot(1500, [&folder] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            save(dialog, folder, "save_dialog.png");
            dialog->close();
        }
    });
    boxes.saveFileName(QStringLiteral("导出到Excel"),
                       QDir(folder).filePath(QStringLiteral("订单.xlsx")),
                       QStringLiteral("Excel 文件 (*.xlsx)"), nullptr);
    return 0;
}
