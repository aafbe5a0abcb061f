/*
 * Builds the auto-shipping dialog: the order list over qzzfh, two embedded browsers, the
 * barcode-check tab, the pre-scanned waybill list, and the lower tabs of queries and runs. It
 * wires every button, menu item and scan box to a handler by object name. Each command runs
 * through runExclusive, which sets m_busy and turns the commands off. If a close arrived
 * meanwhile, the window closes once the command has returned. reject and openPage share
 * m_stopRequested and m_waitingBrowser, so a close can cut a page wait short. The runs themselves
 * are done by AutoShipper, and eventFilter handles the scan boxes' keys.
 */
#include "formzzfh.h"

#include <limits>
#include <stdexcept>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "autoshipper.h"
#include "brdateform.h"
#include "clock.h"
#include "datagrid.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "datebox.h"
#include "dbhouse.h"
#include "dbware.h"
#include "explainederror.h"
#include "global.h"
#include "handlerguard.h"
#include "helpers.h"
#include "intervals.h"
#include "loginforms.h"
#include "loginpassword.h"
#include "marketplace.h"
#include "programtitles.h"
#include "prompter.h"
#include "scanliststore.h"
#include "shippingstore.h"
#include "waybillnumbers.h"
#include "webbrowser.h"

namespace {

const QString messageTitle = ProgramTitle::mainProgram();
const QString pageTimeout = QStringLiteral("网页打开超时，请稍后再试！");

QList<DataGrid::Column> shippingColumns()
{
    QList<DataGrid::Column> columns = {
        DataGrid::Column::of("sfxz", "选中", 50),
        DataGrid::Column::of("hbxh", "智能序号", 60),
        DataGrid::Column::of("sffh", "发货没有", 60),
        DataGrid::Column::of("qzbz", "旗帜", 100, false),
        DataGrid::Column::of("kdmc", "快递名称", 93),
        DataGrid::Column::of("kddh", "快递单号", 100),
        DataGrid::Column::of("tbyhm", "买家店铺名称", 132),
        DataGrid::Column::of("sfsq", "市", 52),
        DataGrid::Column::of("sfth", "屯货", 42),
        DataGrid::Column::of("cjrq", "成交时间", 100),
        DataGrid::Column::of("sfrdz", "收货人地址", 135),
        DataGrid::Column::of("cpmc", "商品名称", 173),
        DataGrid::Column::of("ddzt", "订单状态", 154),
        DataGrid::Column::of("sfrxm", "收货人姓名", 60),
        DataGrid::Column::of("sjh", "手机号码", 57),
        DataGrid::Column::of("bz", "买家备注", 100),
        DataGrid::Column::of("mfbz", "卖方备注", 100),
        DataGrid::Column::of("ys", "颜色", 56, false),
        DataGrid::Column::of("cm", "尺码", 62, false),
        DataGrid::Column::of("cpxhgg", "商品型号规格", 83, false),
        DataGrid::Column::of("hh", "商品编码", 83),
        DataGrid::Column::of("tcmc", "套餐名称", 100, false),
        DataGrid::Column::of("dhhm", "电话", 89, false),
        DataGrid::Column::of("ddh", "订单号", 100),
        DataGrid::Column::of("mcdp", "卖出店铺", 132),
        DataGrid::Column::of("xsdj", "销售单价", 62, false),
        DataGrid::Column::of("gmsl", "购买数量", 59, false),
        DataGrid::Column::of("hjje", "售价", 70, false),
        DataGrid::Column::of("cjrq", "成交日期", 100, false),
        DataGrid::Column::of("kdps", "快递派送", 100, false),
        DataGrid::Column::of("kdfy", "快递费用", 70, false),
        DataGrid::Column::of("zzk", "折扣", 43, false),
        DataGrid::Column::of("sjcjrq", "采集日期", 100, false),
        DataGrid::Column::of("sfdy", "是否已打印", 73, false),
        DataGrid::Column::of("iid", "", 100, false),
        DataGrid::Column::of("mjxz", "买家选择", 80, false),
    };
    // These indices count from zero over the list above: 5 is kddh, 8 is sfth, 9 is the first
    // cjrq, and 12 is ddzt. Inserting or moving a column shifts these settings onto another field.
    columns[5].titleColour = QColor(Qt::cyan);
    columns[8].titleColour = QColor(Qt::red);
    columns[9].editButton = true;  // no action of its own
    columns[12].editButton = true; // the status picker
    return columns;
}

// The object name set here is what refusalLine uses to name the red line under a scan box.
QLineEdit *makeEdit(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QLabel *makeLabel(const char *text, QWidget *parent)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

} // namespace

TFormzzfh::TFormzzfh(Tdbhouse &dbhouse, TGlobal &settings, QWidget *parent)
    : QDialog(parent), m_dbhouse(dbhouse), m_settings(settings)
{
    setObjectName(QStringLiteral("TFormzzfh"));
    setWindowTitle(QStringLiteral("自动发货"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    m_shipper = std::make_unique<AutoShipper>(*this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(buildLeftPanel());

    m_pageControl1 = new QTabWidget(this);
    m_pageControl1->setObjectName(QStringLiteral("PageControl1"));
    m_tabSheet1 = buildShippingTab();
    m_pageControl1->addTab(m_tabSheet1, QStringLiteral("淘宝拍拍自动发货"));
    m_tabSheet2 = new QWidget(m_pageControl1);
    m_tabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto *logLayout = new QVBoxLayout(m_tabSheet2);
    m_memo3 = new QPlainTextEdit(m_tabSheet2);
    m_memo3->setObjectName(QStringLiteral("Memo3"));
    m_memo3->setLineWrapMode(QPlainTextEdit::NoWrap);
    logLayout->addWidget(m_memo3);
    m_pageControl1->addTab(m_tabSheet2, QStringLiteral("发货日志表"));
    layout->addWidget(m_pageControl1, 1);

    // Hidden controls that carry state.
    m_edit3 = makeEdit("Edit3", this);
    m_edit3->hide();
    // editiid starts at "0". DBGridEh6MouseDown overwrites it with the pressed row's iid, and
    // spSkinButton16Click locates that iid again after reopening the list.
    m_editiid = makeEdit("editiid", this);
    m_editiid->setText(QStringLiteral("0"));
    m_editiid->hide();
    m_memo2 = new QPlainTextEdit(this);
    m_memo2->setObjectName(QStringLiteral("Memo2"));
    m_memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo2->hide();

    // Browser events.
    m_embeddedWB1->setNewWindowBrowser(m_embeddedWB2);
    connect(m_embeddedWB1, &WebBrowser::navigateComplete, this,
            &TFormzzfh::EmbeddedWB1NavigateComplete2);
    connect(m_embeddedWB1, &WebBrowser::newWindowRequested, this,
            &TFormzzfh::EmbeddedWB1NewWindow2);
    // progressChanged gives a percent, so 100 is passed as the maximum. documentComplete passes 0
    // and 0, which progressGauge turns into hiding the bar and the label.
    connect(m_embeddedWB2, &WebBrowser::progressChanged, this,
            [this](int percent) { EmbeddedWB2ProgressChange(percent, 100); });
    connect(m_embeddedWB2, &WebBrowser::documentComplete, this,
            [this] { EmbeddedWB2ProgressChange(0, 0); });

    // Commands.
    const auto wire = [this](const char *name, void (TFormzzfh::*handler)()) {
        connectGuarded(button(QString::fromLatin1(name)), &QPushButton::clicked, this, handler);
    };
    wire("spSkinButton7", &TFormzzfh::spSkinButton7Click);
    wire("spSkinButton8", &TFormzzfh::spSkinButton8Click);
    wire("spSkinButton9", &TFormzzfh::spSkinButton9Click);
    wire("Button65", &TFormzzfh::Button65Click);
    wire("spSkinButton1", &TFormzzfh::spSkinButton1Click);
    wire("spSkinButton2", &TFormzzfh::spSkinButton2Click);
    wire("spSkinButton3", &TFormzzfh::spSkinButton3Click);
    wire("spSkinButton16", &TFormzzfh::spSkinButton16Click);
    wire("spSkinButton18", &TFormzzfh::spSkinButton18Click);
    wire("spSkinButton4", &TFormzzfh::spSkinButton4Click);
    wire("spSkinButton6", &TFormzzfh::spSkinButton6Click);
    wire("spSkinButton10", &TFormzzfh::spSkinButton10Click);
    wire("spSkinButton11", &TFormzzfh::spSkinButton11Click);
    wire("spSkinButton5", &TFormzzfh::spSkinButton5Click);
    // The grid's edit buttons go to DBGridEh6EditButtonClick, which acts only on the ddzt column.
    connectGuarded(m_dbGridEh6, &DataGrid::editButtonClicked, this,
                   &TFormzzfh::DBGridEh6EditButtonClick);
    // This is not wrapped in guarded: DBGridEh6MouseDown catches its own exceptions and only
    // writes the hidden editiid. It therefore also works during a command.
    connect(m_dbGridEh6->view(), &QTableView::pressed, this, [this] { DBGridEh6MouseDown(); });
    wireScanLists();
}

TFormzzfh::~TFormzzfh() = default;

// Every button goes into m_buttons. button() searches that list by name, and setCommandsEnabled
// walks it to turn the commands off.
QPushButton *TFormzzfh::makeButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    m_buttons.append(b);
    return b;
}

// This is a linear search that returns the first button with that object name, or null.
QPushButton *TFormzzfh::button(const QString &name) const
{
    for (QPushButton *b : m_buttons) {
        if (b->objectName() == name)
            return b;
    }
    return nullptr;
}

// Builds the pre-scanned waybill list: the scan box editkddh with its refusal line, the
// query-and-ship button, a menu of list actions, and DBGrid1 over qkdh_s. The menu actions only
// get object names here; wireScanLists finds them by those names and connects them.
QWidget *TFormzzfh::buildLeftPanel()
{
    auto *panel = new QGroupBox(QStringLiteral("预扫描快递单号批量发货"), this);
    panel->setObjectName(QStringLiteral("ExPanel1"));
    panel->setCheckable(true); // rolls the panel up
    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(makeLabel("扫描查询已生成的快递单号", panel));
    m_editkddh = makeEdit("editkddh", panel);
    layout->addWidget(m_editkddh);
    QLabel *refusal = refusalLine(m_editkddh, panel);
    refusal->setWordWrap(true); // the panel is narrow
    layout->addWidget(refusal);
    auto *row = new QHBoxLayout;
    row->addWidget(makeButton(QStringLiteral("spSkinButton5"), QStringLiteral("查询发货"), panel));
    m_spSkinMenuButton1 = new QToolButton(panel);
    m_spSkinMenuButton1->setObjectName(QStringLiteral("spSkinMenuButton1"));
    m_spSkinMenuButton1->setText(QStringLiteral("查看"));
    m_spSkinMenuButton1->setToolTip(QStringLiteral("查看"));
    m_spSkinPopupMenu3 = new QMenu(m_spSkinMenuButton1);
    m_spSkinPopupMenu3->setObjectName(QStringLiteral("spSkinPopupMenu3"));
    const char *const items[][2] = {{"N1", "删除一条快递单号"},
                                    {"MenuItem7", "清空快递单号列表"},
                                    {"N6", "将列表中快递单号设置为屯货"}};
    for (const auto &item : items)
        m_spSkinPopupMenu3->addAction(QString::fromUtf8(item[1]))
            ->setObjectName(QString::fromLatin1(item[0]));
    m_spSkinMenuButton1->setMenu(m_spSkinPopupMenu3);
    m_spSkinMenuButton1->setPopupMode(QToolButton::InstantPopup);
    row->addWidget(m_spSkinMenuButton1);
    layout->addLayout(row);
    m_dbGrid1 = new DataGrid(panel);
    m_dbGrid1->setObjectName(QStringLiteral("DBGrid1"));
    m_dbGrid1->setModel(m_dbhouse.qkdh_s());
    m_dbGrid1->setColumns({DataGrid::Column::of("kddh", "快递单号", 124)});
    m_dbGrid1->setReadOnly(true);
    m_dbGrid1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_dbGrid1, 1);
    // The width is fixed at 180 pixels, or at the contents' size hint when that is wider.
    panel->setFixedWidth(qMax(180, panel->sizeHint().width()));
    return panel;
}

QWidget *TFormzzfh::buildShippingTab()
{
    auto *tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("TabSheet1"));
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *toolbar = new QHBoxLayout;
    toolbar->addWidget(makeLabel("发货订单信息(标为屯货的不发货)", tab));
    toolbar->addStretch();
    // The constructor's wire calls look up these names. spSkinButton6 is the one button
    // setCommandsEnabled leaves enabled, so the window can always be left.
    const char *const buttons[][2] = {
        {"spSkinButton16", "保存数据"},    {"Button65", "标为屯货"},
        {"spSkinButton1", "标为没有发货"}, {"spSkinButton2", "标为已经发货"},
        {"spSkinButton18", "任意查询"},    {"spSkinButton3", "全选/取消"},
        {"spSkinButton4", "查询发货信息"}, {"spSkinButton6", "返回"},
    };
    for (const auto &b : buttons)
        toolbar->addWidget(makeButton(QString::fromLatin1(b[0]), QString::fromUtf8(b[1]), tab));
    layout->addLayout(toolbar);

    auto *splitter = new QSplitter(Qt::Vertical, tab);
    m_dbGridEh6 = new DataGrid(splitter);
    m_dbGridEh6->setObjectName(QStringLiteral("DBGridEh6"));
    m_dbGridEh6->setOwnerClassName(QStringLiteral("TFormzzfh"));
    m_dbGridEh6->setModel(m_dbhouse.qzzfh_s());
    m_dbGridEh6->setColumns(shippingColumns());
    m_dbGridEh6->setMultiSelect(true);
    m_dbGridEh6->setRowNumbers(true);
    // A title click sorts the list itself, so the runs follow the order the user sees.
    m_dbGridEh6->setTitleButtons(true);
    m_dbGridEh6->setAutoSortMarking(true);
    m_dbGridEh6->setMultiSortMarking(true);
    m_dbGridEh6->setSortLocal(true);
    // Any key or click may start editing a cell. During a command setCommandsEnabled makes the
    // whole grid read-only.
    m_dbGridEh6->view()->setEditTriggers(QAbstractItemView::AllEditTriggers);
    splitter->addWidget(m_dbGridEh6);
    splitter->addWidget(buildBrowserPanel());
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    layout->addWidget(buildLowerTabs());
    return tab;
}

// Builds the status line (the lp label, the progress bar and the lsend message) above a tab
// control that holds the two browsers and the barcode tab. lsend shows the page timeout text from
// reportPageTimeout. lp and the bar are shown by BusyLine and by the second browser's progress.
QWidget *TFormzzfh::buildBrowserPanel()
{
    auto *panel = new QWidget(this);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *status = new QHBoxLayout;
    m_lp = new QLabel(QStringLiteral("正在处理数据，请稍等..."), panel);
    m_lp->setObjectName(QStringLiteral("lp"));
    m_lp->hide();
    m_progressBar1 = new QProgressBar(panel);
    m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar1->setRange(0, 100);
    m_progressBar1->hide();
    m_lsend = new QLabel(panel);
    m_lsend->setObjectName(QStringLiteral("lsend"));
    m_lsend->hide();
    status->addWidget(m_lp);
    status->addWidget(m_progressBar1);
    status->addWidget(m_lsend);
    status->addStretch();
    layout->addLayout(status);

    m_pagecontrol2 = new QTabWidget(panel);
    m_pagecontrol2->setObjectName(QStringLiteral("pagecontrol2"));
    m_tabs1 = new QWidget(m_pagecontrol2);
    m_tabs1->setObjectName(QStringLiteral("tabs1"));
    auto *l1 = new QVBoxLayout(m_tabs1);
    l1->setContentsMargins(0, 0, 0, 0);
    m_embeddedWB1 = new WebBrowser(m_tabs1);
    m_embeddedWB1->setObjectName(QStringLiteral("EmbeddedWB1"));
    l1->addWidget(m_embeddedWB1);
    m_tabs3 = new QWidget(m_pagecontrol2);
    m_tabs3->setObjectName(QStringLiteral("tabs3"));
    auto *l3 = new QVBoxLayout(m_tabs3);
    l3->setContentsMargins(0, 0, 0, 0);
    m_embeddedWB2 = new WebBrowser(m_tabs3);
    m_embeddedWB2->setObjectName(QStringLiteral("EmbeddedWB2"));
    l3->addWidget(m_embeddedWB2);
    m_tabs2 = buildBarcodeTab();
    m_pagecontrol2->addTab(m_tabs1, QStringLiteral("发货内置浏览器主项"));
    m_pagecontrol2->addTab(m_tabs3, QStringLiteral("内置浏览器其它项"));
    m_pagecontrol2->addTab(m_tabs2, QStringLiteral("条形码核对发货"));
    layout->addWidget(m_pagecontrol2, 1);
    return panel;
}

// edit11 takes a merge number, edit22 a product barcode and edit33 a waybill number. DBGrid2 shows
// the group's rows over qhdcx_s and DBGrid3 the checked goods over qhdh_s. Their double-clicks,
// wired in wireScanLists, add and remove checked rows.
QWidget *TFormzzfh::buildBarcodeTab()
{
    auto *tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("tabs2"));
    auto *layout = new QGridLayout(tab);
    m_edit11 = makeEdit("edit11", tab);
    m_edit22 = makeEdit("edit22", tab);
    m_edit33 = makeEdit("edit33", tab);
    // Each box with its red line under it.
    const auto withRefusalLine = [this, tab](QLineEdit *edit) {
        auto *box = new QWidget(tab);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(1);
        // setParent moves the edit into the box before the layout takes it. refusalLine registers
        // the edit in m_refusalLines, which is what makes eventFilter treat it as a scan box.
        edit->setParent(box);
        column->addWidget(edit);
        column->addWidget(refusalLine(edit, box));
        return box;
    };
    layout->addWidget(makeLabel("智能序号(回车)", tab), 0, 0);
    layout->addWidget(withRefusalLine(m_edit11), 0, 1);
    layout->addWidget(makeLabel("扫描产品条形码核对发货明细", tab), 1, 0);
    layout->addWidget(withRefusalLine(m_edit22), 1, 1);
    layout->addWidget(makeLabel("扫描快递单号将此单用此\n快递号发货", tab), 2, 0);
    layout->addWidget(withRefusalLine(m_edit33), 2, 1);
    layout->addWidget(makeLabel("双击可以手动核对商品发货信息", tab), 0, 2);
    layout->addWidget(makeLabel("双击取消商品发货信息", tab), 0, 3);
    m_dbGrid2 = new DataGrid(tab);
    m_dbGrid2->setObjectName(QStringLiteral("DBGrid2"));
    m_dbGrid2->setModel(m_dbhouse.qhdcx_s());
    m_dbGrid2->setColumns({DataGrid::Column::of("cpmc", "商品名称", 150),
                           DataGrid::Column::of("ddzt", "订单状态", 120)});
    m_dbGrid3 = new DataGrid(tab);
    m_dbGrid3->setObjectName(QStringLiteral("DBGrid3"));
    m_dbGrid3->setModel(m_dbhouse.qhdh_s());
    m_dbGrid3->setColumns({DataGrid::Column::of("cpmc", "商品名称", 150)});
    for (DataGrid *grid : {m_dbGrid2, m_dbGrid3}) {
        grid->setReadOnly(true);
        grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    layout->addWidget(m_dbGrid2, 1, 2, 3, 1);
    layout->addWidget(m_dbGrid3, 1, 3, 3, 1);
    layout->setColumnStretch(2, 1);
    layout->setColumnStretch(3, 1);
    return tab;
}

QWidget *TFormzzfh::buildLowerTabs()
{
    m_spSkinPageControl1 = new QTabWidget(this);
    m_spSkinPageControl1->setObjectName(QStringLiteral("spSkinPageControl1"));

    // Each tab holds two rows, so that every caption shows on a screen of 1366 pixels.
    const auto twoRows = [](QWidget *tab, QHBoxLayout *&first, QHBoxLayout *&second) {
        auto *rows = new QVBoxLayout(tab);
        rows->setContentsMargins(4, 2, 4, 2);
        rows->setSpacing(2);
        first = new QHBoxLayout;
        second = new QHBoxLayout;
        rows->addLayout(first);
        rows->addLayout(second);
    };
    QHBoxLayout *bl = nullptr;
    QHBoxLayout *bl2 = nullptr;
    auto *batch = new QWidget(m_spSkinPageControl1);
    twoRows(batch, bl, bl2);
    bl->addWidget(makeLabel("发货店铺：", batch));
    m_cbmcdp = new QComboBox(batch);
    m_cbmcdp->setObjectName(QStringLiteral("cbmcdp"));
    m_cbmcdp->setEditable(true);
    m_cbmcdp->setMaxVisibleItems(12);
    // The shop box starts with one named entry and two empty ones. FormShow sets its text from
    // str_dcdp.
    m_cbmcdp->addItems({QStringLiteral("默认店铺"), QString(), QString()});
    m_cbmcdp->setMinimumWidth(120);
    bl->addWidget(m_cbmcdp);
    bl->addWidget(
        makeButton(QStringLiteral("spSkinButton7"), QStringLiteral("自动登录淘宝"), batch));
    bl->addWidget(
        makeButton(QStringLiteral("spSkinButton8"), QStringLiteral("手动登录淘宝"), batch));
    bl->addWidget(
        makeButton(QStringLiteral("spSkinButton9"), QStringLiteral("未发货订单查询"), batch));
    m_cbb1 = new QCheckBox(QStringLiteral("只显示已打印数据"), batch);
    m_cbb1->setObjectName(QStringLiteral("cbb1"));
    bl->addWidget(m_cbb1);
    const char *const modes[][2] = {{"rbb1", "在线下单"},
                                    {"rbb2", "使用限时物流"},
                                    {"rbb3", "自已联系物流"},
                                    {"rbb4", "无需物流"}};
    // The order of m_rbb matters. mode() reads index 0 as online, 1 as time-limited and 3 as no
    // logistics, and treats any other state, including none checked, as self-arranged.
    for (int i = 0; i < 4; ++i) {
        m_rbb[i] = new QRadioButton(QString::fromUtf8(modes[i][1]), batch);
        m_rbb[i]->setObjectName(QString::fromLatin1(modes[i][0]));
        bl2->addWidget(m_rbb[i]);
    }
    // rbb3, self-arranged logistics, is the default mode.
    m_rbb[2]->setChecked(true);
    bl2->addWidget(
        makeButton(QStringLiteral("spSkinButton10"), QStringLiteral("一条记录发货"), batch));
    bl2->addWidget(makeButton(QStringLiteral("spSkinButton11"), QStringLiteral("批量发货"), batch));
    bl->addStretch();
    bl2->addStretch();
    m_spSkinPageControl1->addTab(batch, QStringLiteral("批量发货"));

    auto *increment = new QWidget(m_spSkinPageControl1);
    auto *il = new QHBoxLayout(increment);
    il->addWidget(makeLabel("开始快递单号：", increment));
    m_editksddh = makeEdit("editksddh", increment);
    il->addWidget(m_editksddh);
    il->addWidget(makeButton(QStringLiteral("spSkinButton12"), QStringLiteral("从当前单号往下递增"),
                             increment));
    il->addStretch();
    m_spSkinPageControl1->addTab(increment, QStringLiteral("快递单号递增"));

    // Each date edit gets a hidden ">>>" button at the same index in m_dateButtons. eventFilter
    // shows the button while the edit has focus, and dateButtonClick picks a date into m_editrq at
    // that index. Indices 0 and 1 hold the numbered query's range, and 2 and 3 the unnumbered
    // query's.
    const auto dateEdit = [this](int index, const char *name, const char *buttonName,
                                 QWidget *parent, QBoxLayout *layout) {
        m_editrq[index] = makeEdit(name, parent);
        m_editrq[index]->setMaximumWidth(100);
        DateBox::fitWholeDate(m_editrq[index]);
        layout->addWidget(m_editrq[index]);
        m_dateButtons[index] =
            makeButton(QString::fromLatin1(buttonName), QStringLiteral(">>>"), parent);
        m_dateButtons[index]->hide();
        layout->addWidget(m_dateButtons[index]);
    };

    QHBoxLayout *nl = nullptr;
    QHBoxLayout *nl2 = nullptr;
    auto *byNumber = new QWidget(m_spSkinPageControl1);
    twoRows(byNumber, nl, nl2);
    nl->addWidget(makeLabel("成交开始日期：", byNumber));
    dateEdit(0, "editrq1", "BitBtn3", byNumber, nl);
    nl->addWidget(makeLabel("成交结束日期：", byNumber));
    dateEdit(1, "editrq2", "BitBtn4", byNumber, nl);
    nl->addWidget(makeLabel("智能序号可不填", byNumber));
    m_edithbxh1 = makeEdit("edithbxh1", byNumber);
    nl->addWidget(m_edithbxh1);
    nl2->addWidget(makeLabel("扫描查询快递单号：", byNumber));
    m_editddh1 = makeEdit("editddh1", byNumber);
    nl2->addWidget(m_editddh1);
    nl2->addWidget(refusalLine(m_editddh1, byNumber));
    nl2->addWidget(makeButton(QStringLiteral("spSkinButton13"), QStringLiteral("查询"), byNumber));
    nl2->addWidget(
        makeButton(QStringLiteral("spSkinButton14"), QStringLiteral("此序号淘宝发货"), byNumber));
    nl->addStretch();
    nl2->addStretch();
    m_spSkinPageControl1->addTab(byNumber, QStringLiteral("已生成快递单号查询发货"));

    QHBoxLayout *ul = nullptr;
    QHBoxLayout *ul2 = nullptr;
    auto *unnumbered = new QWidget(m_spSkinPageControl1);
    twoRows(unnumbered, ul, ul2);
    ul->addWidget(makeLabel("智能序号：", unnumbered));
    m_edithbxh2 = makeEdit("edithbxh2", unnumbered);
    ul->addWidget(m_edithbxh2);
    ul->addWidget(makeLabel("开始日期：", unnumbered));
    dateEdit(2, "editrq3", "BitBtn5", unnumbered, ul);
    ul->addWidget(makeLabel("结束日期：", unnumbered));
    dateEdit(3, "editrq4", "BitBtn6", unnumbered, ul);
    ul->addWidget(makeButton(QStringLiteral("spSkinButton17"), QStringLiteral("查询"), unnumbered));
    ul2->addWidget(makeLabel("扫描快递单号并将当前订单用此快递单号发货", unnumbered));
    m_editkddh2 = makeEdit("editkddh2", unnumbered);
    ul2->addWidget(m_editkddh2);
    ul2->addWidget(refusalLine(m_editkddh2, unnumbered));
    m_cbb2 = new QCheckBox(QStringLiteral("扫描时不发货(保存到左边列表再统一发货)"), unnumbered);
    m_cbb2->setObjectName(QStringLiteral("cbb2"));
    ul2->addWidget(m_cbb2);
    ul->addStretch();
    ul2->addStretch();
    m_spSkinPageControl1->addTab(unnumbered, QStringLiteral("查询未生成快递单号并发货"));
    // The tabs open on the unnumbered query. Their height is then capped at their size hint, so
    // the splitter above gets the remaining space.
    m_spSkinPageControl1->setCurrentWidget(unnumbered);
    m_spSkinPageControl1->setMaximumHeight(m_spSkinPageControl1->sizeHint().height());
    return m_spSkinPageControl1;
}

ShippingMode TFormzzfh::mode() const
{
    if (m_rbb[0]->isChecked())
        return ShippingMode::Online;
    if (m_rbb[1]->isChecked())
        return ShippingMode::TimeLimited;
    if (m_rbb[3]->isChecked())
        return ShippingMode::NoLogistics;
    return ShippingMode::SelfArranged;
}

// Returns nullopt when there is no progress or the maximum is 0 or 1; otherwise it returns the
// whole percent. For example, 30 of 120 gives 25, and the document-complete call with 0 and 0
// gives nullopt.
std::optional<int> TFormzzfh::progressGauge(int progress, int progressMax)
{
    if (progress < 1 || progressMax <= 1)
        return std::nullopt;
    return progress * 100 / progressMax;
}

// ---- busy guard ----

void TFormzzfh::setCommandsEnabled(bool on)
{
    const QString back = QStringLiteral("spSkinButton6");
    for (QPushButton *b : m_buttons) {
        if (b->objectName() != back)
            b->setEnabled(on);
    }
    for (QRadioButton *r : m_rbb)
        r->setEnabled(on);
    m_spSkinMenuButton1->setEnabled(on);
    for (QLineEdit *edit : {m_editkddh, m_editkddh2, m_edit11, m_edit22, m_edit33})
        edit->setReadOnly(!on);
    m_dbGridEh6->setReadOnly(!on);
}

// Returns false without running while another command runs. Release's destructor runs on return
// and on an exception from command alike: it clears m_busy and re-enables the commands before the
// exception travels on. A close asked for meanwhile is done by a zero-delay timer, so reject is
// called again from the event loop with m_busy already false.
bool TFormzzfh::runExclusive(const std::function<void()> &command)
{
    if (m_busy)
        return false;
    m_busy = true;
    m_stopRequested = false;
    setCommandsEnabled(false);
    struct Release {
        TFormzzfh *window;
        ~Release()
        {
            window->m_busy = false;
            window->setCommandsEnabled(true);
            if (window->m_closePending) {
                window->m_closePending = false;
                // Once the running command has returned, the window closes as asked.
                QTimer::singleShot(0, window, [w = window] { w->reject(); });
            }
        }
    } release{this};
    command();
    return true;
}

// QDialog routes Escape and close() through reject. During a command the window therefore stays
// open: the close is recorded, and the stop flag makes openPage refuse any further page.
void TFormzzfh::reject()
{
    if (m_busy) {
        // The run ends before its next order; a page still loading is dropped.
        m_closePending = true;
        m_stopRequested = true;
        // A wait is aborted only while one is in progress. openPage sets and clears m_inPageWait
        // and m_waitingBrowser together around its wait.
        if (m_inPageWait && m_waitingBrowser)
            m_waitingBrowser->abortWait();
        return;
    }
    QDialog::reject();
}

// Returns false at once, without navigating, once a stop has been requested. The wait is bounded
// by pageWaitPolls. A page that did not complete, whether it timed out or reject aborted it, is
// stopped so that it loads no further.
bool TFormzzfh::openPage(WebBrowser *browser, const QString &address)
{
    if (m_stopRequested)
        return false;
    browser->navigate(address);
    m_inPageWait = true;
    m_waitingBrowser = browser;
    const bool complete = browser->waitUntilComplete(Intervals::current().pageWaitPolls);
    m_inPageWait = false;
    m_waitingBrowser = nullptr;
    if (!complete)
        browser->stop();
    return complete;
}

void TFormzzfh::reportPageTimeout()
{
    m_lsend->setText(pageTimeout);
    m_lsend->setVisible(true);
}

// ---- showing and closing ----

void TFormzzfh::setVisible(bool visible)
{
    // This applies only on the change from hidden to shown, so hiding the window or showing an
    // already visible one keeps its geometry.
    if (visible && !isVisible()) {
        // Without a window manager a maximised window keeps its own size: fill the screen first.
        if (const QScreen *screen = this->screen())
            setGeometry(screen->availableGeometry());
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    QDialog::setVisible(visible);
}

// A range of 0 to 0 turns the bar into a busy indicator. The destructor restores the range 0 to
// 100 and hides the bar and the label, so a BusyLine on the stack covers a step, errors included.
TFormzzfh::BusyLine::BusyLine(TFormzzfh &window) : m_window(window)
{
    m_window.m_progressBar1->setRange(0, 0);
    m_window.m_progressBar1->show();
    m_window.m_lp->show();
}

TFormzzfh::BusyLine::~BusyLine()
{
    m_window.m_progressBar1->setRange(0, 100);
    m_window.m_progressBar1->hide();
    m_window.m_lp->hide();
}

// Qt sends a window a non-spontaneous show event from show() and spontaneous ones from the window
// system. Acting only on the first kind runs FormShow once per show.
void TFormzzfh::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

void TFormzzfh::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        guarded([this] { FormClose(); });
}

// Resets the window for a new session. It clears the timeout message and the stored courier
// buttons, and reopens the waybill list qkdh ordered by iid. It sets both date ranges to 360 days
// back through Clock::today and clears the barcode check.
void TFormzzfh::FormShow()
{
    m_lsend->clear();
    m_lsend->hide();
    ShippingStore store(m_dbhouse.database());
    store.clearCourierButtons();
    DataSet *qkdh = m_dbhouse.qkdh();
    qkdh->close();
    qkdh->setSql(QStringLiteral("select * from tb_kddhb order by iid "));
    qkdh->open();
    m_pageControl1->setCurrentWidget(m_tabSheet1);
    m_dbGridEh6->setFocus();
    // Column 2 is sffh in shippingColumns.
    m_dbGridEh6->setCurrentColumn(2);
    m_cbmcdp->setCurrentText(m_settings.str_dcdp);
    const QDate today = Clock::today();
    const QString format = QStringLiteral("yyyy-MM-dd");
    m_editrq[2]->setText(today.addDays(-360).toString(format));
    m_editrq[3]->setText(today.toString(format));
    m_editrq[0]->setText(today.addDays(-360).toString(format));
    m_editrq[1]->setText(today.toString(format));
    store.clearBarcodeCheck();
    // The logistics list loads once the window is up; the window is busy meanwhile.
    QTimer::singleShot(0, this, [this] { guarded([this] { openLogisticsList(); }); });
}

// The window may have been closed before the timer fired, and then nothing is opened. A timeout is
// reported only when the wait did not end because of a close.
void TFormzzfh::openLogisticsList()
{
    if (!isVisible())
        return;
    runExclusive([this] {
        if (!openPage(m_embeddedWB1, Marketplace::taobaoLogisticsList()) && !m_stopRequested)
            reportPageTimeout();
    });
}

void TFormzzfh::FormClose()
{
    m_dbhouse.qkdh()->close();
    m_dbhouse.qzzfh()->close();
}

// This goes through reject, so during a command it only schedules the close.
void TFormzzfh::spSkinButton6Click()
{
    close();
}

// ---- logins ----

void TFormzzfh::spSkinButton7Click()
{
    runExclusive([this] {
        const QString shop = m_settings.str_dcdp;
        const QString password = storedLoginPassword(m_dbhouse.database(), shop);
        if (!openPage(m_embeddedWB1, Marketplace::taobaoLogisticsList())) {
            if (!m_stopRequested)
                reportPageTimeout();
            return;
        }
        clickByIdOrName(*m_embeddedWB1, QStringLiteral("J_SafeLoginCheck"));
        if (m_embeddedWB1->isHtmlDocument())
            fillLoginForms(*m_embeddedWB1, shop, password, QUrl(Marketplace::taobaoLoginHost()));
    });
}

void TFormzzfh::spSkinButton8Click()
{
    runExclusive([this] {
        if (!openPage(m_embeddedWB1, Marketplace::taobaoLogisticsList()) && !m_stopRequested)
            reportPageTimeout();
    });
}

// ---- the list ----

void TFormzzfh::spSkinButton9Click()
{
    runExclusive([this] {
        DataSet &qzzfh = *m_dbhouse.qzzfh();
        ShippingStore::loadUnshipped(qzzfh, m_cbmcdp->currentText(), m_cbb1->isChecked());
        if (qzzfh.isEmpty())
            Prompter::instance().notice(messageTitle, QStringLiteral("没有查到您需要的数据！"));
    });
}

// [&] captures field and value by reference, which holds because runExclusive calls the command
// before it returns. Only the current row is written. An exception from postOrCancel skips the
// notice and leaves runExclusive after Release has run.
void TFormzzfh::markRow(const QString &field, const QVariant &value)
{
    runExclusive([&] {
        DataSet &qzzfh = *m_dbhouse.qzzfh();
        if (!qzzfh.isOpen() || qzzfh.isEmpty())
            return;
        qzzfh.edit();
        qzzfh.setField(field, value);
        ShippingStore::postOrCancel(qzzfh);
        Prompter::instance().notice(messageTitle, QStringLiteral("设置成功！"));
    });
}

void TFormzzfh::Button65Click()
{
    markRow(QStringLiteral("sfth"), true);
}

void TFormzzfh::spSkinButton1Click()
{
    markRow(QStringLiteral("sffh"), QStringLiteral("否"));
}

void TFormzzfh::spSkinButton2Click()
{
    markRow(QStringLiteral("sffh"), QStringLiteral("是"));
}

void TFormzzfh::spSkinButton3Click()
{
    markRow(QStringLiteral("sffh"), QStringLiteral("否"));
}

// Runs outside runExclusive and only writes the hidden editiid, the row that spSkinButton16Click
// returns to after saving.
void TFormzzfh::DBGridEh6MouseDown()
{
    try {
        const DataSet &qzzfh = *m_dbhouse.qzzfh();
        if (qzzfh.isOpen() && !qzzfh.isEmpty())
            m_editiid->setText(QString::number(qzzfh.integer(QStringLiteral("iid"))));
    } catch (const std::exception &error) {
        // Only the row the save returns to: editiid keeps what it held.
        qWarning("The row pressed in the shipping list was not remembered: %s", error.what());
    }
}

// Saves the list. A row in browse state is first put into edit state so that postOrCancel has a
// row to post, and the message for a failed post is handed to explainFailure. The dataset is then
// reopened and the row whose iid is in editiid is located again.
void TFormzzfh::spSkinButton16Click()
{
    runExclusive([this] {
        DataSet &qzzfh = *m_dbhouse.qzzfh();
        if (!qzzfh.isOpen() || qzzfh.isEmpty())
            return;
        explainFailure(QStringLiteral("发货列表的修改没有保存。"), [&] {
            if (qzzfh.state() == DataSet::State::Browse)
                qzzfh.edit();
            ShippingStore::postOrCancel(qzzfh);
        });
        qzzfh.close();
        qzzfh.open();
        if (!m_editiid->text().isEmpty())
            qzzfh.locate(QStringLiteral("iid"), m_editiid->text().toLongLong());
    });
}

// Not run through runExclusive. It only checks m_busy and hands the grid to the findInGrid hook,
// if one is set.
void TFormzzfh::spSkinButton18Click()
{
    if (m_busy || !m_hooks.findInGrid)
        return;
    m_hooks.findInGrid(m_dbGridEh6);
}

// Only the ddzt column reacts, compared after toUpper. The status picked from tb_ddztb is written
// into the current row. A cancelled or empty pick leaves the row unchanged.
void TFormzzfh::DBGridEh6EditButtonClick(const QString &field)
{
    if (field.toUpper() != QLatin1String("DDZT") || !m_hooks.pickValue)
        return;
    runExclusive([this] {
        // ADOQuery2 gets a new SQL each time, so whatever it held before is replaced.
        DataSet &statuses = *m_dbhouse.ADOQuery2();
        statuses.close();
        statuses.setSql(QStringLiteral("select ddzt as 订单状态 from tb_ddztb "));
        statuses.open();
        const std::optional<QStringList> picked = m_hooks.pickValue(
            m_dbGridEh6->currentCellRect(), statuses, {QStringLiteral("订单状态")});
        if (!picked || picked->isEmpty())
            return;
        DataSet &qzzfh = *m_dbhouse.qzzfh();
        qzzfh.edit();
        qzzfh.setField(QStringLiteral("ddzt"), picked->first());
        ShippingStore::postOrCancel(qzzfh);
    });
}

void TFormzzfh::MyAdd2()
{
    if (m_hooks.showStatusList)
        m_hooks.showStatusList();
}

// Brings the main browser tab forward, then opens the consign page for the current row's order
// number, percent-encoded into trade_id.
void TFormzzfh::spSkinButton4Click()
{
    runExclusive([this] {
        m_pagecontrol2->setCurrentWidget(m_tabs1);
        const QString ddh = m_dbhouse.qzzfh()->text(QStringLiteral("ddh"));
        const QString address = Marketplace::taobaoLogisticsHost() +
                                QStringLiteral("/user/consign.htm?trade_id=") +
                                QString::fromLatin1(QUrl::toPercentEncoding(ddh));
        if (!openPage(m_embeddedWB1, address) && !m_stopRequested)
            reportPageTimeout();
    });
}

// ---- browser events ----

void TFormzzfh::EmbeddedWB1NavigateComplete2(const QUrl &url)
{
    m_edit3->setText(url.toString());
}

void TFormzzfh::EmbeddedWB1NewWindow2()
{
    m_pagecontrol2->setCurrentWidget(m_tabs3);
}

void TFormzzfh::EmbeddedWB2ProgressChange(int progress, int progressMax)
{
    const std::optional<int> gauge = progressGauge(progress, progressMax);
    m_progressBar1->setValue(gauge.value_or(1));
    m_progressBar1->setVisible(gauge.has_value());
    m_lp->setVisible(gauge.has_value());
}

// ---- runs ----

void TFormzzfh::spSkinButton11Click()
{
    runExclusive([this] { m_shipper->generalRun(true); });
}

// spSkinButton11 (batch) and BitBtn11 call the same generalRun, with true and with false.
// BitBtn11Click is also what spSkinButton14 and the waybill scans call after their own command.
void TFormzzfh::BitBtn11Click()
{
    runExclusive([this] { m_shipper->generalRun(false); });
}

void TFormzzfh::spSkinButton10Click()
{
    runExclusive([this] { m_shipper->oneRecordRun(); });
}

// This is the pre-scanned run; spSkinButton5 in the left panel calls it as well.
void TFormzzfh::BitBtn10Click()
{
    runExclusive([this] { m_shipper->preScannedRun(); });
}

void TFormzzfh::spSkinButton5Click()
{
    BitBtn10Click();
}

// The two layouts differ only in where a confirm line's code ends, which is read by rankingCode.
void TFormzzfh::BitBtn1Click()
{
    runExclusive([this] { m_shipper->rankCourierButtons(RankingLayout::Modern); });
}

void TFormzzfh::BitBtn12Click()
{
    runExclusive([this] { m_shipper->rankCourierButtons(RankingLayout::Old); });
}

// ---- waybill-number lists ----

namespace {

const QString askTitle = QStringLiteral("询问");

bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Judges the key by the text it produces, so keypad digits pass, while Shift with a digit key,
// which types a symbol, does not.
bool isDigitOrBackspace(const QKeyEvent *key)
{
    if (key->key() == Qt::Key_Backspace)
        return true;
    const QString text = key->text();
    return text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
}

// Keys that edit or move inside a line edit without typing a character pass the digit rule.
bool isNavigation(const QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        // Any other key that types no text, such as a modifier alone or a function key, passes as
        // well.
        return key->text().isEmpty();
    }
}

} // namespace

// Installs the window as event filter on every scan box, the four date edits and their buttons. It
// connects the remaining buttons and the list menu by object name, and the clicks of the three
// small grids. Each handler runs inside guarded.
void TFormzzfh::wireScanLists()
{
    for (QLineEdit *edit :
         {m_editkddh, m_editkddh2, m_edit11, m_edit22, m_edit33, m_edithbxh1, m_edithbxh2,
          m_editddh1, m_editrq[0], m_editrq[1], m_editrq[2], m_editrq[3]})
        edit->installEventFilter(this);
    for (QPushButton *b : m_dateButtons)
        b->installEventFilter(this);
    const auto wire = [this](const char *name, void (TFormzzfh::*handler)()) {
        connectGuarded(button(QString::fromLatin1(name)), &QPushButton::clicked, this, handler);
    };
    wire("spSkinButton12", &TFormzzfh::spSkinButton12Click);
    wire("spSkinButton13", &TFormzzfh::spSkinButton13Click);
    wire("spSkinButton14", &TFormzzfh::spSkinButton14Click);
    wire("spSkinButton17", &TFormzzfh::spSkinButton17Click);
    // i is captured by value, so each button opens the picker for its own date edit.
    for (int i = 0; i < 4; ++i)
        connect(m_dateButtons[i], &QPushButton::clicked, this,
                [this, i] { guarded([this, i] { dateButtonClick(i); }); });
    const auto menuItem = [this](const char *name, void (TFormzzfh::*handler)()) {
        for (QAction *action : m_spSkinPopupMenu3->actions()) {
            if (action->objectName() == QLatin1String(name))
                connectGuarded(action, &QAction::triggered, this, handler);
        }
    };
    menuItem("N1", &TFormzzfh::N1Click);
    menuItem("MenuItem7", &TFormzzfh::MenuItem7Click);
    menuItem("N6", &TFormzzfh::N6Click);
    // The clicked row is made current in qkdh before DBGrid1CellClick loads the orders of that
    // row's waybill. The row is checked against rowCount, so an index beyond the list is ignored.
    connect(m_dbGrid1->view(), &QTableView::clicked, this, [this](const QModelIndex &index) {
        guarded([this, &index] {
            DataSet &qkdh = *m_dbhouse.qkdh();
            if (qkdh.isOpen() && index.isValid() && index.row() < qkdh.rowCount())
                qkdh.setCurrentRow(index.row());
            DBGrid1CellClick();
        });
    });
    connect(m_dbGrid2->view(), &QTableView::doubleClicked, this,
            [this] { guarded([this] { DBGrid2DblClick(); }); });
    connect(m_dbGrid3->view(), &QTableView::doubleClicked, this,
            [this] { guarded([this] { DBGrid3DblClick(); }); });
}

// Shows and hides the date buttons on focus changes and handles the scan boxes' keys in order.
// First, a scan that began during a command is dropped up to its Enter. Then the merge-number
// boxes accept only digits, Backspace and navigation keys, and Enter in edit11 starts its lookup.
// Finally, Enter in the other scan boxes calls their handler and is eaten.
bool TFormzzfh::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // A date edit's ">>>" stays while the focus goes to it.
        for (int i = 0; i < 4; ++i) {
            if (watched == m_editrq[i] && QApplication::focusWidget() != m_dateButtons[i])
                m_dateButtons[i]->hide();
            if (watched == m_dateButtons[i] && QApplication::focusWidget() != m_editrq[i])
                m_dateButtons[i]->hide();
        }
        // Focus events are never eaten; the base filter lets them reach the widget.
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusIn) {
        for (int i = 0; i < 4; ++i) {
            if (watched == m_editrq[i])
                m_dateButtons[i]->show();
        }
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool scanEdit = m_refusalLines.contains(watched);
    if (scanEdit) {
        // A scan that began during a run is dropped whole, up to its Enter, so that no part of
        // a number is taken and no key lands elsewhere; the packer sees and hears it.
        if (m_busy && !m_droppingScans.contains(watched) &&
            (isEnter(key) || !key->text().isEmpty())) {
            m_droppingScans.append(watched);
            showScanRefusal(
                watched, QStringLiteral("正在发货或打开网页，这次扫描没有记录，请稍后重新扫描！"));
        }
        // Every key of a dropped scan is eaten, its Enter included, so the box's handler is never
        // called for it.
        if (m_droppingScans.contains(watched)) {
            if (isEnter(key))
                m_droppingScans.removeAll(watched);
            return true;
        }
    }
    if (watched == m_edithbxh1 || watched == m_edithbxh2 || watched == m_edit11) {
        // For edit11, Enter starts the merge-group lookup before the digit rule is applied.
        if (isEnter(key) && watched == m_edit11)
            guarded([this] { edit11KeyPress(); });
        if (!isDigitOrBackspace(key) && !isNavigation(key)) {
            KeyBeep();
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    // From here on only Enter is handled; any other key goes on to the line edit.
    if (!isEnter(key))
        return QDialog::eventFilter(watched, event);
    if (watched == m_editkddh)
        guarded([this] { editkddhKeyPress(); });
    else if (watched == m_editkddh2)
        guarded([this] { editkddh2KeyPress(); });
    else if (watched == m_edit22)
        guarded([this] { edit22KeyPress(); });
    else if (watched == m_edit33)
        guarded([this] { edit33KeyPress(); });
    else if (watched == m_editddh1)
        guarded([this] { queryNumbered(m_editddh1); });
    else
        return QDialog::eventFilter(watched, event);
    // Enter was handled, so the line edit does not see it.
    return true;
}

// An empty box gives 0, meaning no merge number given. Text that is not a whole number, or is
// above the 32-bit maximum, throws runtime_error: "2147483648" throws, while "2147483647" passes.
qint64 TFormzzfh::mergeNumber(const QLineEdit *edit)
{
    if (edit->text().isEmpty())
        return 0;
    bool ok = false;
    const qint64 number = edit->text().toLongLong(&ok);
    if (!ok || number > std::numeric_limits<qint32>::max())
        throw std::runtime_error("'" + edit->text().toStdString() +
                                 "' is not a valid integer value");
    return number;
}

// Shows a notice, puts the focus on the given edit if there is one, and throws SilentAbort to
// leave the running command. runExclusive's Release still restores the window.
void TFormzzfh::refuse(QLineEdit *edit, const QString &text)
{
    Prompter::instance().notice(messageTitle, text);
    if (edit)
        edit->setFocus();
    throw SilentAbort();
}

// Registering the edit in m_refusalLines is what marks it as a scan box for eventFilter. The red
// label is named after the edit and starts hidden.
QLabel *TFormzzfh::refusalLine(QLineEdit *scanEdit, QWidget *parent)
{
    auto *line = new QLabel(parent);
    line->setObjectName(scanEdit->objectName() + QStringLiteral("Refusal"));
    line->setStyleSheet(QStringLiteral("color: #d00000; font-weight: bold;"));
    line->hide();
    m_refusalLines.insert(scanEdit, line);
    return line;
}

// Beeps as well as showing the text, so a packer who is not watching the screen still hears the
// refusal.
void TFormzzfh::showScanRefusal(QObject *scanEdit, const QString &text)
{
    if (QLabel *line = m_refusalLines.value(scanEdit)) {
        line->setText(text);
        line->show();
    }
    KeyBeep();
}

// No dialog opens here. The text stays on the red line until clearScanRefusal hides it after a
// later scan of that box succeeds.
void TFormzzfh::refuseScan(QLineEdit *scanEdit, const QString &text)
{
    showScanRefusal(scanEdit, text);
    // The next scan replaces the refused text.
    scanEdit->selectAll();
    scanEdit->setFocus();
    throw SilentAbort();
}

void TFormzzfh::clearScanRefusal(QLineEdit *scanEdit)
{
    if (QLabel *line = m_refusalLines.value(scanEdit)) {
        line->clear();
        line->hide();
    }
}

// Reads the number from source but refuses beside scanEdit, so a bad number in edithbxh2 is
// reported under the waybill box that was scanned. Empty and 0 are refused as missing. Text that
// is not a number, negative, or above the 32-bit maximum is refused as invalid.
qint64 TFormzzfh::scannedMergeNumber(const QLineEdit *source, QLineEdit *scanEdit)
{
    bool ok = true;
    const qint64 number = source->text().isEmpty() ? 0 : source->text().toLongLong(&ok);
    if (!ok || number < 0 || number > std::numeric_limits<qint32>::max())
        refuseScan(scanEdit, QStringLiteral("智能序号“") + source->text() +
                                 QStringLiteral("”不是有效的数字！"));
    if (number == 0)
        refuseScan(scanEdit, QStringLiteral("智能序号不能为空！"));
    return number;
}

// Accepts only the yyyy-MM-dd form after trimming, so a month or day written without its leading
// zero fails and throws runtime_error.
QDate TFormzzfh::dateOf(const QLineEdit *edit)
{
    const QDate date = QDate::fromString(edit->text().trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw std::runtime_error("'" + edit->text().toStdString() + "' is not a valid date");
    return date;
}

// A number already listed is ignored, so scanning the same waybill twice lists it once. When qkdh
// is closed, the number goes straight to the store. Otherwise it is appended through qkdh, so the
// grid shows it at once.
void TFormzzfh::listNumber(const QString &number)
{
    ScanListStore store(m_dbhouse.database());
    if (store.isListed(number))
        return;
    DataSet &qkdh = *m_dbhouse.qkdh();
    if (!qkdh.isOpen()) {
        store.addToList(number);
        return;
    }
    // Appended through the list itself, so that a scan costs no reload of the list.
    qkdh.append();
    qkdh.setField(QStringLiteral("kddh"), number);
    ShippingStore::postOrCancel(qkdh);
}

// Not run through runExclusive, and it returns at once during a command. An empty scan is refused
// beside the box. A good scan is listed, its red line cleared, and the box emptied for the next
// scan.
void TFormzzfh::editkddhKeyPress()
{
    if (m_busy)
        return;
    const QString number = m_editkddh->text();
    if (number.isEmpty())
        refuseScan(m_editkddh, QStringLiteral("快递单号不能为空！"));
    listNumber(number);
    clearScanRefusal(m_editkddh);
    m_editkddh->clear();
    m_editkddh->setFocus();
}

// Deletes only qkdh's current row, after the user confirms.
void TFormzzfh::N1Click()
{
    runExclusive([this] {
        DataSet &qkdh = *m_dbhouse.qkdh();
        if (!qkdh.isOpen() || qkdh.isEmpty())
            return;
        if (!Prompter::instance().ask(askTitle, QStringLiteral("您确定要删除选中的快递单号吗？")))
            return;
        qkdh.deleteCurrent();
    });
}

// Clears the stored list, then reopens qkdh through openList so the grid shows the empty list.
void TFormzzfh::MenuItem7Click()
{
    runExclusive([this] {
        if (!Prompter::instance().ask(askTitle, QStringLiteral("您确定要清除吗？")))
            return;
        ScanListStore(m_dbhouse.database()).clearList();
        ScanListStore::openList(*m_dbhouse.qkdh());
        Prompter::instance().notice(messageTitle, QStringLiteral("数据清除成功！"));
    });
}

// Marks the listed waybills held through markListedHeld. qzzfh is reopened only when it has SQL,
// so a list that was never queried stays unopened.
void TFormzzfh::N6Click()
{
    runExclusive([this] {
        DataSet &qkdh = *m_dbhouse.qkdh();
        if (!qkdh.isOpen() || qkdh.isEmpty())
            return;
        if (!Prompter::instance().ask(askTitle,
                                      QStringLiteral("您确定要把列表中的数据设置为屯货吗？")))
            return;
        ScanListStore(m_dbhouse.database()).markListedHeld();
        qkdh.first();
        DataSet &qzzfh = *m_dbhouse.qzzfh();
        if (!qzzfh.sql().isEmpty()) {
            qzzfh.close();
            qzzfh.open();
        }
    });
}

// Loads into qzzfh the orders of the clicked row's waybill number, passing true where the scans
// pass false.
void TFormzzfh::DBGrid1CellClick()
{
    runExclusive([this] {
        const DataSet &qkdh = *m_dbhouse.qkdh();
        if (!qkdh.isOpen() || qkdh.isEmpty())
            return;
        ScanListStore::loadByWaybill(*m_dbhouse.qzzfh(), qkdh.text(QStringLiteral("kddh")), true);
    });
}

// Gives each merge group, from the current row down, its own waybill number. Every distinct
// nonzero hbxh is taken once, in the order first met. For example, rows with hbxh 7, 7, 0, 9, 7
// give groups 7 and 9: group 7 gets the start number, and group 9 gets
// WaybillNumbers::advance(start, 1).
void TFormzzfh::spSkinButton12Click()
{
    runExclusive([this] {
        const QString start = m_editksddh->text();
        if (start.isEmpty())
            refuse(m_editksddh, QStringLiteral("开始快递单号不能为空！"));
        DataSet &qzzfh = *m_dbhouse.qzzfh();
        // The merge groups from the current row down, in the order met.
        QList<qint64> groups;
        if (qzzfh.isOpen()) {
            for (int row = qMax(0, qzzfh.currentRow()); row < qzzfh.rowCount(); ++row) {
                const qint64 hbxh = qzzfh.value(row, QStringLiteral("hbxh")).toLongLong();
                if (hbxh != 0 && !groups.contains(hbxh))
                    groups.append(hbxh);
            }
        }
        // A single group needs no increment, so a numeric tail is required only when there are two
        // or more groups.
        if (groups.size() > 1 && !WaybillNumbers::hasNumericTail(start))
            refuse(m_editksddh, QStringLiteral("开始快递单号的后四位“") +
                                    WaybillNumbers::tail(start) +
                                    QStringLiteral("”不是数字，无法递增！"));
        QList<ScanListStore::GroupNumber> numbers;
        QString number = start;
        for (qint64 hbxh : groups) {
            numbers.append({hbxh, number});
            number = WaybillNumbers::advance(number, 1);
        }
        explainFailure(QStringLiteral("快递单号没有递增写入：列表里的订单一条也没有改。"),
                       [&] { ScanListStore(m_dbhouse.database()).numberGroups(numbers); });
        // After a successful write, the start box is emptied and qzzfh is reopened at its first
        // row to show the new numbers.
        m_editksddh->clear();
        if (qzzfh.isOpen()) {
            qzzfh.close();
            qzzfh.open();
            qzzfh.first();
        }
    });
}

// The Hide guard hides the ">>>" button on every way out, including a cancelled pick or an
// exception. After a start date is picked (index 0 or 2), the focus moves to the matching end
// date.
void TFormzzfh::dateButtonClick(int index)
{
    struct Hide {
        QPushButton *button;
        ~Hide() { button->hide(); }
    } hide{m_dateButtons[index]};
    if (!TBrDateForm::pickInto(m_editrq[index], this))
        return;
    if (index == 0 || index == 2)
        m_editrq[index + 1]->setFocus();
}

void TFormzzfh::spSkinButton13Click()
{
    BitBtn7Click();
}

// Without a scan box, every refusal of the query is a dialog.
void TFormzzfh::BitBtn7Click()
{
    queryNumbered(nullptr);
}

void TFormzzfh::queryNumbered(QLineEdit *scanBox)
{
    // A scanned number is refused beside its box, so that the next scan is not eaten.
    const auto refuseQuery = [this, scanBox](QLineEdit *edit, const QString &text) {
        // With scanBox set, refuseScan throws before refuse is reached, so only one of the two
        // ever acts.
        if (scanBox)
            refuseScan(scanBox, text);
        refuse(edit, text);
    };
    // [&] holds because runExclusive calls the command at once. The empty checks come before
    // dateOf and mergeNumber, whose failures throw runtime_error instead of giving a refusal.
    runExclusive([&] {
        if (m_editrq[0]->text().isEmpty())
            refuseQuery(m_editrq[0], QStringLiteral("成交开始日期不能为空！"));
        if (m_editrq[1]->text().isEmpty())
            refuseQuery(m_editrq[1], QStringLiteral("成交结束日期不能为空！"));
        if (m_editddh1->text().isEmpty())
            refuseQuery(m_editddh1, QStringLiteral("快递单号不能为空！"));
        const QDate from = dateOf(m_editrq[0]);
        const QDate to = dateOf(m_editrq[1]);
        const qint64 hbxh = mergeNumber(m_edithbxh1);
        DataSet &qzzfh = *m_dbhouse.qzzfh();
        ScanListStore::loadNumbered(qzzfh, from, to, hbxh, m_editddh1->text());
        const QString none = QStringLiteral("没有查询到您需要的数据！");
        // For a scan, an empty result is refused beside the box, which throws, so the notice below
        // is reached only for the button's query.
        if (qzzfh.isEmpty() && scanBox)
            refuseScan(scanBox, none);
        if (qzzfh.isEmpty())
            Prompter::instance().notice(messageTitle, none);
        else
            clearScanRefusal(m_editddh1);
    });
}

void TFormzzfh::spSkinButton14Click()
{
    BitBtn11Click();
}

// Unlike the numbered query, a merge number is required here: 0, which includes an empty box, is
// refused.
void TFormzzfh::spSkinButton17Click()
{
    runExclusive([this] {
        if (m_editrq[2]->text().isEmpty())
            refuse(m_editrq[2], QStringLiteral("成交开始日期不能为空！"));
        if (m_editrq[3]->text().isEmpty())
            refuse(m_editrq[3], QStringLiteral("成交结束日期不能为空！"));
        const qint64 hbxh = mergeNumber(m_edithbxh2);
        if (hbxh == 0)
            refuse(m_edithbxh2, QStringLiteral("智能序号不能为空！"));
        const QDate from = dateOf(m_editrq[2]);
        const QDate to = dateOf(m_editrq[3]);
        DataSet &qzzfh = *m_dbhouse.qzzfh();
        ScanListStore::loadUnnumbered(qzzfh, from, to, hbxh);
        if (qzzfh.isEmpty())
            Prompter::instance().notice(messageTitle, QStringLiteral("没有您需要查询的数据"));
    });
}

// Numbers the unnumbered group in edithbxh2 with the scanned waybill and loads its orders. With
// cbb2 checked, the number is also listed for a later pre-scanned run and nothing ships now.
// Otherwise the run starts as a command of its own after the first command has released the
// window, since a nested runExclusive would be refused while m_busy is set.
void TFormzzfh::editkddh2KeyPress()
{
    bool ship = false;
    const bool ran = runExclusive([this, &ship] {
        const qint64 hbxh = scannedMergeNumber(m_edithbxh2, m_editkddh2);
        const QString number = m_editkddh2->text();
        // An empty scan returns quietly, with no refusal.
        if (number.isEmpty())
            return;
        ScanListStore store(m_dbhouse.database());
        if (m_cbb2->isChecked())
            listNumber(number);
        store.numberUnnumbered(hbxh, number);
        clearScanRefusal(m_editkddh2);
        ScanListStore::loadByWaybill(*m_dbhouse.qzzfh(), number, false);
        ship = !m_cbb2->isChecked();
        if (!ship)
            m_editkddh2->clear();
    });
    // ran is false only when another command was already running. An exception from the first
    // command leaves this method before it reaches here.
    if (!ran || !ship)
        return;
    // The run is a command of its own; the edit empties once it returns.
    struct Clear {
        QLineEdit *edit;
        ~Clear() { edit->clear(); }
    } clear{m_editkddh2};
    BitBtn11Click();
}

// ---- barcode check ----

void TFormzzfh::edit11KeyPress()
{
    runExclusive([this] {
        const qint64 hbxh = scannedMergeNumber(m_edit11, m_edit11);
        ScanListStore(m_dbhouse.database()).loadCheckGroup(hbxh);
        DataSet &qhdcx = *m_dbhouse.qhdcx();
        ScanListStore::openCheckGroup(qhdcx);
        if (qhdcx.isEmpty()) {
            qhdcx.close();
            refuseScan(m_edit11, QStringLiteral("没有查到您需要的数据！"));
        }
        clearScanRefusal(m_edit11);
    });
}

// An empty barcode is ignored. An unknown barcode is refused, and refuseScan throws, so *row is
// reached only when a row was found. That row is added to the checked goods, and qhdh is reopened
// to show it.
void TFormzzfh::edit22KeyPress()
{
    runExclusive([this] {
        const QString barcode = m_edit22->text();
        if (barcode.isEmpty())
            return;
        ScanListStore store(m_dbhouse.database());
        const std::optional<ScanListStore::CheckRow> row = store.findBarcode(barcode);
        if (!row)
            refuseScan(m_edit22, QStringLiteral("没有找到相关记录！"));
        store.addChecked(*row);
        ScanListStore::openChecked(*m_dbhouse.qhdh());
        clearScanRefusal(m_edit22);
        m_edit22->clear();
    });
}

// Takes the merge number from edit11 but refuses beside edit33. It passes the group and the
// scanned waybill to numberChecked and loads the orders by that waybill. It then starts the run as
// its own command once this one has released the window.
void TFormzzfh::edit33KeyPress()
{
    const bool ran = runExclusive([this] {
        const qint64 hbxh = scannedMergeNumber(m_edit11, m_edit33);
        const QString number = m_edit33->text();
        if (number.isEmpty())
            refuseScan(m_edit33, QStringLiteral("快递单号不能为空！"));
        ScanListStore(m_dbhouse.database()).numberChecked(hbxh, number);
        clearScanRefusal(m_edit33);
        ScanListStore::loadByWaybill(*m_dbhouse.qzzfh(), number, false);
    });
    if (ran)
        BitBtn11Click();
}

// A double-click checks a group row by hand with the same addChecked as a barcode scan, built from
// the row's hbxh, cpmc, cpxhgg and iid in that order.
void TFormzzfh::DBGrid2DblClick()
{
    runExclusive([this] {
        const DataSet &qhdcx = *m_dbhouse.qhdcx();
        if (!qhdcx.isOpen() || qhdcx.isEmpty())
            return;
        ScanListStore(m_dbhouse.database())
            .addChecked({qhdcx.integer(QStringLiteral("hbxh")), qhdcx.text(QStringLiteral("cpmc")),
                         qhdcx.text(QStringLiteral("cpxhgg")),
                         qhdcx.integer(QStringLiteral("iid"))});
        ScanListStore::openChecked(*m_dbhouse.qhdh());
    });
}

// A double-click deletes the current checked row from qhdh, which undoes a check.
void TFormzzfh::DBGrid3DblClick()
{
    runExclusive([this] {
        DataSet &qhdh = *m_dbhouse.qhdh();
        if (!qhdh.isOpen() || qhdh.isEmpty())
            return;
        qhdh.deleteCurrent();
    });
}
