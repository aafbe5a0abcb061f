#include "groupitemdialog.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "boxvalues.h"
#include "controltable.h"
#include "dataset.h"
#include "handlerguard.h"
#include "helpers.h"
#include "orderdatamodule.h"
#include "orderliststore.h"
#include "programtitles.h"
#include "prompter.h"

namespace {

const QString notice = ProgramTitle::mainProgram();

} // namespace

// The product item editor of a merge group. In Add mode it starts empty with the courier hidden;
// in Edit mode it shows the current row of mergeGroupRows. Enter walks the fourteen boxes in table
// order. save fills in defaults, checks the boxes, and rereads the group row before it inserts or
// updates the item through m_store. It then reloads the group's items into mergeGroupRows.
GroupItemDialog::GroupItemDialog(OrderDataModule &dataModule, Mode mode, qint64 groupRowIid,
                                 QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_dataModule(dataModule), m_store(dataModule.database()), m_mode(mode),
      m_groupRowIid(groupRowIid)
{
    setObjectName(QStringLiteral("TFormhbxx"));
    setWindowTitle(QStringLiteral("产品信息编辑"));
    setFixedSize(360, 584);

    using D = GroupItemDialog;
    using Control = MemberControlInfo<D, QLineEdit, QComboBox, QLabel, QPushButton>;
    const Control controls[] = {
        // The boxes, in the order Enter moves through them.
        {&D::m_product, "edit1", "商品名称："},
        {&D::m_quantity, "edit2", "    数量："},
        {&D::m_unitPrice, "edit3", "    单价："},
        {&D::m_discount, "edit4", "    折扣："},
        {&D::m_price, "edit5", "    售价："},
        {&D::m_package, "edit6", "    套餐："},
        {&D::m_model, "edit7", "商品型号："},
        {&D::m_colour, "edit8", "    颜色："},
        {&D::m_size, "edit9", "    尺码："},
        {&D::m_note, "edit10", "    备注："},
        {&D::m_sellerNote, "edit11", "卖家备注："},
        {&D::m_orderNumber, "edit12", "订单编号："},
        {&D::m_held, "edit13", "是否屯货："},
        {&D::m_postage, "edit14", "快递费用："},
        {&D::m_productPicker, "BitBtn1", ">>>", &D::pickProduct},
        {&D::m_courierLabel, "lkdmc", "快递名称："},
        {&D::m_courier, "ComboBox1"},
        {&D::m_save, "spSkinButton1", "保存", &D::save},
        {&D::m_cancel, "spSkinButton2", "取消", &D::cancel},
    };
    makeMemberControls(this, controls);
    // This order is both the grid row order and the order in which Enter moves; eventFilter finds
    // a box's position by its index here.
    m_boxes = {m_product,    m_quantity,    m_unitPrice, m_discount, m_price,
               m_package,    m_model,       m_colour,    m_size,     m_note,
               m_sellerNote, m_orderNumber, m_held,      m_postage};
    // These boxes get the number key rule: only '-', '.', digits and Backspace are typed.
    m_numberBoxes = {m_quantity, m_unitPrice, m_discount, m_price, m_held, m_postage};
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(6);
    for (int row = 0; row < m_boxes.size(); ++row) {
        QLineEdit *box = m_boxes.at(row);
        grid->addWidget(new QLabel(memberCaption(this, controls, box), this), row, 0);
        grid->addWidget(box, row, 1);
        // The dialog filters each box's events for the Enter walk and the product picker.
        box->installEventFilter(this);
        if (m_numberBoxes.contains(box))
            NumericKeyFilter::install(box);
    }
    // No button may become the auto-default that Enter would press.
    for (QPushButton *button : {m_save, m_cancel, m_productPicker})
        button->setAutoDefault(false);
    m_held->setMaxLength(1);
    m_productPicker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The picker button shows only while the product box has the focus.
    m_productPicker->setVisible(false);
    grid->addWidget(m_productPicker, 0, 2);
    // Row 12 is the 是否屯货 box (edit13), the thirteenth in m_boxes, so the hint sits beside it.
    grid->addWidget(new QLabel(QStringLiteral("(0--表示否；1--表示是)"), this), 12, 2);
    m_courier->setEditable(true);
    m_courier->setInsertPolicy(QComboBox::NoInsert);
    // Row 14 is the row after the last box, postage at row 13.
    grid->addWidget(m_courierLabel, 14, 0);
    grid->addWidget(m_courier, 14, 1);
    grid->setColumnStretch(1, 1);

    auto *hint = new QLabel(QStringLiteral("提示：回车光标自动往下移动,售价包含快递费用,在\n"
                                           "输入快递费用时如果售价没有包含快递费用，则要加上"),
                            this);
    hint->setStyleSheet(QStringLiteral("color: #c00000;"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(hint);
    layout->addStretch();
    layout->addLayout(buttons);
}

void GroupItemDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The boxes are filled only on the first showing, so a later showing keeps the edits.
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] { fillBoxes(); });
}

void GroupItemDialog::fillBoxes()
{
    m_courier->clear();
    // The courier list is loaded in both modes.
    m_courier->addItems(m_store.couriers());
    // A new item starts with every box empty. The courier combo is hidden and its text set empty,
    // so save reads an empty courier.
    if (m_mode == Mode::Add) {
        for (QLineEdit *box : std::as_const(m_boxes))
            box->clear();
        m_courier->setEditText(QString());
        m_courier->setVisible(false);
        m_courierLabel->setVisible(false);
        return;
    }
    const DataSet &items = *m_dataModule.mergeGroupRows();
    // Edit mode reads the current row of mergeGroupRows; a closed or empty set leaves the boxes
    // unfilled.
    if (!items.isOpen() || items.isEmpty())
        return;
    m_itemIid = items.integer(QStringLiteral("iid"));
    const struct {
        QLineEdit *box;
        const char *column;
    } texts[] = {
        {m_product, "cpmc"}, {m_quantity, "gmsl"}, {m_unitPrice, "xsdj"},  {m_discount, "zzk"},
        {m_price, "hjje"},   {m_package, "tcmc"},  {m_model, "cpxhgg"},    {m_colour, "ys"},
        {m_size, "cm"},      {m_note, "bz"},       {m_sellerNote, "mfbz"}, {m_orderNumber, "ddh"},
        {m_postage, "kdfy"},
    };
    for (const auto &text : texts)
        text.box->setText(items.text(QString::fromLatin1(text.column)));
    // The held flag shows as "1" for true and "0" for false, the two values save accepts.
    m_held->setText(items.boolean(QStringLiteral("sfth")) ? QStringLiteral("1")
                                                          : QStringLiteral("0"));
    m_courier->setEditText(items.text(QStringLiteral("kdmc")));
    m_courier->setVisible(true);
    m_courierLabel->setVisible(true);
}

bool GroupItemDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Events of anything that is not one of the fourteen boxes go straight to the base filter.
    const qsizetype at = m_boxes.indexOf(watched);
    if (at < 0)
        return QDialog::eventFilter(watched, event);
    QLineEdit *box = m_boxes.at(at);
    if (box == m_product && event->type() == QEvent::FocusIn) {
        m_productPicker->setVisible(true);
    } else if (box == m_product && event->type() == QEvent::FocusOut) {
        // Leaving the product box hides the picker unless the focus is now on the picker itself,
        // which keeps it clickable.
        if (QApplication::focusWidget() != m_productPicker)
            m_productPicker->setVisible(false);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The last box, postage, has no next box, so Enter keeps the focus there.
            if (at + 1 < m_boxes.size())
                m_boxes.at(at + 1)->setFocus(Qt::TabFocusReason);
            // Number boxes then pass Enter through their key rule, which beeps.
            if (m_numberBoxes.contains(box))
                FilterNumericKey(QChar(13));
            // Enter is always consumed here, so it never reaches the box or the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void GroupItemDialog::save()
{
    // Defaults first: they stay in the boxes when a check fails.
    if (m_held->text().isEmpty())
        m_held->setText(QStringLiteral("0"));
    if (m_postage->text().isEmpty())
        m_postage->setText(QStringLiteral("0"));
    bool isInteger = false;
    // Text that is not an integer, such as "-", becomes "0". An integer other than 0 or 1, such as
    // "5", passes this step and is refused just below.
    m_held->text().toInt(&isInteger);
    if (!isInteger)
        m_held->setText(QStringLiteral("0"));
    if (m_held->text() != QLatin1String("0") && m_held->text() != QLatin1String("1")) {
        Prompter::instance().notice(notice, QStringLiteral("屯货格式不对！"));
        m_held->setFocus();
        return;
    }
    // An empty quantity is saved as 1; empty price boxes are saved as 0.
    if (m_quantity->text().isEmpty())
        m_quantity->setText(QStringLiteral("1"));
    for (QLineEdit *box : {m_unitPrice, m_discount, m_price}) {
        if (box->text().isEmpty())
            box->setText(QStringLiteral("0"));
    }
    // The two required boxes are checked after the defaults, so a refusal leaves the defaults
    // filled in.
    if (m_product->text().isEmpty()) {
        Prompter::instance().notice(notice, QStringLiteral("商品名称不能为空！"));
        m_product->setFocus();
        return;
    }
    if (m_orderNumber->text().isEmpty()) {
        Prompter::instance().notice(notice, QStringLiteral("订单号不能为空！"));
        m_orderNumber->setFocus();
        return;
    }

    LineItem item;
    item.cpmc = m_product->text();
    // An unreadable number, such as "." or "-" which the key rule lets through, throws
    // BoxValueError here, before anything is written.
    item.gmsl = BoxValues::number(m_quantity->text(), QStringLiteral("数量："));
    item.xsdj = BoxValues::number(m_unitPrice->text(), QStringLiteral("单价："));
    item.zzk = BoxValues::number(m_discount->text(), QStringLiteral("折扣："));
    item.hjje = BoxValues::number(m_price->text(), QStringLiteral("售价："));
    item.tcmc = m_package->text();
    item.cpxhgg = m_model->text();
    item.ys = m_colour->text();
    item.cm = m_size->text();
    item.bz = m_note->text();
    item.mfbz = m_sellerNote->text();
    item.ddh = m_orderNumber->text();
    // The held text is "0" or "1" by now, so toInt gives 0 or 1.
    item.sfth = m_held->text().toInt();
    item.kdfy = BoxValues::number(m_postage->text(), QStringLiteral("快递费用："));
    item.kdmc = m_courier->currentText();

    // The group row is read again at save time; if it was deleted meanwhile, nothing is saved.
    const std::optional<QVariantMap> group = m_store.groupRow(m_groupRowIid);
    if (!group) {
        Prompter::instance().notice(notice, QStringLiteral("这个合并组的订单已不存在，没有保存！"));
        return;
    }
    if (m_mode == Mode::Add) {
        m_store.insert(*group, item);
    } else {
        // Edit mode also needs the item's own row to still exist; an id of 0 means no row was
        // read.
        if (m_itemIid == 0 || !m_store.itemRow(m_itemIid)) {
            Prompter::instance().notice(notice, QStringLiteral("这条订单已不存在，没有保存！"));
            return;
        }
        m_store.update(m_itemIid, *group, item);
    }
    accept();
    // The merge number comes from the freshly read group row, and the group's items are reloaded
    // so mergeGroupRows shows the saved item.
    const qint64 mergeNumber = group->value(QStringLiteral("hbxh")).toLongLong();
    OrderListStore::loadGroupItems(*m_dataModule.mergeGroupRows(), mergeNumber, m_groupRowIid);
}

void GroupItemDialog::cancel()
{
    reject();
}

void GroupItemDialog::pickProduct()
{
    // Without a product picker callback, a click does nothing.
    if (!m_pickProduct)
        return;
    const std::optional<PickedProduct> product = m_pickProduct();
    // When nothing is picked, the focus goes back to the product box.
    if (!product) {
        m_product->setFocus();
        return;
    }
    m_product->setText(product->name);
    m_model->setText(product->model);
    // The product records data set is closed once the name and model have been copied out of it.
    m_dataModule.productRecords()->close();
    m_quantity->setFocus();
}
