// Draws the single-order page, the line editor, the address editor and the pick list over the
// editing rows to PNG files: editing_screenshots [folder]. For looking at, not a test.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include "editingwindow.h"
#include "formhbxx.h"
#include "formxgdhxx.h"
#include "mergeview.h"
#include "pickvalue.h"
#include "singleorderpage.h"

namespace {

void save(QWidget *widget, const QString &folder, const char *name)
{
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    widget->grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QFile skin(QStringLiteral(KESTROW_SKIN));
    if (skin.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(skin.readAll()));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();

    EditingWindow w;
    w.window()->resize(1366, 768);
    w.window()->showPage(TFormmain::Page::SingleOrder);
    w.current(13);
    SingleOrderPage *page = w.editing()->singleOrderPage();
    page->pageEntered();
    page->seditxsdj()->setText(QStringLiteral("128.5"));
    page->seditgmsl()->setText(QStringLiteral("2"));
    save(w.window(), folder, "single_order_page.png");

    w.window()->showPage(TFormmain::Page::OrderList);
    w.setView(true);
    w.pressRow(w.page()->grid(StatusTab::All), w.listed().indexOf(9));
    w.items()->locate(QStringLiteral("iid"), 10);
    TFormhbxx lineEditor(*w.fixture.dbhouse(), TFormhbxx::Mode::Edit,
                         w.fixture.orderList()->mergeView()->groupRowIid(), w.window());
    lineEditor.show();
    save(&lineEditor, folder, "line_editor.png");
    lineEditor.close();

    TFormxgdhxx addressEditor(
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

    DataSet *choices = w.fixture.dbhouse()->ADOQuery2();
    choices->close();
    choices->setSql(QStringLiteral(
        "select kdmc as 快递名称可用键盘上下箭头选择也可移动鼠标中间滚轮 from tb_kdmcb "));
    choices->open();
    TFormSelect pick(*choices,
                     {QStringLiteral("快递名称可用键盘上下箭头选择也可移动鼠标中间滚轮")});
    pick.show();
    save(&pick, folder, "pick_list.png");
    pick.reject();
    return 0;
}
