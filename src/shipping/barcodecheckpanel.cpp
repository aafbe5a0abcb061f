/*
 * Builds the barcode-check tab: three scan boxes, each above its refusal line and labelled on the
 * left, and two read-only grids, the loaded group's goods and the checked goods, side by side on
 * the right. connectTo hands the panel its controller. From then on the panel filters the scan
 * boxes' keys and turns Enter and double-clicks into the controller's commands, each run through
 * guarded. connectTo has to come before any key or double-click reaches the panel, since both use
 * the controller it sets.
 */
#include "barcodecheckpanel.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include "barcodecheckcontroller.h"
#include "datagrid.h"
#include "handlerguard.h"
#include "helpers.h"
#include "scanboxes.h"
#include "shippingcontrols.h"
#include "shippingdata.h"

namespace {

QLabel *makeLabel(const char *text, QWidget *parent)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

} // namespace

BarcodeCheckPanel::BarcodeCheckPanel(ShippingData &data, ScanBoxes &scanBoxes, QWidget *parent)
    : QWidget(parent), m_scanBoxes(scanBoxes)
{
    named(ShippingControl::CheckTab, this);
    auto *layout = new QGridLayout(this);
    m_group = named(ShippingControl::CheckGroup, new QLineEdit(this));
    m_barcode = named(ShippingControl::CheckBarcode, new QLineEdit(this));
    m_waybill = named(ShippingControl::CheckWaybill, new QLineEdit(this));
    // Each box with its red line under it.
    const auto withRefusalLine = [this](QLineEdit *edit) {
        auto *box = new QWidget(this);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(1);
        edit->setParent(box);
        column->addWidget(edit);
        column->addWidget(m_scanBoxes.refusalLine(edit, box));
        return box;
    };
    layout->addWidget(makeLabel("智能序号(回车)", this), 0, 0);
    layout->addWidget(withRefusalLine(m_group), 0, 1);
    layout->addWidget(makeLabel("扫描产品条形码核对发货明细", this), 1, 0);
    layout->addWidget(withRefusalLine(m_barcode), 1, 1);
    layout->addWidget(makeLabel("扫描快递单号将此单用此\n快递号发货", this), 2, 0);
    layout->addWidget(withRefusalLine(m_waybill), 2, 1);
    layout->addWidget(makeLabel("双击可以手动核对商品发货信息", this), 0, 2);
    layout->addWidget(makeLabel("双击取消商品发货信息", this), 0, 3);
    m_groupRows = named(ShippingControl::GroupRows, new DataGrid(this));
    m_groupRows->setModel(data.checkGroupSource());
    m_groupRows->setColumns({DataGrid::Column::of("cpmc", "商品名称", 150),
                             DataGrid::Column::of("ddzt", "订单状态", 120)});
    m_checkedRows = named(ShippingControl::CheckedRows, new DataGrid(this));
    m_checkedRows->setModel(data.checkedGoodsSource());
    m_checkedRows->setColumns({DataGrid::Column::of("cpmc", "商品名称", 150)});
    // Whole-row selection, so a double-click takes the row under it.
    for (DataGrid *grid : {m_groupRows, m_checkedRows}) {
        grid->setReadOnly(true);
        grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    // The grids span rows 1 to 3 below their hint labels in row 0, and the two stretched columns
    // share whatever width the boxes leave.
    layout->addWidget(m_groupRows, 1, 2, 3, 1);
    layout->addWidget(m_checkedRows, 1, 3, 3, 1);
    layout->setColumnStretch(2, 1);
    layout->setColumnStretch(3, 1);
}

void BarcodeCheckPanel::connectTo(BarcodeCheckController &controller)
{
    m_controller = &controller;
    // Each scan box's keys go through eventFilter below.
    for (QLineEdit *edit : scanBoxes())
        edit->installEventFilter(this);
    connect(m_groupRows->view(), &QTableView::doubleClicked, this,
            [this] { guarded([this] { m_controller->checkRow(); }); });
    connect(m_checkedRows->view(), &QTableView::doubleClicked, this,
            [this] { guarded([this] { m_controller->uncheckRow(); }); });
}

bool BarcodeCheckPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are filtered; any other event reaches its object.
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Keys that ScanBoxes drops are swallowed before any command sees them.
    if (m_scanBoxes.dropsKey(watched, key))
        return true;
    if (watched == m_group) {
        if (ShippingKeys::isEnter(key))
            guarded([this] { m_controller->loadGroup(); });
        // Enter in the merge-number box loads the group; whether this or any other key then
        // reaches the box is left to DropsNonDigitKey, told to drop Enter.
        return DropsNonDigitKey(key, EnterKey::Dropped);
    }
    // In the other boxes only Enter is taken; every other key is typed as usual.
    if (!ShippingKeys::isEnter(key))
        return false;
    if (watched == m_barcode)
        guarded([this] { m_controller->checkBarcode(); });
    else if (watched == m_waybill)
        guarded([this] { m_controller->numberAndShip(); });
    else
        return false;
    // The Enter that started a command is consumed, so the box never receives it.
    return true;
}
