/*
 * Builds the auto-shipping page from top to bottom: a toolbar of command buttons, a vertical
 * splitter with the shipping grid over the browser area, and the lower tabs, which start with the
 * batch tab. Each widget is registered through named() with a ShippingControl id, and the buttons
 * come from ControlButtons::make. The constructor and its two build helpers store the widgets in
 * member pointers. The accessors, the mode reading and the progress methods later work on those
 * members, so they depend on the constructor having run in full.
 */
#include "shippinglistpanel.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "controlbuttons.h"
#include "datagrid.h"
#include "shippingcontrols.h"
#include "shippingdata.h"
#include "webbrowser.h"
#include "yesnodelegate.h"

namespace {

// Column positions matter: the changes after the list address entries by index, so inserting or
// moving an entry shifts which column gets a colour or an edit button.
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
    // Index 5 is kddh, 8 is sfth, 9 is the first cjrq and 12 is ddzt. cjrq appears a second time
    // near the end, with another title.
    columns[5].titleColour = QColor(Qt::cyan);
    columns[8].titleColour = QColor(Qt::red);
    columns[9].editButton = true;  // no action of its own
    // pickStatus acts only on a field named ddzt, so this button and that check must stay on the
    // same column.
    columns[12].editButton = true; // the status picker
    return columns;
}

// The captions here are Chinese string literals, so they are read as UTF-8.
QLabel *makeLabel(const char *text, QWidget *parent)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

} // namespace

ShippingListPanel::ShippingListPanel(ShippingData &data, ControlButtons &buttons, QWidget *checkTab,
                                     QWidget *parent)
    : QWidget(parent)
{
    // The panel itself is registered as ShippingPage before any child is built.
    named(ShippingControl::ShippingPage, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *toolbar = new QHBoxLayout;
    toolbar->addWidget(makeLabel("发货订单信息(标为屯货的不发货)", this));
    toolbar->addStretch();
    // The stretch added just before pushes these buttons to the right end, in the order listed.
    for (ShippingControl control :
         {ShippingControl::SaveListEdits, ShippingControl::MarkHeld, ShippingControl::MarkUnshipped,
          ShippingControl::MarkShipped, ShippingControl::FindInList, ShippingControl::ResetShipped,
          ShippingControl::OpenShippingPage, ShippingControl::Back})
        toolbar->addWidget(buttons.make(control, this));
    layout->addLayout(toolbar);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    // m_grid must exist before setListEditable at the end of this block, which works on it.
    m_grid = named(ShippingControl::ShippingList, new DataGrid(splitter));
    // The grid's layout settings are stored under the window's own name.
    m_grid->setOwnerClassName(objectNameOf(ShippingControl::Window));
    m_grid->setModel(data.shippingListSource());
    m_grid->setColumns(shippingColumns());
    // Several rows can be selected at once, and each row shows its number.
    m_grid->setMultiSelect(true);
    m_grid->setRowNumbers(true);
    // A title click sorts the list itself, so the runs follow the order the user sees.
    m_grid->setTitleButtons(true);
    m_grid->setAutoSortMarking(true);
    m_grid->setMultiSortMarking(true);
    m_grid->setSortLocal(true);
    // This sets read-only off and also installs the restricted edit triggers.
    setListEditable(true);
    // The delegate is set for the whole view and handed only the sffh field.
    m_grid->view()->setItemDelegate(new YesNoDelegate(m_grid, {QStringLiteral("sffh")}));
    splitter->addWidget(m_grid);
    splitter->addWidget(buildBrowserArea(checkTab));
    // Equal stretch factors split extra height evenly between the grid and the browser area.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    // Stretch 1 gives the splitter all spare height; the lower tabs keep their natural height.
    layout->addWidget(splitter, 1);

    m_lowerTabs = named(ShippingControl::LowerTabs, new QTabWidget(this));
    m_lowerTabs->addTab(buildBatchTab(buttons), QStringLiteral("批量发货"));
    layout->addWidget(m_lowerTabs);
}

QWidget *ShippingListPanel::buildBrowserArea(QWidget *checkTab)
{
    auto *panel = new QWidget(this);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *status = new QHBoxLayout;
    // The busy text, the gauge and the progress text all start hidden, until showBusy,
    // showPopupProgress or showProgress shows them.
    m_busyText =
        named(ShippingControl::BusyText, new QLabel(captionOf(ShippingControl::BusyText), panel));
    m_busyText->hide();
    m_gauge = named(ShippingControl::Gauge, new QProgressBar(panel));
    m_gauge->setRange(0, 100);
    m_gauge->hide();
    m_progressText = named(ShippingControl::ProgressText, new QLabel(panel));
    m_progressText->hide();
    status->addWidget(m_busyText);
    status->addWidget(m_gauge);
    status->addWidget(m_progressText);
    status->addStretch();
    layout->addLayout(status);

    m_browserTabs = named(ShippingControl::BrowserTabs, new QTabWidget(panel));
    // Builds one tab page that holds a browser. It writes the browser through made, a reference to
    // a member pointer, so the two calls below set m_browser and m_popupBrowser.
    const auto browserPage = [this](ShippingControl tab, ShippingControl browser,
                                    WebBrowser *&made) {
        auto *page = named(tab, new QWidget(m_browserTabs));
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        made = named(browser, new WebBrowser(page));
        pageLayout->addWidget(made);
        return page;
    };
    m_browserTab = browserPage(ShippingControl::BrowserTab, ShippingControl::Browser, m_browser);
    m_popupTab =
        browserPage(ShippingControl::PopupTab, ShippingControl::PopupBrowser, m_popupBrowser);
    m_browserTabs->addTab(m_browserTab, captionOf(ShippingControl::BrowserTab));
    m_browserTabs->addTab(m_popupTab, captionOf(ShippingControl::PopupTab));
    // checkTab comes from the caller and is placed third, after the two browser pages; addTab
    // reparents it into the tab widget.
    m_browserTabs->addTab(checkTab, captionOf(ShippingControl::CheckTab));
    layout->addWidget(m_browserTabs, 1);
    // This runs only after both browserPage calls, since it needs both browsers; the popup browser
    // becomes the main browser's new-window browser.
    m_browser->setNewWindowBrowser(m_popupBrowser);
    return panel;
}

QWidget *ShippingListPanel::buildBatchTab(ControlButtons &buttons)
{
    auto *batch = new QWidget(this);
    // Two rows, so that every caption shows on a screen of 1366 pixels.
    auto *rows = new QVBoxLayout(batch);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);
    auto *first = new QHBoxLayout;
    auto *second = new QHBoxLayout;
    rows->addLayout(first);
    rows->addLayout(second);

    first->addWidget(makeLabel("发货店铺：", batch));
    m_shopBox = named(ShippingControl::ShopBox, new QComboBox(batch));
    // The box is editable, and queryUnshipped reads its current text, so a typed shop name is
    // queried as it stands.
    m_shopBox->setEditable(true);
    m_shopBox->setMaxVisibleItems(12);
    m_shopBox->addItems({QStringLiteral("默认店铺"), QString(), QString()});
    m_shopBox->setMinimumWidth(120);
    first->addWidget(m_shopBox);
    for (ShippingControl control : {ShippingControl::AutoLogin, ShippingControl::ManualLogin,
                                    ShippingControl::QueryUnshipped})
        first->addWidget(buttons.make(control, batch));
    m_printedOnly = named(ShippingControl::PrintedOnly,
                          new QCheckBox(captionOf(ShippingControl::PrintedOnly), batch));
    first->addWidget(m_printedOnly);
    // modeButton looks up a button by int(mode), so this order must match the ShippingMode values.
    const ShippingControl modes[] = {ShippingControl::ModeOnline, ShippingControl::ModeTimeLimited,
                                     ShippingControl::ModeSelfArranged,
                                     ShippingControl::ModeNoLogistics};
    // The bound of 4 matches the size of m_modes.
    for (int i = 0; i < 4; ++i) {
        m_modes[i] = named(modes[i], new QRadioButton(captionOf(modes[i]), batch));
        second->addWidget(m_modes[i]);
    }
    // Self-arranged is the checked mode on a fresh panel.
    modeButton(ShippingMode::SelfArranged)->setChecked(true);
    second->addWidget(buttons.make(ShippingControl::ShipCurrent, batch));
    second->addWidget(buttons.make(ShippingControl::ShipAll, batch));
    // Stretches added last keep both rows packed to the left.
    first->addStretch();
    second->addStretch();
    return batch;
}

void ShippingListPanel::setListEditable(bool on)
{
    // Turning editing off only makes the grid read-only; the edit triggers set when turning on
    // stay in place.
    m_grid->setReadOnly(!on);
    // A cell opens for editing on a click into the current cell, a double click or F2 only:
    // a scan that lands in the list must not start an edit, and no cell is open by itself.
    if (on)
        m_grid->view()->setEditTriggers(QAbstractItemView::DoubleClicked |
                                        QAbstractItemView::SelectedClicked |
                                        QAbstractItemView::EditKeyPressed);
}

ShippingMode ShippingListPanel::mode() const
{
    // Only three buttons are tested. SelfArranged is returned otherwise, which covers the case
    // where no button is checked at all.
    for (ShippingMode mode :
         {ShippingMode::Online, ShippingMode::TimeLimited, ShippingMode::NoLogistics}) {
        if (modeButton(mode)->isChecked())
            return mode;
    }
    return ShippingMode::SelfArranged;
}

void ShippingListPanel::showBusy(bool busy)
{
    // A range of 0 to 0 makes QProgressBar show a moving busy indicator; false restores 0 to 100
    // and hides the gauge and its text.
    m_gauge->setRange(0, busy ? 0 : 100);
    m_gauge->setVisible(busy);
    m_busyText->setVisible(busy);
}

std::optional<int> ShippingListPanel::progressGauge(int progress, int progressMax)
{
    // For example, 30 of 120 gives 25, while 0 of 120 or 5 of 1 gives nullopt. Integer division
    // rounds the percentage down.
    if (progress < 1 || progressMax <= 1)
        return std::nullopt;
    return progress * 100 / progressMax;
}

void ShippingListPanel::showPopupProgress(int progress, int progressMax)
{
    const std::optional<int> gauge = progressGauge(progress, progressMax);
    // With no percentage, the bar is set to 1 and hidden along with the busy text.
    m_gauge->setValue(gauge.value_or(1));
    m_gauge->setVisible(gauge.has_value());
    m_busyText->setVisible(gauge.has_value());
}

void ShippingListPanel::showProgress(const QString &text)
{
    m_progressText->setText(text);
    m_progressText->setVisible(!text.isEmpty());
}
