/*
 * Runs the sales query dialog. The constructor builds a row of conditions (a date range, an
 * editable status box, and a product box with a picker button) above a read-only grid that shows
 * the query's data set, and it wires the buttons to the handlers. runQuery parses both dates and
 * fills the rows through OrderStatisticsStore::openSales with the status text and the product
 * text, then tells the user when nothing came back. runGroupStatistics hands the grid to the
 * injected hook, but only once rows are open and there is at least one. pickProduct copies a
 * picked product's name into the product box. open builds the dialog on the stack and runs it
 * modally; the rows are closed when the dialog closes and again in the destructor.
 */
#include "salesquerywindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "datagrid.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "datebox.h"
#include "explainederror.h"
#include "handlerguard.h"
#include "orderdatamodule.h"
#include "orderlistquery.h"
#include "orderstatisticsstore.h"
#include "programtitles.h"
#include "prompter.h"

// The initializers rely on the header's declaration order: m_salesRows must be created before
// m_salesRowsSource wraps it, and the header declares them in that order.
SalesQueryWindow::SalesQueryWindow(OrderDataModule &dataModule, ProductPicker pickProduct,
                                   GroupStatisticsHook groupGrid, QWidget *parent)
    : QDialog(parent), m_dataModule(dataModule),
      m_salesRows(dataModule.makeAttached(QStringLiteral("qxscx"),
                                          QStringLiteral("销售查询统计列表"), this)),
      m_salesRowsSource(OrderDataModule::makeSource(m_salesRows, this)),
      m_pickProduct(std::move(pickProduct)), m_groupGrid(std::move(groupGrid))
{
    setObjectName(QStringLiteral("TFormxstjcx"));
    setWindowTitle(QStringLiteral("销售查询统计"));
    resize(1100, 640);

    m_status = new QComboBox;
    m_status->setObjectName(QStringLiteral("ComboBox1"));
    m_status->setEditable(true);
    m_status->addItems({QStringLiteral("宝贝已买下，等待付款。"),
                        QStringLiteral("买家已确认，等待卖家发货"), QStringLiteral("等待买家付款"),
                        QStringLiteral("买家已付款，等待卖家发货"),
                        QStringLiteral("卖家已发货，等待买家确认"), QStringLiteral("交易成功"),
                        QStringLiteral("交易关闭"), QStringLiteral("退款中的订单"),
                        QStringLiteral("换货中的订单"), QStringLiteral("屯货")});
    // With no index selected and the edit text blanked, runQuery passes an empty status text
    // unless the user picks or types a status.
    m_status->setCurrentIndex(-1);
    m_status->setCurrentText(QString());
    m_status->setMinimumWidth(180);
    // Only the from and to boxes of the range are kept; their boxes and buttons are laid out
    // separately in the conditions row below.
    const DateRangeBoxes range = DateRangeBoxes::make(m_status);
    m_from = range.from;
    m_to = range.to;
    m_product = new QLineEdit;
    m_product->setObjectName(QStringLiteral("edit3"));
    auto *productButton = new QPushButton(QStringLiteral(">>>"));
    productButton->setObjectName(QStringLiteral("BitBtn3"));
    auto *run = new QPushButton(QStringLiteral("先查询"));
    run->setObjectName(QStringLiteral("spSkinButton1"));
    auto *group = new QPushButton(QStringLiteral("统计分析"));
    group->setObjectName(QStringLiteral("spSkinButton2"));
    auto *back = new QPushButton(QStringLiteral("返回"));
    back->setObjectName(QStringLiteral("spSkinButton3"));

    auto *conditions = new QGroupBox(QStringLiteral("查询条件"));
    auto *row = new QHBoxLayout(conditions);
    row->addWidget(new QLabel(QStringLiteral("日期从")));
    row->addWidget(m_from->box());
    row->addWidget(m_from->button());
    row->addWidget(new QLabel(QStringLiteral("到")));
    row->addWidget(m_to->box());
    row->addWidget(m_to->button());
    row->addWidget(new QLabel(QStringLiteral("订单状态")));
    row->addWidget(m_status);
    row->addWidget(new QLabel(QStringLiteral("产品名称")));
    row->addWidget(m_product);
    row->addWidget(productButton);
    row->addWidget(run);
    row->addWidget(group);
    row->addWidget(back);

    m_grid = new DataGrid;
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    // This runs after setObjectName above, so the grid gets "TFormxstjcx" as its owner name;
    // moving it before that call would hand the grid an empty name.
    m_grid->setOwnerClassName(objectName());
    m_grid->setModel(m_salesRowsSource);
    // The rows are only for viewing and for the group statistics, so the grid allows no editing.
    m_grid->setReadOnly(true);
    m_grid->setRowNumbers(true);
    // Each column names its field, its heading and its width; a few columns also pass false as a
    // fourth argument.
    m_grid->setColumns({
        DataGrid::Column::of("sfxz", "选中", 40),
        DataGrid::Column::of("qzbz", "旗帜", 40, false),
        DataGrid::Column::of("hbxh", "智能序号", 60),
        DataGrid::Column::of("tbyhm", "买家店铺名称", 100),
        DataGrid::Column::of("dysj", "打印日期", 90),
        DataGrid::Column::of("kdmc", "快递名称", 80),
        DataGrid::Column::of("sfrdz", "收货人地址", 180),
        DataGrid::Column::of("sfrxm", "收货人姓名", 70),
        DataGrid::Column::of("bz", "买家备注", 100),
        DataGrid::Column::of("mfbz", "卖方备注", 100),
        DataGrid::Column::of("ys", "颜色", 50),
        DataGrid::Column::of("cm", "尽码", 50),
        DataGrid::Column::of("cpmc", "商品名称", 150),
        DataGrid::Column::of("cpxhgg", "商品型号规格", 90, false),
        DataGrid::Column::of("hh", "商品编码", 80),
        DataGrid::Column::of("sfth", "屯货", 40),
        DataGrid::Column::of("tcmc", "套餐名称", 80, false),
        DataGrid::Column::of("sjh", "手机号码", 100),
        DataGrid::Column::of("dhhm", "电话", 100),
        DataGrid::Column::of("xsdj", "销售单价", 60),
        DataGrid::Column::of("ddzt", "订单状态", 150),
        DataGrid::Column::of("gmsl", "购买数量", 60),
        DataGrid::Column::of("hjje", "售价", 60),
        DataGrid::Column::of("ddh", "订单号", 130),
        DataGrid::Column::of("cjrq", "订单成交日期", 120),
        DataGrid::Column::of("kdps", "快递派送", 60),
        DataGrid::Column::of("kdfy", "快递费用", 60),
        DataGrid::Column::of("zzk", "折扣", 50),
        DataGrid::Column::of("mcdp", "卖出店铺", 90),
        DataGrid::Column::of("sjcjrq", "采集日期", 90),
        DataGrid::Column::of("kddh", "快递单号", 110),
        DataGrid::Column::of("sfdy", "是否已打印", 60),
        DataGrid::Column::of("iid", "", 40, false),
        DataGrid::Column::of("mjxz", "买家选择", 80),
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(conditions);
    layout->addWidget(m_grid, 1);

    // The three handlers that read or fill data go through connectGuarded, while "返回" only closes
    // the dialog and uses a plain connect.
    connectGuarded(run, &QPushButton::clicked, this, &SalesQueryWindow::runQuery);
    connectGuarded(group, &QPushButton::clicked, this, &SalesQueryWindow::runGroupStatistics);
    connectGuarded(productButton, &QPushButton::clicked, this, &SalesQueryWindow::pickProduct);
    connect(back, &QPushButton::clicked, this, &QDialog::close);
}

// The rows are closed and the grid's model is detached before QObject destroys the child widgets
// and the source model, so during teardown the grid holds no model.
SalesQueryWindow::~SalesQueryWindow()
{
    m_salesRows->close();
    m_grid->setModel(nullptr);
}

// The dialog lives on the stack and is destroyed when exec returns, so the caller gets no window
// back and each call starts with empty conditions.
void SalesQueryWindow::open(OrderDataModule &dataModule, const ProductPicker &pickProduct,
                            const GroupStatisticsHook &groupGrid, QWidget *parent)
{
    SalesQueryWindow window(dataModule, pickProduct, groupGrid, parent);
    window.exec();
}

QLineEdit *SalesQueryWindow::dateFromBox() const
{
    return m_from->box();
}

QLineEdit *SalesQueryWindow::dateToBox() const
{
    return m_to->box();
}

// Only a show the program triggers moves the focus to the from-date box; a spontaneous show from
// the window system, such as restoring a minimized window, leaves the focus where it was.
void SalesQueryWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        dateFromBox()->setFocus();
}

// This runs on every close, including through "返回", so the query's rows are not held open after
// the dialog is dismissed.
void SalesQueryWindow::closeEvent(QCloseEvent *event)
{
    m_salesRows->close();
    QDialog::closeEvent(event);
}

void SalesQueryWindow::runQuery()
{
    // An empty or unreadable date box ends the query with the conversion error.
    const QDateTime from = OrderListQuery::parseDateText(dateFromBox()->text());
    const QDateTime to = OrderListQuery::parseDateText(dateToBox()->text());
    // explainFailure runs the store call under the message "销售查询没有做完。", which describes a query
    // that did not finish.
    DataSet *rows = m_salesRows;
    explainFailure(QStringLiteral("销售查询没有做完。"), [&] {
        OrderStatisticsStore::openSales(*rows, from, to, m_status->currentText(),
                                        m_product->text());
    });
    // The check runs after the call returns, so an empty result gets a notice instead of an empty
    // grid with no explanation.
    if (rows->isEmpty())
        Prompter::instance().notice(ProgramTitle::mainProgram(),
                                    QStringLiteral("没有找到您需要的数据！"));
}

void SalesQueryWindow::runGroupStatistics()
{
    DataSet *rows = m_salesRows;
    // Nothing happens before the first "先查询", after an empty result, or when no grid tools
    // installed the hook.
    if (!rows->isOpen() || rows->isEmpty() || !m_groupGrid)
        return;
    m_groupGrid(m_grid);
}

void SalesQueryWindow::pickProduct()
{
    // With no picker installed the button does nothing.
    if (!m_pickProduct)
        return;
    // A cancelled pick gives an empty optional and leaves the typed product text as it was.
    if (const std::optional<PickedProduct> product = m_pickProduct())
        m_product->setText(product->name);
}
